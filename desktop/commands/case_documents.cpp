// The case document commands: the documents of a job, generating, opening, archiving and storing
// them, the document settings and the logo.
#include <filesystem>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "core/case_documents.hpp"
#include "core/document_settings.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/invoice/settings.hpp"
#include "core/pdr/job_calculation.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/chosen_file.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/save_copy.hpp"
#include "desktop/commands/update_row.hpp"
#include "documents/case_builders.hpp"
#include "documents/issued_builders.hpp"
#include "documents/logo.hpp"
#include "documents/render_pdf.hpp"
#include "store/files/document_files.hpp"
#include "store/files/photo_files.hpp"
#include "store/queries/case_document_list.hpp"
#include "store/queries/photo_list.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::desktop {

namespace {

namespace fs = std::filesystem;
using store::CaseDocumentKind;

Outcome list_case_documents(Call& c) {
  return job_records_row<store::CaseDocument>(c, store::store_list_case_documents);
}

// The options of the cost estimate; the other kinds read none of them.
struct GenerateOptions {
  std::optional<std::string> tax_code;
  std::optional<std::string> note;
};

JsonResult<GenerateOptions> read_generate_options(JsonReader& in) {
  GenerateOptions options;
  TRY(in.read_record({"GenerateOptions"}, {json_field("tax_code", options.tax_code), json_field("note", options.note)}));
  return options;
}

Result<core::VersionedValue<core::DocumentSettings>> read_document_settings(store::Store& store,
                                                                          const store::OperationContext& context) {
  return store::read_transaction(
      store, [&](store::Transaction& tx) { return core::load_document_settings(tx, context.organization_id); });
}

// Renders, keeps the PDF in the file store and registers it under `op`. The PDF stays stored
// when the registration is refused: the file store never removes anything.
CommandResult<store::CaseDocument> render_and_register(store::Store& store, const store::OperationContext& context,
                                                       const Identifier& op, const documents::BuiltDocument& built,
                                                       core::NewCaseDocument input) {
  auto pdf = documents::render_pdf(built.data, built.assets);
  if (!pdf) return std::unexpected(pdf_render_error(pdf.error()));
  input.file = TRY(mapped(store::store_save_generated_pdf(store, *pdf)));
  return mapped(store::write_transaction(
      store, [&](store::Transaction& tx) { return core::case_document_register(tx, context, op, input); }));
}

// The photos of the report with their thumbnails at 1400, in the order of the photo list; the
// first thumbnail that cannot be made fails the report.
CommandResult<std::vector<documents::ReportPhoto>> report_photos(store::Store& store,
                                                                 const store::OperationContext& context,
                                                                 const Identifier& job_id) {
  auto listed =
      TRY(mapped(store::store_list_attachments(store.connection, context.organization_id, job_id, false)));
  std::vector<documents::ReportPhoto> photos;
  for (auto& photo : listed) {
    std::string image = TRY(mapped(store::store_render_thumbnail(store, photo.file.sha256, 1400)));
    photos.push_back({photo.data.panel, std::move(photo.data.caption), std::move(photo.original_name), std::move(image)});
  }
  return photos;
}

// Everything is loaded before the kind is looked at, in this order: job, customer, vehicle,
// invoicing configuration, document settings, logo, calculation.
CommandResult<store::CaseDocument> build_case_document(store::Store& store, const store::OperationContext& context,
                                                       const Identifier& op, const Identifier& job_id,
                                                       CaseDocumentKind kind, const GenerateOptions& options) {
  const Identifier& org = context.organization_id;
  auto job = TRY(mapped(store::find_record<store::Job>(store.connection, org, job_id)));
  if (!job) return std::unexpected(command_not_found_error("job"));
  auto customer = TRY(mapped(store::find_record<store::Customer>(store.connection, org, job->data.customer_id)));
  if (!customer) return std::unexpected(command_not_found_error("customer"));
  std::optional<store::Vehicle> vehicle;
  if (job->data.vehicle_id) {
    vehicle = TRY(mapped(store::find_record<store::Vehicle>(store.connection, org, *job->data.vehicle_id)));
  }
  const auto config = TRY(mapped(store::read_transaction(
      store, [&](store::Transaction& tx) { return core::invoice::load_invoicing_config(tx, context); })));
  const auto settings = TRY(mapped(read_document_settings(store, context)));
  const auto logo = TRY(mapped(documents::load_logo_asset(store, settings.value)));
  const Date date = timestamp_date(context.at);
  const auto calculation = TRY(mapped(store::find_job_calculation<core::pdr::CalculationData>(store.connection, org, job_id)));

  const documents::CaseDocumentContext builder_context{config.config,           *customer, *job,
                                                       vehicle ? &*vehicle : nullptr, logo ? &*logo : nullptr, date};
  const std::string label(core::case_document_kind_label(kind));
  std::string title = label + " " + job->job_number;
  Json source = Json::object();
  Result<documents::BuiltDocument> built = std::unexpected(CoreError::rule("document_source_mismatch"));
  switch (kind) {
    case CaseDocumentKind::estimate: {
      if (!calculation) return std::unexpected(command_error_from_core(CoreError::rule("calculation_missing")));
      if (!options.tax_code) {
        return std::unexpected(
            command_error_new(CommandErrorKind::Validation, "tax_code_required", "tax code required"));
      }
      std::optional<std::string> note = settings.value.estimate_note;
      if (options.note && !trim_unicode(*options.note).empty()) note = options.note;
      source["calculation_version"] = calculation->meta.version;
      source["tax_code"] = *options.tax_code;
      title += fmt::format(" (Kalkulation V{})", calculation->meta.version);
      built = documents::build_cost_estimate(builder_context, *calculation, *options.tax_code, note);
      break;
    }
    case CaseDocumentKind::repair_order:
      if (calculation) source["calculation_version"] = calculation->meta.version;
      built = documents::build_repair_order(builder_context, calculation ? &*calculation : nullptr,
                                            settings.value.repair_order_terms);
      break;
    case CaseDocumentKind::photo_report: {
      const auto photos = TRY(report_photos(store, context, job_id));
      source["photos"] = photos.size();
      built = documents::build_photo_report(builder_context, photos);
      break;
    }
    case CaseDocumentKind::acceptance:
      built = documents::build_acceptance_document(builder_context);
      break;
    case CaseDocumentKind::handover:
      built = documents::build_handover_protocol(builder_context);
      break;
    case CaseDocumentKind::invoice:
    case CaseDocumentKind::cancellation:
    case CaseDocumentKind::reminder:
    case CaseDocumentKind::upload:
      return std::unexpected(
          command_error_new(CommandErrorKind::Rule, "document_source_mismatch", "not generated here"));
  }
  const auto document = TRY(mapped(std::move(built)));
  return render_and_register(store, context, op, document,
                             {.job_id = job_id,
                              .issued_document_id = std::nullopt,
                              .kind = kind,
                              .title = std::move(title),
                              .file_name = core::document_file_name(label, job->job_number, date),
                              .file = {},
                              .source = std::move(source)});
}

Outcome generate_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto job_id = TRY(c.args.text("jobId"));
  auto kind = TRY(c.args.payload("kind", read_json<CaseDocumentKind>));
  auto options = TRY(c.args.payload("options", read_generate_options));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_store_body(*state,
                            [&](store::Store& store, const store::OperationContext& context) {
                              return build_case_document(store, context, op, job, kind, options);
                            }),
                store::record_text<store::CaseDocument>);
}

// The PDF is made once, from the frozen snapshot and the logo of now; every later call answers
// the registered record, found before the issued document is even read.
CommandResult<store::CaseDocument> run_issued_document_pdf(store::Store& store, const store::OperationContext& context,
                                                           const Identifier& id) {
  const Identifier& org = context.organization_id;
  if (auto existing = TRY(mapped(store::store_find_issued_document_pdf(store.connection, org, id)))) {
    return std::move(*existing);
  }
  auto issued = TRY(mapped(store::find_record<core::invoice::IssuedDocument>(store.connection, org, id)));
  if (!issued) return std::unexpected(command_not_found_error("issued_document"));
  const auto settings = TRY(mapped(read_document_settings(store, context)));
  const auto logo = TRY(mapped(documents::load_logo_asset(store, settings.value)));
  const auto built = documents::build_invoice_document(issued->snapshot, logo ? &*logo : nullptr);

  const bool invoice = issued->kind == core::invoice::DocumentKind::invoice;
  const CaseDocumentKind kind = invoice ? CaseDocumentKind::invoice : CaseDocumentKind::cancellation;
  const std::string label(core::case_document_kind_label(kind));
  return render_and_register(store, context, new_id(), built,
                             {.job_id = issued->job_id,
                              .issued_document_id = id,
                              .kind = kind,
                              .title = label + " " + issued->document_number,
                              .file_name = core::document_file_name(label, issued->document_number,
                                                                    issued->snapshot.issue_date),
                              .file = {},
                              .source = Json{{"snapshot_sha256", issued->snapshot_sha256}}});
}

Outcome issued_document_pdf(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier issued = TRY(parse_id(id));
  return answer(run_store_body(*state,
                            [&](store::Store& store, const store::OperationContext& context) {
                              return run_issued_document_pdf(store, context, issued);
                            }),
                store::record_text<store::CaseDocument>);
}

// The document and its bytes, proved against their hash before anything leaves the file store.
struct LoadedDocument {
  store::CaseDocument document;
  std::string bytes;
};

CommandResult<LoadedDocument> load_case_document_file(AppState& state, const Identifier& id) {
  return found_or_not_found(
      run_read_body(state,
                    [&](store::Store& store,
                        const store::OperationContext& context) -> Result<std::optional<LoadedDocument>> {
                      auto document =
                          TRY(store::find_record<store::CaseDocument>(store.connection, context.organization_id, id));
                      if (!document) return std::nullopt;
                      std::string bytes =
                          TRY(store::store_read_case_document_file(store, context.organization_id, id));
                      return LoadedDocument{std::move(*document), std::move(bytes)};
                    }),
      "case_document");
}

CommandError io_error(std::string_view code, std::string message) {
  return command_error_with_message(CommandErrorKind::Io, code, std::move(message));
}

Outcome open_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier document_id = TRY(parse_id(id));
  auto loaded = load_case_document_file(*state, document_id);
  if (!loaded) return std::unexpected(Rejection(loaded.error()));
  auto cache = application_cache_folder();
  if (!cache) return std::unexpected(Rejection(io_error("cache_unavailable", cache.error())));
  const fs::path folder = *cache / "documents";
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return std::unexpected(Rejection(io_error("write_failed", made.message())));
  // Named by the document's id and its media type, never by the stored file name: a name the
  // user gave must not choose which program the desktop starts.
  const fs::path copy = folder / fmt::format("{}.{}", uuid_string(loaded->document.id),
                                             store::file_extension(loaded->document.file.media_type));
  if (auto written = store::write_user_copy(copy, loaded->bytes); !written) {
    return std::unexpected(Rejection(io_error("write_failed", written.error())));
  }
  if (auto opened = c.app().open_path(copy); !opened) {
    return std::unexpected(Rejection(io_error("open_failed", opened.error())));
  }
  return answer({});
}

Outcome set_case_document_archived(Call& c) {
  return archive_record_row<store::CaseDocument>(c, core::case_document_set_archived);
}

Outcome get_document_settings(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state, read_document_settings), core::document_settings_answer_text);
}

// The logo is proved readable before the transaction: a setting naming a file that is not there
// would fail every document from then on.
Outcome update_document_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", read_json<core::DocumentSettings>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(state->with_store([&](store::Store& store) -> Result<std::uint64_t> {
                  const store::OperationContext context = TRY(store::operation_context(store));
                  if (settings.logo) TRY(store::store_read_stored_file(store, settings.logo->sha256));
                  return store::write_transaction(store, [&](store::Transaction& tx) {
                    return core::document_settings_update(tx, context, op, expected_version, settings);
                  });
                }),
                setting_version_text);
}

// Serves the configured logo only, compared byte for byte. The file store forms no path from a
// name that is not 64 lowercase hex digits: a stored setting may come from a backup, and a hash
// like "../x" must not probe the disk.
Outcome stored_image(Call& c) {
  AppState* state = TRY(c.state());
  auto sha256 = TRY(c.args.text("sha256"));
  auto bytes = run_read_body(*state, [&](store::Store& store, const store::OperationContext& context)
                                         -> Result<std::optional<std::string>> {
    const auto settings = TRY(read_document_settings(store, context));
    const auto& logo = settings.value.logo;
    if (!logo || logo->sha256 != sha256) return std::nullopt;
    return TRY(store::store_read_stored_file(store, sha256));
  });
  auto image = found_or_not_found(std::move(bytes), "image");
  if (!image) return std::unexpected(Rejection(image.error()));
  return BytesAnswer{std::vector<std::uint8_t>(image->begin(), image->end())};
}

// The title of an upload: its name up to the last ".", the whole name without one.
std::string upload_title(std::string_view name) {
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// The store is taken only after the dialog has closed, for the import and the registration.
Outcome upload_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto job_id = TRY(c.args.text("jobId"));
  const Identifier job = TRY(parse_id(job_id));
  const auto chosen = c.app().choose_file("Datei zum Auftrag hinzufügen",
                                          {{"PDF und Bilder", {"pdf", "jpg", "jpeg", "png", "webp"}}});
  if (!chosen) return JsonAnswer{"null"};
  const std::string name = chosen_file_name(*chosen);
  return answer(run_store_body(*state,
                            [&](store::Store& store, const store::OperationContext& context)
                                -> CommandResult<store::CaseDocument> {
                              const auto file = TRY(mapped(store::store_import_document(store, *chosen)));
                              const core::NewCaseDocument input{.job_id = job,
                                                                .issued_document_id = std::nullopt,
                                                                .kind = CaseDocumentKind::upload,
                                                                .title = upload_title(name),
                                                                .file_name = name,
                                                                .file = file,
                                                                .source = Json::object()};
                              return mapped(store::write_transaction(store, [&](store::Transaction& tx) {
                                return core::case_document_register(tx, context, new_id(), input);
                              }));
                            }),
                store::record_text<store::CaseDocument>);
}

// The document is read and checked before the dialog opens, so a missing file shows no dialog.
Outcome save_case_document(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier document_id = TRY(parse_id(id));
  auto loaded = load_case_document_file(*state, document_id);
  if (!loaded) return std::unexpected(Rejection(loaded.error()));
  return answer(save_user_copy(c, std::nullopt, loaded->document.file_name, {}, loaded->bytes), saved_path_text);
}

// Stores the chosen image with a photo's checks and answers its reference; the settings stay as
// they are until the page saves them with it.
Outcome choose_logo(Call& c) {
  AppState* state = TRY(c.state());
  const auto chosen = c.app().choose_file("Logo auswählen", {{"Bilder", {"png", "jpg", "jpeg", "webp"}}});
  if (!chosen) return JsonAnswer{"null"};
  return answer(state->with_store([&](store::Store& store) -> Result<core::ImageRef> {
                  if (!store.files_root) return std::unexpected(CoreError::rule("attachments_unavailable"));
                  const auto file = TRY(store::import_photo_file(*store.files_root, *chosen));
                  return core::ImageRef{file.sha256, file.media_type};
                }),
                json_text<core::ImageRef>);
}

constexpr CommandRow kRows[] = {
    {"list_case_documents", Runs::here, list_case_documents},
    {"generate_case_document", Runs::here, generate_case_document},
    {"issued_document_pdf", Runs::here, issued_document_pdf},
    {"open_case_document", Runs::here, open_case_document},
    {"set_case_document_archived", Runs::here, set_case_document_archived},
    {"get_document_settings", Runs::here, get_document_settings},
    {"update_document_settings", Runs::here, update_document_settings},
    {"stored_image", Runs::here, stored_image},
    {"upload_case_document", Runs::pool, upload_case_document},
    {"save_case_document", Runs::pool, save_case_document},
    {"choose_logo", Runs::pool, choose_logo},
};

}  // namespace

CommandRows case_document_rows() { return kRows; }

}  // namespace korvanta::desktop
