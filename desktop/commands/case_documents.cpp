// The case document commands: the documents of a job, generating, opening, archiving and storing
// them, the document settings and the logo.
// Rows whose service is not built yet take their arguments and answer "not_implemented".
#include "core/case_documents.hpp"
#include "core/document_settings.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/files/document_files.hpp"
#include "store/queries/case_document_list.hpp"

namespace korvanta::desktop {

namespace {

Outcome list_case_documents(Call& c) {
  AppState* state = TRY(c.state());
  auto job_id = TRY(c.args.text("jobId"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return store::store_list_case_documents(store.connection, context.organization_id,
                                                                        job, include_archived);
                              }),
                store::record_list_text<store::CaseDocument>);
}

Outcome generate_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("jobId"));
  TRY(c.args.payload("kind", read_json<store::CaseDocumentKind>));
  TRY(c.args.payload("options", record_form("GenerateOptions")));
  return unwired(c);
}

Outcome issued_document_pdf(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome open_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome set_case_document_archived(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto archived = TRY(c.args.flag("archived"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier document = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::case_document_set_archived(tx, context, op, document, version,
                                                                         archived);
                               }),
                store::record_text<store::CaseDocument>);
}

Result<core::VersionedValue<core::DocumentSettings>> read_document_settings(store::Store& store,
                                                                          const store::OperationContext& context) {
  return store::read_transaction(
      store, [&](store::Transaction& tx) { return core::load_document_settings(tx, context.organization_id); });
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
  auto settings = TRY(c.args.payload("settings", core::read_document_settings));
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

Outcome upload_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  return unwired(c);
}

Outcome save_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome choose_logo(Call& c) {
  TRY(c.state());
  return unwired(c);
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
