/*
 * Carries a job's calculation between three shapes: the record in memory, its JSON form, and the
 * database row that keeps the calculation data as JSON text in one column. The row functions use
 * the same calculation-data writer and parser as the JSON side, so a change to that form affects
 * saved rows as well as answers. Lookup by job goes through the row conversion, so a stored text
 * that no longer parses comes back as an error, not as a missing calculation.
 */
#include "core/pdr/job_calculation.hpp"

#include <utility>

#include "store/column.hpp"

namespace korvanta::core::pdr {

OrderedJson write_job_calculation_json(const JobCalculation& calculation) {
  OrderedJson json = OrderedJson::object();
  json["id"] = calculation.id;
  json["organization_id"] = calculation.organization_id;
  json["job_id"] = calculation.job_id;
  json["data"] = write_calculation_data(calculation.data);
  write_record_meta(calculation.meta, json);
  return json;
}

std::string write_job_calculation(const JobCalculation& calculation) {
  return to_compact_text(write_job_calculation_json(calculation));
}

Json write_job_calculation_to_value(const JobCalculation& calculation) {
  return Json(write_job_calculation_json(calculation));
}

// Fields are read straight into a local record. If any of them fails, the half-filled record is
// dropped and only the error is returned.
JsonResult<JobCalculation> read_job_calculation(JsonReader& in) {
  JobCalculation calculation;
  auto done = read_record_with_meta(in, "JobCalculation",
                                    {
                                        json_field("id", calculation.id),
                                        json_field("organization_id", calculation.organization_id),
                                        json_field("job_id", calculation.job_id),
                                        json_field("data", calculation.data),
                                    },
                                    calculation.meta);
  if (!done) return std::unexpected(std::move(done).error());
  return calculation;
}

JsonResult<JobCalculation> parse_job_calculation(std::string_view text) { return from_json_text<JobCalculation>(text); }

void to_json(OrderedJson& json, const JobCalculation& calculation) { json = write_job_calculation_json(calculation); }

// Only the data part becomes text; the identifiers and the meta record stay separate members of
// the row.
store::StoredCalculation stored_calculation(const JobCalculation& calculation) {
  return store::StoredCalculation{calculation.id, calculation.organization_id, calculation.job_id,
                                  to_compact_text(write_calculation_data(calculation.data)), calculation.meta};
}

Result<JobCalculation> calculation_from_row(store::StoredCalculation row) {
  // The parser gets a view into the row's own string, so the row has to stay alive and unmoved
  // until parsing is done.
  auto data = parse_calculation_data(std::string_view(row.data));
  // Reported as every JSON document column reports a value that does not read.
  if (!data) return std::unexpected(CoreError(store::ColumnError::conversion(0, data.error().text())));
  return JobCalculation{row.id, row.organization_id, row.job_id, std::move(*data), std::move(row.meta)};
}

Result<std::optional<JobCalculation>> find_job_calculation(store::Connection connection,
                                                           const Identifier& organization_id,
                                                           const Identifier& job_id) {
  auto row = TRY(store::query_job_calculation_by_job(connection, organization_id, job_id));
  // A job without a calculation is a success holding an empty optional; errors are kept for a
  // failed query or an unreadable row.
  if (!row) return std::optional<JobCalculation>();
  return std::optional<JobCalculation>(TRY(calculation_from_row(std::move(*row))));
}

}  // namespace korvanta::core::pdr
