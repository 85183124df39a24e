/*
 * Keeps a history of saved calculations by copying the current row into a revision table, and
 * reads back the calculation of a job and its revisions. The copy is taken from the database, so
 * the calculation must already be written in its new state when the revision is inserted.
 */
#include "store/rows/calculation_rows.hpp"

#include "store/records/panel_pricing_json.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::store {

namespace {

ColumnResult<CalculationRevisionRow> revision_from_row(const Row& row) {
  CalculationRevisionRow revision;
  revision.version = TRY(size_column(row, "version"));
  revision.net_total = TRY(row.integer("net_total"));
  revision.saved_at = TRY(timestamp_column(row, "saved_at"));
  // Holds the actor's display name, not the id that the table's own saved_by column stores.
  revision.saved_by = TRY(row.text("display_name"));
  return revision;
}

}  // namespace

Result<void> insert_calculation_revision(Transaction& tx, const Identifier& calculation_id, Money net_total) {
  // Only the net total comes from the caller. With the row at version 3 and a total of 12500, the
  // revision gets version 3, 12500 and that row's data, time and author.
  auto stmt =
      TRY(tx.prepare("INSERT INTO job_calculation_revision (calculation_id, version, data, net_total, saved_at, saved_by) "
                     "SELECT id, version, data, ?2, updated_at, updated_by FROM job_calculation WHERE id = ?1"));
  TRY(stmt.bind(1, uuid_string(calculation_id)));
  TRY(stmt.bind(2, net_total));
  TRY(stmt.run());
  // An INSERT from a SELECT that finds no row succeeds without inserting, so the change count is
  // what reveals a missing calculation.
  if (tx.changes() == 0) return std::unexpected(CoreError::not_found("job_calculation", uuid_string(calculation_id)));
  return {};
}

const std::string& calculation_by_job_sql() {
  // Built on the first call and reused. The job is ?1 and the organization ?2, the reverse of the
  // finder's parameter order.
  static const std::string sql = "SELECT " + record_sql<JobCalculation>().columns +
                                 " FROM job_calculation WHERE job_id = ?1 AND organization_id = ?2";
  return sql;
}

Result<std::optional<JobCalculation>> find_job_calculation(Connection connection, const Identifier& organization_id,
                                                           const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(calculation_by_job_sql()));
  TRY(stmt.bind(1, uuid_string(job_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<JobCalculation>(stmt, record_from_row<JobCalculation>);
}

Result<std::vector<CalculationRevisionRow>> list_calculation_revisions(Connection connection,
                                                                       const Identifier& calculation_id) {
  auto stmt = TRY(
      connection.prepare("SELECT r.version, r.net_total, r.saved_at, a.display_name FROM job_calculation_revision r "
                         "JOIN actor a ON a.id = r.saved_by WHERE r.calculation_id = ?1 ORDER BY r.version DESC"));
  TRY(stmt.bind(1, uuid_string(calculation_id)));
  return read_all_records<CalculationRevisionRow>(stmt, revision_from_row);
}

}  // namespace korvanta::store
