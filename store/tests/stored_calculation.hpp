// A job's calculation row with its data as the bare text its column holds: the rows neither read
// nor check the data, so a test can write any text, or a calculation byte for byte as its fixture
// spells it. JobCalculation's own field list (store/records/job_calculation.hpp), over text.
#pragma once

#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/job_calculation.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

using StoredCalculation = BasicJobCalculation<std::string>;

// As find_job_calculation, by its statement, the data left as text.
inline Result<std::optional<StoredCalculation>> find_stored_calculation(Connection connection,
                                                                        const Identifier& organization_id,
                                                                        const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(calculation_by_job_sql()));
  TRY(stmt.bind(1, uuid_string(job_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<StoredCalculation>(stmt, record_from_row<StoredCalculation>);
}

}  // namespace korvanta::store
