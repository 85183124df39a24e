// The case document commands: the documents of a job, generating, opening, archiving and storing
// them, the document settings and the logo.
#include <filesystem>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "core/case_documents.hpp"
#include "core/document_settings.hpp"
#include "core/services/versioned_value_json.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/chosen_file.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/rendered_pdf.hpp"
#include "desktop/commands/save_copy.hpp"
#include "desktop/commands/update_row.hpp"
#include "documents/document_images.hpp"
#include "documents/generated_documents.hpp"
#include "documents/issued_builders.hpp"
#include "store/files/document_files.hpp"
#include "store/queries/case_document_list.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::desktop {

namespace {

namespace fs = std::filesystem;
using store::CaseDocumentKind;

// The shared row helper takes the arguments, so the two keys in this command's kRows entry, jobId
// and includeArchived, have to stay in step with what that helper reads.
Outcome list_case_documents(Call& c) {
  return job_records_row<store::CaseDocument>(c, store::store_list_case_documents);
}

// Works in three stages that hand one plan along: core prepares the plan from the store, the
// renderer turns it into a PDF, and core registers the resulting file in a transaction.
Outcome generate_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto job_id = TRY(c.args.text("jobId"));
  auto kind = TRY(c.args.payload("kind", read_json<CaseDocumentKind>));
  auto options = TRY(c.args.payload("options", core::read_generate_options));
  // Identifiers are parsed only after all four arguments have been taken, the operation id first.
  // A call with an unreadable kind and a malformed opId is therefore refused for the kind.
  const Identifier op = TRY(parse_id(op_id));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_file_write_body(
                    *state,
                    [&](store::Store& store, const store::OperationContext& context) {
                      return core::prepare_generated_document(store, context, job, kind, options);
                    },
                    [](store::Store&, const core::CaseDocumentPlan& plan) {
                      // Rendering works from the plan alone and leaves its store parameter
                      // unnamed. Whatever a document needs to show has to be put into the plan by
                      // the first stage.
                      return rendered_pdf(documents::build_generated_document(plan));
                    },
                    [&](store::Transaction& tx, const store::OperationContext& context,
                        const core::CaseDocumentPlan& plan, const store::DocumentFile& file) {
                      // The operation id enters only here, together with the plan and the finished
                      // file; the two earlier stages do not see it.
                      return core::register_generated_document(tx, context, op, plan, file);
                    }),
                store::record_text<store::CaseDocument>);
}

// Follows the same three stages as generate_case_document, but takes no operation id, so the
// registering function fits the frame's signature and is passed without a lambda.
Outcome issued_document_pdf(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier issued = TRY(parse_id(id));
  return answer(run_file_write_body(
                    *state,
                    [&](store::Store& store, const store::OperationContext& context) {
                      return core::prepare_issued_document_pdf(store, context, issued);
                    },
                    [](store::Store&, const core::IssuedDocumentPdfPlan& plan) {
                      // The invoice is built from the snapshot held in the plan. The logo is
                      // optional and goes in as a pointer into the plan, null when there is none,
                      // so it is valid only as long as the plan is.
                      return rendered_pdf(documents::build_invoice_document(plan.issued.snapshot,
                                                                            plan.logo ? &*plan.logo : nullptr));
                    },
                    core::register_issued_document_pdf),
                store::record_text<store::CaseDocument>);
}

// The document and its bytes, proved against their hash before anything leaves the file store.
struct LoadedDocument {
  // Its media type gives the opened copy its extension, and its file name goes to the save dialog.
  store::CaseDocument document;
  // Raw file content, which may contain zero bytes: take its length from size(), never from a
  // terminator.
  std::string bytes;
};

// Reads record and bytes in one read body and returns them as owned values, so the callers can
// write files, start programs or wait for a dialog after that body has ended.
CommandResult<LoadedDocument> load_case_document_file(AppState& state, const Identifier& id) {
  return run_read_body(
      state, [&](store::Store& store, const store::OperationContext& context) -> Result<LoadedDocument> {
        // The record is looked up before the file, so an unknown id is refused as a missing
        // case_document and no file is read. Both reads use the organization of the context.
        auto document = TRY(found_or_not_found(
            store::find_record<store::CaseDocument>(store.connection, context.organization_id, id), "case_document"));
        std::string bytes = TRY(store::store_read_case_document_file(store, context.organization_id, id));
        return LoadedDocument{std::move(document), std::move(bytes)};
      });
}

CommandError io_error(std::string_view code, std::string message) {
  return command_error(CommandErrorKind::Io, code, std::move(message));
}

// Loads the document, writes a copy into the cache folder and has the desktop open that copy. Each
// step returns its own refusal, so nothing is opened unless the whole copy was written.
Outcome open_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier document_id = TRY(parse_id(id));
  auto loaded = load_case_document_file(*state, document_id);
  if (!loaded) return std::unexpected(Rejection(loaded.error()));
  auto cache = application_cache_folder();
  if (!cache) return std::unexpected(Rejection(io_error("cache_unavailable", cache.error().text)));
  const fs::path folder = *cache / "documents";
  std::error_code made;
  fs::create_directories(folder, made);
  // The error code is tested and not the return value, because create_directories also returns
  // false when the folder already exists, which is the normal case from the second opening on.
  if (made) return std::unexpected(Rejection(io_error("write_failed", made.message())));
  // Named by the document's id and its media type, never by the stored file name: a name the
  // user gave must not choose which program the desktop starts.
  const fs::path copy = folder / fmt::format("{}.{}", uuid_string(loaded->document.id),
                                             store::file_extension(loaded->document.file.media_type));
  // The path depends only on id and media type, so opening the same document again leads to the
  // same copy instead of adding another.
  if (auto written = store::write_user_copy(copy, loaded->bytes); !written) {
    return std::unexpected(Rejection(io_error("write_failed", written.error().text)));
  }
  // The copy stays in place afterwards, since the program just started may still be reading it.
  if (auto opened = c.app().open_path(copy); !opened) {
    return std::unexpected(Rejection(io_error("open_failed", opened.error().text)));
  }
  // The empty braces make a successful Expected<void, CommandError>, which is written as JSON null
  // and so matches answers_null in the table.
  return answer({});
}

// One command serves both directions: the archived flag says which state the document is to have.
Outcome set_case_document_archived(Call& c) {
  return archive_record_row<store::CaseDocument>(c, core::case_document_set_archived);
}

Outcome get_document_settings(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Transaction& tx, const store::OperationContext& context) {
                                return core::load_document_settings(tx, context.organization_id);
                              }),
                core::document_settings_answer_text);
}

Outcome update_document_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", read_json<store::DocumentSettings>));
  const Identifier op = TRY(parse_id(op_id));
  // Both callables read the same settings by reference, so neither may move from them. The logo
  // check gets a const store, while the update gets the transaction.
  return answer(run_write_body(
                    *state, [&](const store::Store& store) { return core::check_logo_file(store, settings); },
                    [&](store::Transaction& tx, const store::OperationContext& context) {
                      return core::document_settings_update(tx, context, op, expected_version, settings);
                    }),
                setting_version_text);
}

// The hash is passed on as plain text and looked up only through the configured logo, so this is
// no general way to fetch a stored file by its hash. Without a match the refusal names "image".
Outcome stored_image(Call& c) {
  AppState* state = TRY(c.state());
  auto sha256 = TRY(c.args.text("sha256"));
  return answer_bytes(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return found_or_not_found(core::configured_logo_file(store, context.organization_id, sha256), "image");
  }));
}

// The store is taken only after the dialog has closed, for the import and the registration.
Outcome upload_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto job_id = TRY(c.args.text("jobId"));
  // Parsed before the dialog, so a malformed job id is refused without asking the user for a file.
  const Identifier job = TRY(parse_id(job_id));
  const auto chosen = TRY(c.app().choose_file("Datei zum Auftrag hinzufügen",
                                              {{"PDF und Bilder", {"pdf", "jpg", "jpeg", "png", "webp"}}}));
  // Closing the dialog without a choice is no error: the answer is null, which is why the table
  // declares an optional CaseDocument. A dialog that fails has already been refused by TRY.
  if (!chosen) return JsonAnswer{"null"};
  return answer(run_file_write_body(
                    *state,
                    [&](store::Store&, const store::OperationContext&) {
                      // The plan needs only the job id and the name: a chosen /tmp/Rechnung.pdf
                      // gives "Rechnung.pdf".
                      return core::prepare_upload(job, chosen_file_name(*chosen));
                    },
                    [&](store::Store& store, const core::NewCaseDocument&) {
                      // The import reads from the chosen path itself and not from the repaired
                      // name, which may differ from the name on disk when that is not valid UTF-8.
                      return mapped(store::store_import_document(store, *chosen));
                    },
                    core::register_upload),
                store::record_text<store::CaseDocument>);
}

// The document is read and checked before the dialog opens, so a missing file shows no dialog.
Outcome save_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier document_id = TRY(parse_id(id));
  auto loaded = load_case_document_file(*state, document_id);
  if (!loaded) return std::unexpected(Rejection(loaded.error()));
  // The stored file name is used here, unlike in open_case_document, because this row starts no
  // program with the copy.
  return answer(save_user_copy(c, std::nullopt, loaded->document.file_name, {}, loaded->bytes), saved_path_text);
}

Outcome choose_logo(Call& c) {
  AppState* state = TRY(c.state());
  const auto chosen = TRY(c.app().choose_file("Logo auswählen", {{"Bilder", {"png", "jpg", "jpeg", "webp"}}}));
  if (!chosen) return JsonAnswer{"null"};
  // Stores the image and answers a reference to it; the document settings are not written here.
  auto logo = run_read_body(*state, [&](store::Store& store) { return core::store_logo_image(store, *chosen); });
  // Decoded for print now, off the main thread and with the store free again: no document pays for it.
  if (logo) documents::prepare_logo(logo->bytes);
  // The writer sends only the reference, never the image bytes. The result is moved into the
  // answer, so anything that needs its bytes has to come before this line.
  return answer(std::move(logo), [](const core::ChosenLogo& chosen_logo) { return json_text(chosen_logo.ref); });
}

using store::CaseDocument;

// The three rows that show a dialog run on the pool, because a dialog waits for the user and would
// block the calling thread for that long. Each argument list follows the order in which the row
// takes its arguments.
constexpr CommandRow kRows[] = {
    {"list_case_documents", Runs::here, list_case_documents, {text("jobId"), flag("includeArchived")},
     answers<std::vector<CaseDocument>>},
    {"generate_case_document", Runs::here, generate_case_document,
     {text("opId"), text("jobId"), payload<CaseDocumentKind>("kind"), payload<core::GenerateOptions>("options")},
     answers<CaseDocument>},
    {"issued_document_pdf", Runs::here, issued_document_pdf, {text("id")}, answers<CaseDocument>},
    {"open_case_document", Runs::here, open_case_document, {text("id")}, answers_null},
    {"set_case_document_archived", Runs::here, set_case_document_archived,
     {text("opId"), text("id"), version("version"), flag("archived")}, answers<CaseDocument>},
    {"get_document_settings", Runs::here, get_document_settings, {}, answers<core::DocumentSettingsAnswer>},
    {"update_document_settings", Runs::here, update_document_settings,
     {text("opId"), optional_version("expectedVersion"), payload<store::DocumentSettings>("settings")},
     answers<std::uint64_t>},
    {"stored_image", Runs::here, stored_image, {text("sha256")}, answers_bytes},
    {"upload_case_document", Runs::pool, upload_case_document, {text("jobId")}, answers<std::optional<CaseDocument>>},
    {"save_case_document", Runs::pool, save_case_document, {text("id")}, answers<std::optional<std::string>>},
    {"choose_logo", Runs::pool, choose_logo, {}, answers<std::optional<store::ImageRef>>},
};

}  // namespace

// The returned span refers to kRows, which has static storage duration and so outlives every
// caller.
CommandRows case_document_rows() { return kRows; }

}  // namespace korvanta::desktop
