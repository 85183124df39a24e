/*
 * Writes the workspace as four linked rows and reads it back by joining two of the tables. The
 * insert runs inside its caller's transaction, and TRY passes a failed statement up to
 * write_transaction, which then rolls back the earlier rows. operation_context builds on
 * load_workspace and turns an absent workspace into an error.
 */
#include "store/workspace.hpp"

#include "store/column.hpp"

namespace korvanta::store {

namespace {

// Binds by position, the first value to ?1, so each list must follow the numbering in its SQL.
Result<void> run(Transaction& tx, std::string_view sql, std::initializer_list<std::string_view> values) {
  auto stmt = TRY(tx.prepare(sql));
  int index = 1;
  for (auto value : values) TRY(stmt.bind(index++, value));
  return stmt.run();
}

}  // namespace

Result<bool> workspace_exists(Connection connection) {
  auto exists = TRY(connection.prepare("SELECT EXISTS (SELECT 1 FROM workspace)"));
  // EXISTS gives one row even for an empty table, so only an error needs handling here.
  TRY(exists.step());
  return exists.column_int64(0) != 0;
}

Result<WorkspaceInfo> insert_workspace_rows(Transaction& tx, const WorkspaceNames& names, Timestamp at) {
  const WorkspaceInfo info{new_id(), new_id(), names.organization_name, new_id(), new_id(), at};
  const std::string created = fmt_timestamp(at);
  const std::string organization = uuid_string(info.organization_id);
  const std::string device = uuid_string(info.device_id);
  const std::string actor = uuid_string(info.local_actor_id);
  // The organization goes first and the workspace last, so the ids a row holds belong to rows
  // already inserted.
  TRY(run(tx, "INSERT INTO organization (id, name, created_at) VALUES (?1, ?2, ?3)",
          {organization, names.organization_name, created}));
  TRY(run(tx, "INSERT INTO device (id, organization_id, display_name, registered_at) VALUES (?1, ?2, ?3, ?4)",
          {device, organization, names.device_name, created}));
  TRY(run(tx,
          "INSERT INTO actor (id, organization_id, kind, display_name, created_at) "
          "VALUES (?1, ?2, 'local_owner', ?3, ?4)",
          {actor, organization, names.owner_display_name, created}));
  TRY(run(tx,
          "INSERT INTO workspace (id, organization_id, device_id, local_actor_id, created_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5)",
          {uuid_string(info.id), organization, device, actor, created}));
  return info;
}

Result<WorkspaceInfo> create_workspace(Store& store, const WorkspaceNames& names) {
  // The clock is read after BEGIN IMMEDIATE has succeeded, so time spent waiting for the write
  // lock does not make the instant stale.
  return write_transaction(store, [&](Transaction& tx) { return insert_workspace_rows(tx, names, now_millis()); });
}

Result<std::optional<WorkspaceInfo>> load_workspace(Connection connection) {
  auto stmt = TRY(connection.prepare(
      "SELECT w.id, w.organization_id, o.name, w.device_id, w.local_actor_id, w.created_at "
      "FROM workspace w JOIN organization o ON o.id = w.organization_id"));
  if (!TRY(stmt.step())) return std::optional<WorkspaceInfo>();
  const Row row(stmt);
  // Columns are fetched by name but fill WorkspaceInfo by position: two swapped id lines would
  // still compile.
  return WorkspaceInfo{
      TRY(id_column(row, "id")),
      TRY(id_column(row, "organization_id")),
      TRY(row.text("name")),
      TRY(id_column(row, "device_id")),
      TRY(id_column(row, "local_actor_id")),
      TRY(timestamp_column(row, "created_at")),
  };
}

Result<OperationContext> operation_context(Store& store) {
  auto info = TRY(load_workspace(store.connection));
  if (!info) return std::unexpected(CoreError::rule("workspace_not_initialized"));
  // The context carries the current instant, not the workspace's created_at.
  return OperationContext{now_millis(), info->organization_id, info->device_id, info->local_actor_id};
}

}  // namespace korvanta::store
