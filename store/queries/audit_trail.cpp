/*
 * Reads the audit entries of one entity with a single prepared statement and turns each row into a
 * record by column name. The aliases and names in the statement are what the row reader asks for,
 * so the two must change together.
 */
#include "store/queries/audit_trail.hpp"

#include "store/column.hpp"
#include "store/column_json.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::store {

namespace {

// The inner join returns an entry only when its actor has a row. Entries of the same instant are
// put in order by entity version.
constexpr std::string_view kSelectAuditTrail =
    "SELECT l.at, a.display_name, l.entity_version, l.action, l.details FROM audit_log l "
    "JOIN actor a ON a.id = l.actor_id WHERE l.entity_type = ?1 AND l.entity_id = ?2 "
    "ORDER BY l.at, l.entity_version";

// Column by column in the statement's order, stopping at the first that does not read.
ColumnResult<AuditRow> audit_row(const Row& row) {
  AuditRow out;
  out.at = TRY(timestamp_column(row, "at"));
  out.actor = TRY(row.text("display_name"));
  out.version = TRY(size_column(row, "entity_version"));
  out.action = TRY(row.text("action"));
  out.details = TRY(read_json_column(row, "details"));
  return out;
}

}  // namespace

Result<std::vector<AuditRow>> select_audit_trail(Connection connection, std::string_view entity_type,
                                                 std::string_view entity_id) {
  Statement stmt = TRY(connection.prepare(kSelectAuditTrail));
  TRY(stmt.bind(1, entity_type));
  TRY(stmt.bind(2, entity_id));
  return read_all_records<AuditRow>(stmt, audit_row);
}

}  // namespace korvanta::store
