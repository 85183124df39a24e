// A job's calculation row with its data as the bare text its column holds: the rows neither read
// nor check the data, so a test can write any text, or a calculation byte for byte as its fixture
// spells it. Same table and columns as JobCalculation (store/records/job_calculation.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/records/field_table.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

struct StoredCalculation {
  Identifier id;
  Identifier organization_id;
  Identifier job_id;
  std::string data;
  RecordMeta meta;
  friend bool operator==(const StoredCalculation&, const StoredCalculation&) = default;
};

template <>
struct RecordFields<StoredCalculation> {
  using R = StoredCalculation;
  static constexpr std::string_view table = "job_calculation";
  static constexpr std::string_view name = "JobCalculation";
  static constexpr bool update_archives = false;
  static constexpr std::tuple fields{
      key_field<&R::id>("id"),
      key_field<&R::organization_id>("organization_id"),
      fixed_field<&R::job_id>("job_id"),
      record_field<&R::data>("data"),
  };
};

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
