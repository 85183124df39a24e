#include "store/rows/calculation_rows.hpp"

#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

namespace {

ColumnResult<CalculationRevisionRow> revision_from_row(const Row& row) {
  CalculationRevisionRow revision;
  revision.version = TRY(size_column(row, "version"));
  revision.net_total = TRY(row.integer("net_total"));
  revision.saved_at = TRY(timestamp_column(row, "saved_at"));
  revision.saved_by = TRY(row.text("display_name"));
  return revision;
}

}  // namespace

Result<void> insert_calculation_revision(Transaction& tx, const StoredCalculation& calculation, Money net_total) {
  const auto version = TRY(version_column_value(calculation.meta.version));
  auto stmt = TRY(
      tx.prepare("INSERT INTO job_calculation_revision (calculation_id, version, data, net_total, saved_at, saved_by) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
  TRY(stmt.bind(1, uuid_string(calculation.id)));
  TRY(stmt.bind(2, version));
  TRY(stmt.bind(3, calculation.data));
  TRY(stmt.bind(4, net_total));
  TRY(stmt.bind(5, fmt_timestamp(calculation.meta.updated_at)));
  TRY(stmt.bind(6, uuid_string(calculation.meta.updated_by)));
  return stmt.run();
}

Result<std::optional<StoredCalculation>> query_job_calculation_by_job(Connection connection,
                                                                      const Identifier& organization_id,
                                                                      const Identifier& job_id) {
  static const std::string sql =
      "SELECT " + record_sql<StoredCalculation>().columns + " FROM job_calculation WHERE job_id = ?1 AND organization_id = ?2";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(job_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<StoredCalculation>(stmt, record_from_row<StoredCalculation>);
}

Result<std::optional<StoredCalculation>> find_job_calculation(Transaction& tx, const Identifier& organization_id,
                                                              const Identifier& job_id) {
  return query_job_calculation_by_job(tx, organization_id, job_id);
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
