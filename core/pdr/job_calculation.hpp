// The saved calculation of one job: its identity, the job, the calculation input as last saved
// and the record metadata. At most one per job; every save raises its version by one and leaves
// one revision behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/record_meta.hpp"
#include "core/pdr/calculation_data.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::core::pdr {

struct JobCalculation {
  Identifier id;
  Identifier organization_id;
  Identifier job_id;
  // In the form validation gave it.
  CalculationData data;
  RecordMeta meta;
};

// JSON: `id`, `organization_id`, `job_id`, `data`, then the six metadata keys. Read from an
// object only, in any order; the four own keys are required, unknown keys ignored.
OrderedJson write_job_calculation_json(const JobCalculation& calculation);
std::string write_job_calculation(const JobCalculation& calculation);
// The sorted value, as change records carry it.
Json write_job_calculation_to_value(const JobCalculation& calculation);
JsonResult<JobCalculation> read_job_calculation(JsonReader& in);
JsonResult<JobCalculation> parse_job_calculation(std::string_view text);
void to_json(OrderedJson& json, const JobCalculation& calculation);

// The row form: the data as its compact JSON text.
store::StoredCalculation stored_calculation(const JobCalculation& calculation);
// The record of a row. Data text that no longer reads fails the row, as a column that does not
// convert does (Storage), never as "no calculation".
Result<JobCalculation> calculation_from_row(store::StoredCalculation row);

// The job's calculation in the organization, or none.
Result<std::optional<JobCalculation>> find_job_calculation(store::Connection connection,
                                                           const Identifier& organization_id, const Identifier& job_id);

}  // namespace korvanta::core::pdr

namespace korvanta {
template <>
struct JsonRead<core::pdr::JobCalculation> {
  static JsonResult<core::pdr::JobCalculation> read(JsonReader& in) { return core::pdr::read_job_calculation(in); }
};
}  // namespace korvanta
