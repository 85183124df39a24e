/*
 * Reads the set-up argument, creates the workspace and writes its answer. Both JSON forms follow
 * the field lists in the header, so keys are changed there.
 */
#include "core/workspace.hpp"

#include "store/records/record_json.hpp"

namespace korvanta::core {

JsonResult<InitInput> read_init_input(JsonReader& in) { return read_json<InitInput>(in); }

Result<store::WorkspaceInfo> workspace_create(store::Transaction& tx, const InitInput& input) {
  // The trimmed names are the ones checked and stored, so a name of blanks alone counts as
  // missing.
  store::WorkspaceNames names{std::string(trim_unicode(input.organization_name)),
                              std::string(trim_unicode(input.device_name)),
                              std::string(trim_unicode(input.owner_display_name))};
  FieldErrors errors;
  if (names.organization_name.empty()) push_field_error(errors, "organization_name", "required");
  if (names.device_name.empty()) push_field_error(errors, "device_name", "required");
  if (names.owner_display_name.empty()) push_field_error(errors, "owner_display_name", "required");
  TRY(into_validation_result(std::move(errors)));
  // Looks through the same transaction that inserts the rows, and only once the names have passed.
  if (TRY(store::workspace_exists(tx))) return std::unexpected(CoreError::rule("workspace_already_initialized"));
  return store::insert_workspace_rows(tx, names, now_millis());
}

std::string workspace_text(const store::WorkspaceInfo& info) { return json_text(info); }

}  // namespace korvanta::core
