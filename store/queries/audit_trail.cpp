#include "store/queries/audit_trail.hpp"

#include <algorithm>
#include <array>

#include "store/column.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::store {

namespace {

constexpr std::array<std::string_view, 4> kTrailEntityTypes{"job", "vehicle", "customer", "issued_document"};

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

bool is_audit_trail_entity_type(std::string_view entity_type) {
  return std::ranges::find(kTrailEntityTypes, entity_type) != kTrailEntityTypes.end();
}

Result<std::vector<AuditRow>> select_audit_trail(Connection connection, std::string_view entity_type,
                                                 std::string_view entity_id) {
  Statement stmt = TRY(connection.prepare(kSelectAuditTrail));
  TRY(stmt.bind(1, entity_type));
  TRY(stmt.bind(2, entity_id));
  return read_all_records<AuditRow>(stmt, audit_row);
}

Result<std::vector<AuditEntry>> run_audit_trail(Store& store, std::string_view entity_type,
                                                std::string_view entity_id) {
  auto rows = TRY(select_audit_trail(store.connection, entity_type, entity_id));
  std::vector<AuditEntry> entries;
  entries.reserve(rows.size());
  for (auto& row : rows) {
    entries.push_back(AuditEntry{
        .at = fmt_timestamp(row.at),
        .actor = std::move(row.actor),
        .version = row.version,
        .action = std::move(row.action),
        .details = std::move(row.details),
    });
  }
  return entries;
}

OrderedJson audit_entry_json(const AuditEntry& entry) {
  OrderedJson json = OrderedJson::object();
  json["at"] = entry.at;
  json["actor"] = entry.actor;
  json["version"] = entry.version;
  json["action"] = entry.action;
  json["details"] = OrderedJson(entry.details);
  return json;
}

OrderedJson audit_trail_json(const std::vector<AuditEntry>& entries) {
  OrderedJson json = OrderedJson::array();
  for (const auto& entry : entries) json.push_back(audit_entry_json(entry));
  return json;
}

}  // namespace korvanta::store
