/*
 * Counts the jobs that still keep a customer or vehicle in use. The two convenience functions
 * choose the column and turn the id into text; the general one picks the statement, binds the two
 * closed statuses and reads the count.
 */
#include "store/rows/open_jobs.hpp"

#include "store/records/job.hpp"

namespace korvanta::store {

namespace {

std::string_view count_statement(JobReference column) {
  switch (column) {
    case JobReference::customer_id:
      return "SELECT COUNT(*) FROM job WHERE organization_id = ?1 AND customer_id = ?2 AND status NOT IN (?3, ?4)";
    case JobReference::vehicle_id:
      return "SELECT COUNT(*) FROM job WHERE organization_id = ?1 AND vehicle_id = ?2 AND status NOT IN (?3, ?4)";
  }
  // Reached only by a value that is none of the enumerators, as both cases return.
  return {};
}

}  // namespace

Result<std::uint64_t> count_open_jobs_referencing(Transaction& tx, JobReference column,
                                                  const Identifier& organization_id, std::string_view referenced_id) {
  auto stmt = TRY(tx.prepare(count_statement(column)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // Compared as text, so it must have the form uuid_string gives.
  TRY(stmt.bind(2, referenced_id));
  TRY(stmt.bind(3, job_status_key(JobStatus::bezahlt)));
  TRY(stmt.bind(4, job_status_key(JobStatus::storniert)));
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("count returned no row"));
  auto count = stmt.column_int64(0);
  // A negative count becomes 0 rather than wrapping to a huge unsigned number.
  return static_cast<std::uint64_t>(count < 0 ? 0 : count);
}

Result<std::uint64_t> count_open_jobs_of_customer(Transaction& tx, const Identifier& organization_id,
                                                  const Identifier& customer_id) {
  // The temporary id string lives until the call returns, long enough for the view parameter.
  return count_open_jobs_referencing(tx, JobReference::customer_id, organization_id, uuid_string(customer_id));
}

Result<std::uint64_t> count_open_jobs_of_vehicle(Transaction& tx, const Identifier& organization_id,
                                                 const Identifier& vehicle_id) {
  return count_open_jobs_referencing(tx, JobReference::vehicle_id, organization_id, uuid_string(vehicle_id));
}

}  // namespace korvanta::store
