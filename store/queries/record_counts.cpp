/*
 * Two statements do the counting: one gives a single row of four totals, the other a row per job
 * status. Columns are read by alias, so an alias in the SQL and the name given to size_column must
 * change together.
 */
#include "store/queries/record_counts.hpp"

#include <cstddef>

#include "store/column.hpp"

namespace korvanta::store {

Result<RecordCounts> count_records(Connection connection, const Identifier& organization_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT (SELECT count(*) FROM customer WHERE organization_id = ?1 AND archived_at IS NULL) AS customers,"
      " (SELECT count(*) FROM vehicle WHERE organization_id = ?1 AND archived_at IS NULL) AS vehicles,"
      " (SELECT count(*) FROM invoice_draft WHERE organization_id = ?1 AND status = 'open') AS open_drafts,"
      " (SELECT count(*) FROM issued_document WHERE organization_id = ?1) AS issued"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // A SELECT of subqueries without FROM gives one row, with 0 for a table where nothing matches.
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("counts returned no row"));
  const Row row(stmt);
  return RecordCounts{.customers = TRY(size_column(row, "customers")),
                      .vehicles = TRY(size_column(row, "vehicles")),
                      .open_drafts = TRY(size_column(row, "open_drafts")),
                      .issued_documents = TRY(size_column(row, "issued"))};
}

Result<JobsPerStatus> count_jobs_per_status(Connection connection, const Identifier& organization_id) {
  auto stmt = TRY(connection.prepare("SELECT status, count(*) AS jobs FROM job WHERE organization_id = ?1 GROUP BY status"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // GROUP BY gives no row for a status without jobs, so the zeros set here remain as its count.
  JobsPerStatus per_status{};
  while (TRY(stmt.step())) {
    const Row row(stmt);
    const JobStatus status = TRY(enum_column(row, "status", parse_job_status));
    // The status value is itself the index, so the array needs a place for every value
    // parse_job_status can return.
    per_status[static_cast<std::size_t>(status)] = TRY(size_column(row, "jobs"));
  }
  return per_status;
}

}  // namespace korvanta::store
