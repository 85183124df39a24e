/*
 * Writes the two records that a change leaves behind, one insert each, and counts the events still
 * waiting. Both writers run in the caller's transaction and take the same path: check the version,
 * prepare the fixed insert, bind the fields by position, run it. The first step that fails ends
 * the call with its error; nothing here commits or rolls back.
 */
#include "store/rows/change_log.hpp"

#include "store/rows/versioned_row.hpp"

namespace korvanta::store {

namespace {

// The parameters are numbered in the order of the columns named, so moving a column means
// renumbering the binds in insert_outbox_event.
constexpr std::string_view kInsertOutboxEvent =
    "INSERT INTO sync_outbox (event_id, organization_id, entity_type, entity_id, operation, entity_version, "
    "payload_version, payload, operation_id, actor_id, device_id, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

constexpr std::string_view kInsertAuditEntry =
    "INSERT INTO audit_log (id, organization_id, at, actor_id, device_id, operation_id, entity_type, entity_id, "
    "entity_version, action, details) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";

}  // namespace

Result<void> insert_outbox_event(Transaction& tx, const OutboxEvent& event) {
  // The record's version is unsigned and the bound value signed; a plain cast would turn 2^63 into
  // a negative number.
  const std::int64_t version = TRY(version_column_value(event.entity_version));
  Statement stmt = TRY(tx.prepare(kInsertOutboxEvent));
  TRY(stmt.bind(1, uuid_string(event.event_id)));
  TRY(stmt.bind(2, uuid_string(event.organization_id)));
  TRY(stmt.bind(3, event.entity_type));
  TRY(stmt.bind(4, event.entity_id));
  TRY(stmt.bind(5, event.operation));
  TRY(stmt.bind(6, version));
  TRY(stmt.bind(7, event.payload_version));
  TRY(stmt.bind(8, event.payload));
  TRY(stmt.bind(9, uuid_string(event.operation_id)));
  TRY(stmt.bind(10, uuid_string(event.actor_id)));
  TRY(stmt.bind(11, uuid_string(event.device_id)));
  TRY(stmt.bind(12, fmt_timestamp(event.created_at)));
  return stmt.run();
}

Result<void> insert_audit_entry(Transaction& tx, const AuditLogEntry& entry) {
  const std::int64_t version = TRY(version_column_value(entry.entity_version));
  Statement stmt = TRY(tx.prepare(kInsertAuditEntry));
  TRY(stmt.bind(1, uuid_string(entry.id)));
  TRY(stmt.bind(2, uuid_string(entry.organization_id)));
  TRY(stmt.bind(3, fmt_timestamp(entry.at)));
  TRY(stmt.bind(4, uuid_string(entry.actor_id)));
  TRY(stmt.bind(5, uuid_string(entry.device_id)));
  TRY(stmt.bind(6, uuid_string(entry.operation_id)));
  TRY(stmt.bind(7, entry.entity_type));
  TRY(stmt.bind(8, entry.entity_id));
  TRY(stmt.bind(9, version));
  TRY(stmt.bind(10, entry.action));
  TRY(stmt.bind(11, entry.details));
  return stmt.run();
}

Result<std::int64_t> count_pending_outbox_events(Connection connection) {
  auto count = TRY(connection.prepare("SELECT COUNT(*) FROM sync_outbox WHERE status = 'pending'"));
  // COUNT without GROUP BY yields one row even for an empty table, so only a failed step matters
  // here. The count spans all organizations.
  TRY(count.step());
  return count.column_int64(0);
}

}  // namespace korvanta::store
