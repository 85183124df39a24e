#include "core/workspace.hpp"

namespace korvanta::core {

JsonResult<InitInput> read_init_input(JsonReader& in) {
  InitInput input;
  TRY(in.read_record({"InitInput"}, {
                                        json_field("organization_name", input.organization_name),
                                        json_field("device_name", input.device_name),
                                        json_field("owner_display_name", input.owner_display_name),
                                    }));
  return input;
}

Result<store::WorkspaceInfo> workspace_create(store::Transaction& tx, const InitInput& input) {
  store::WorkspaceNames names{std::string(trim_unicode(input.organization_name)),
                              std::string(trim_unicode(input.device_name)),
                              std::string(trim_unicode(input.owner_display_name))};
  FieldErrors errors;
  if (names.organization_name.empty()) push_field_error(errors, "organization_name", "required");
  if (names.device_name.empty()) push_field_error(errors, "device_name", "required");
  if (names.owner_display_name.empty()) push_field_error(errors, "owner_display_name", "required");
  TRY(into_validation_result(std::move(errors)));
  if (TRY(store::workspace_exists(tx))) return std::unexpected(CoreError::rule("workspace_already_initialized"));
  return store::insert_workspace_rows(tx, names, now_millis());
}

std::string workspace_text(const store::WorkspaceInfo& info) {
  OrderedJson view;
  view["id"] = uuid_string(info.id);
  view["organization_id"] = uuid_string(info.organization_id);
  view["organization_name"] = info.organization_name;
  view["device_id"] = uuid_string(info.device_id);
  view["created_at"] = fmt_timestamp(info.created_at);
  return to_compact_text(view);
}

}  // namespace korvanta::core
