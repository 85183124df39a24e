// The photo commands: a job's photos, their thumbnails and images, their details and archive
// state, importing and saving them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/photos.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/chosen_file.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/save_copy.hpp"
#include "desktop/commands/update_row.hpp"
#include "store/files/attachment_files.hpp"
#include "store/queries/photo_list.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

Outcome list_photos(Call& c) {
  return job_records_row<store::Attachment>(c, store::store_list_attachments);
}

Outcome photo_thumbnail(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  auto size = TRY(c.args.u32("size"));
  const Identifier photo = TRY(parse_id(id));
  return answer_bytes(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return store::store_photo_thumbnail(store, context.organization_id, photo, size);
  }));
}

Outcome photo_image(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier photo = TRY(parse_id(id));
  return answer_bytes(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return store::store_read_attachment_file(store, context.organization_id, photo);
  }));
}

Outcome update_photo(Call& c) {
  return update_record_row<store::Attachment>(c, "details", core::attachment_update);
}

Outcome set_photo_archived(Call& c) {
  return archive_record_row<store::Attachment>(c, core::attachment_set_archived);
}

// ---- Import ---------------------------------------------------------------------------------

struct PhotoImportRejection {
  std::string name;
  std::string code;  // the code of the command error the failure maps to
};

struct PhotoImportResult {
  std::vector<store::Attachment> added;
  std::vector<PhotoImportRejection> rejected;
};

}  // namespace

}  // namespace korvanta::desktop

namespace korvanta::store {

template <>
struct RecordFields<desktop::PhotoImportRejection> {
  using V = desktop::PhotoImportRejection;
  static constexpr std::string_view name = "PhotoImportRejection";
  static constexpr std::tuple fields{member_field<&V::name>("name"), member_field<&V::code>("code")};
};

template <>
struct RecordFields<desktop::PhotoImportResult> {
  using V = desktop::PhotoImportResult;
  static constexpr std::string_view name = "PhotoImportResult";
  static constexpr std::tuple fields{member_field<&V::added>("added"), member_field<&V::rejected>("rejected")};
};

}  // namespace korvanta::store

namespace korvanta::desktop {

namespace {

std::string photo_import_text(const PhotoImportResult& result) { return to_compact_text(OrderedJson(result)); }

// Each file is stored, then registered under a fresh operation id, so a file that fails is
// reported with the code of its command error and undoes none of the others. A stored file whose
// registration fails stays stored. An entry that is no local file ends the import there, the
// photos before it kept.
CommandResult<PhotoImportResult> import_chosen_photos(AppState& state, const Identifier& job,
                                                      std::optional<store::Panel> panel,
                                                      const std::vector<std::string>& chosen) {
  auto outcomes = TRY(run_file_writes_body(
      state, std::span<const std::string>(chosen), local_file_path, store::store_import_photo,
      [&](store::Transaction& tx, const store::OperationContext& context, const std::filesystem::path& path,
          store::StoredFile file) {
        return core::attachment_register_photo(tx, context, new_id(), job, chosen_file_name(path), std::move(file),
                                               {panel, std::nullopt});
      }));
  PhotoImportResult result;
  for (auto& [path, outcome] : outcomes) {
    if (outcome) {
      result.added.push_back(std::move(*outcome));
    } else {
      result.rejected.push_back({chosen_file_name(path), command_error_from_core(std::move(outcome).error()).code});
    }
  }
  return result;
}

Outcome import_photos(Call& c) {
  AppState* state = TRY(c.state());
  auto job_id = TRY(c.args.text("jobId"));
  auto panel = TRY(c.args.optional_payload("panel", read_json<store::Panel>));
  const Identifier job = TRY(parse_id(job_id));
  // The dialog waits for the user without the store: a cancel answers even while none is open.
  auto chosen = c.app().choose_files("Fotos hinzufügen",
                                     {{"Bilder", {"jpg", "jpeg", "png", "webp", "heic", "heif"}}});
  if (!chosen) return JsonAnswer{photo_import_text({})};
  return answer(import_chosen_photos(*state, job, panel, *chosen), photo_import_text);
}

// ---- Save -----------------------------------------------------------------------------------

Outcome save_photo(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier photo = TRY(parse_id(id));
  // The photo is read before the dialog and the store released while the user chooses.
  auto found = run_read_body(*state,
                             [&](store::Store& store, const store::OperationContext& context) {
                               return found_or_not_found(
                                   store::store_find_attachment_with_file(store, context.organization_id, photo),
                                   "attachment");
                             });
  if (!found) return std::unexpected(Rejection(found.error()));
  return answer(save_user_copy(c, std::nullopt, found->attachment.original_name, {}, found->bytes), saved_path_text);
}

constexpr CommandRow kRows[] = {
    {"list_photos", Runs::here, list_photos, {text("jobId"), flag("includeArchived")},
     answers<std::vector<store::Attachment>>},
    {"photo_thumbnail", Runs::here, photo_thumbnail, {text("id"), u32("size")}, answers_bytes},
    {"photo_image", Runs::here, photo_image, {text("id")}, answers_bytes},
    {"update_photo", Runs::here, update_photo,
     {text("opId"), text("id"), version("version"), record_data<store::Attachment>("details")},
     answers<store::Attachment>},
    {"set_photo_archived", Runs::here, set_photo_archived,
     {text("opId"), text("id"), version("version"), flag("archived")}, answers<store::Attachment>},
    {"import_photos", Runs::pool, import_photos, {text("jobId"), optional_payload<store::Panel>("panel")},
     answers<PhotoImportResult>},
    {"save_photo", Runs::pool, save_photo, {text("id")}, answers<std::optional<std::string>>},
};

}  // namespace

CommandRows photo_rows() { return kRows; }

}  // namespace korvanta::desktop
