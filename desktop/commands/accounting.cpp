// The accounting commands: the accounting export and its account mapping.
#include <algorithm>
#include <string>
#include <string_view>

#include "core/accounting/export_build.hpp"
#include "core/accounting/export_service.hpp"
#include "core/services/versioned_value_json.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/save_copy.hpp"
#include "store/rows/accounting_export_rows.hpp"

namespace korvanta::desktop {

namespace {

namespace accounting = core::accounting;

// Built in a read transaction that is always rolled back: the preview leaves nothing behind.
Outcome preview_export(Call& c) {
  AppState* state = TRY(c.state());
  auto request = TRY(c.args.payload("request", read_json<store::ExportRequest>));
  // The request is read before run_read_body takes the store, so a malformed one is refused
  // without waiting for the mutex. The lambda's store::Transaction& parameter is what selects the
  // transactional form of the read.
  return answer(run_read_body(*state,
                              [&](store::Transaction& tx, const store::OperationContext& context) {
                                return accounting::build_export_preview(tx, context, request);
                              }),
                accounting::export_preview_text);
}

// All arguments are parsed before run_write_body, so a missing opId, an unreadable request or a
// malformed id is refused before any transaction begins. The page gets manifest_text exactly as
// the service answers it; the file itself is fetched later by id through save_export.
Outcome execute_export(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto request = TRY(c.args.payload("request", read_json<store::ExportRequest>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return accounting::accounting_export_csv(tx, context, op, request);
                               }),
                [](const accounting::ExecutedExport& executed) { return executed.manifest_text; });
}

Outcome export_history(Call& c) {
  AppState* state = TRY(c.state());
  // Taking store::Store& here makes run_read_body run the read directly on the connection, with no
  // surrounding transaction.
  return answer(run_read_body(*state,
                              [](store::Store& store, const store::OperationContext& context) {
                                return store::list_export_manifests(store.connection, context.organization_id);
                              }),
                [](const std::vector<store::ExportManifest>& manifests) {
                  std::string text = "[";
                  for (const auto& manifest : manifests) {
                    // The opening bracket alone has size 1, so the first manifest gets no comma
                    // and each later one does: two manifests give [a,b], an empty history gives
                    // [].
                    if (text.size() > 1) text += ',';
                    append_json(text, manifest);
                  }
                  return text + "]";
                });
}

// The mapping and its version are read in one transaction, so they belong together. A page that
// edits the mapping can hand that version back as expectedVersion.
Outcome get_account_mapping(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Transaction& tx, const store::OperationContext& context) {
                                return accounting::load_account_mapping(tx, context.organization_id);
                              }),
                accounting::versioned_account_mapping_text);
}

// expectedVersion may be absent, and is passed on that way for account_mapping_update to judge.
// The answer is a version number alone, not the mapping.
Outcome update_account_mapping(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto mapping = TRY(c.args.payload("mapping", read_json<store::AccountMapping>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return accounting::account_mapping_update(tx, context, op, expected_version, mapping);
                               }),
                setting_version_text);
}

// The stored file's name and bytes, found through the history as export_history lists it.
struct StoredExportFile {
  // Taken from the manifest and proposed as the name in the save dialog.
  std::string file_name;
  std::string content;
};

// The file is read before the dialog and the store released while the user chooses; the bytes
// are written as stored, over any file of that name.
Outcome save_export(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier export_id = TRY(parse_id(id));
  auto found = run_read_body(
      *state, [&](store::Store& store, const store::OperationContext& context) -> Result<StoredExportFile> {
        // Both reads are given the context's organization and run under one hold of the store, as
        // separate statements.
        const auto manifests = TRY(store::list_export_manifests(store.connection, context.organization_id));
        auto manifest = std::ranges::find(manifests, export_id, &store::ExportManifest::id);
        // An id that the history does not list ends here, before its content is loaded and before
        // a dialog opens.
        if (manifest == manifests.end()) return std::unexpected(record_not_found("accounting_export"));
        auto content = TRY(store::load_export_content(store.connection, context.organization_id, export_id));
        return StoredExportFile{manifest->file_name, std::move(content)};
      });
  // The error is already a CommandError, mapped by run_read_body. This return must come before
  // found is dereferenced below.
  if (!found) return std::unexpected(Rejection(found.error()));
  return answer(save_user_copy(c, std::nullopt, found->file_name, {{"CSV", {"csv"}}}, found->content),
                saved_path_text);
}

// The names declared in each row are the ones its body reads from c.args, so change both together.
// save_export, the one row that waits for the user in a dialog, runs in the pool; its optional
// answer is null when no path was saved.
constexpr CommandRow kRows[] = {
    {"preview_export", Runs::here, preview_export, {payload<store::ExportRequest>("request")},
     answers<accounting::ExportPreview>},
    {"execute_export", Runs::here, execute_export, {text("opId"), payload<store::ExportRequest>("request")},
     answers<store::ExportManifest>},
    {"export_history", Runs::here, export_history, {}, answers<std::vector<store::ExportManifest>>},
    {"get_account_mapping", Runs::here, get_account_mapping, {}, answers<accounting::AccountMappingAnswer>},
    {"update_account_mapping", Runs::here, update_account_mapping,
     {text("opId"), optional_version("expectedVersion"), payload<store::AccountMapping>("mapping")},
     answers<std::uint64_t>},
    {"save_export", Runs::pool, save_export, {text("id")}, answers<std::optional<std::string>>},
};

}  // namespace

// kRows has static storage, so the rows stay valid after the return.
CommandRows accounting_rows() { return kRows; }

}  // namespace korvanta::desktop
