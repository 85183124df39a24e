#include "store/workspace.hpp"

#include "store/column.hpp"

namespace korvanta::store {

JsonResult<InitInput> read_init_input(const Json& value) {
  InitInput input;
  JsonReader in(value);
  TRY(in.read_record({"InitInput"}, {
                                        json_field("organization_name", input.organization_name),
                                        json_field("device_name", input.device_name),
                                        json_field("owner_display_name", input.owner_display_name),
                                    }));
  return input;
}

namespace {

struct TrimmedInput {
  std::string organization_name;
  std::string device_name;
  std::string owner_display_name;
};

Result<TrimmedInput> validate(const InitInput& input) {
  TrimmedInput trimmed{std::string(trim_unicode(input.organization_name)), std::string(trim_unicode(input.device_name)),
                       std::string(trim_unicode(input.owner_display_name))};
  FieldErrors errors;
  if (trimmed.organization_name.empty()) push_field_error(errors, "organization_name", "required");
  if (trimmed.device_name.empty()) push_field_error(errors, "device_name", "required");
  if (trimmed.owner_display_name.empty()) push_field_error(errors, "owner_display_name", "required");
  TRY(into_validation_result(std::move(errors)));
  return trimmed;
}

Result<void> run(Transaction& tx, std::string_view sql, std::initializer_list<std::string_view> values) {
  auto stmt = TRY(tx.prepare(sql));
  int index = 1;
  for (auto value : values) TRY(stmt.bind(index++, value));
  return stmt.run();
}

Result<void> insert_rows(Transaction& tx, const TrimmedInput& input) {
  {
    auto exists = TRY(tx.prepare("SELECT EXISTS (SELECT 1 FROM workspace)"));
    TRY(exists.step());
    if (exists.column_int64(0) != 0) return std::unexpected(CoreError::rule("workspace_already_initialized"));
  }
  const std::string at = fmt_timestamp(now_millis());
  const std::string organization = uuid_string(new_id());
  const std::string device = uuid_string(new_id());
  const std::string actor = uuid_string(new_id());
  TRY(run(tx, "INSERT INTO organization (id, name, created_at) VALUES (?1, ?2, ?3)",
          {organization, input.organization_name, at}));
  TRY(run(tx, "INSERT INTO device (id, organization_id, display_name, registered_at) VALUES (?1, ?2, ?3, ?4)",
          {device, organization, input.device_name, at}));
  TRY(run(tx,
          "INSERT INTO actor (id, organization_id, kind, display_name, created_at) "
          "VALUES (?1, ?2, 'local_owner', ?3, ?4)",
          {actor, organization, input.owner_display_name, at}));
  const std::string workspace = uuid_string(new_id());
  return run(tx,
             "INSERT INTO workspace (id, organization_id, device_id, local_actor_id, created_at) "
             "VALUES (?1, ?2, ?3, ?4, ?5)",
             {workspace, organization, device, actor, at});
}

}  // namespace

Result<void> insert_workspace_rows(Transaction& tx, const InitInput& input) {
  return insert_rows(tx, TRY(validate(input)));
}

Result<WorkspaceInfo> create_workspace(Store& store, const InitInput& input) {
  auto trimmed = TRY(validate(input));
  TRY(write_transaction(store, [&](Transaction& tx) { return insert_rows(tx, trimmed); }));
  auto info = TRY(load_workspace(store));
  if (!info) return std::unexpected(CoreError::storage("workspace missing after creation"));
  return std::move(*info);
}

Result<std::optional<WorkspaceInfo>> load_workspace(Store& store) {
  auto stmt = TRY(store.connection.prepare(
      "SELECT w.id, w.organization_id, o.name, w.device_id, w.local_actor_id, w.created_at "
      "FROM workspace w JOIN organization o ON o.id = w.organization_id"));
  if (!TRY(stmt.step())) return std::optional<WorkspaceInfo>();
  const Row row(stmt);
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
  auto info = TRY(load_workspace(store));
  if (!info) return std::unexpected(CoreError::rule("workspace_not_initialized"));
  return OperationContext{now_millis(), info->organization_id, info->device_id, info->local_actor_id};
}

std::string workspace_view(const WorkspaceInfo& info) {
  OrderedJson view;
  view["id"] = uuid_string(info.id);
  view["organization_id"] = uuid_string(info.organization_id);
  view["organization_name"] = info.organization_name;
  view["device_id"] = uuid_string(info.device_id);
  view["created_at"] = fmt_timestamp(info.created_at);
  return to_compact_text(view);
}

}  // namespace korvanta::store
