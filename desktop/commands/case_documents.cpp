// The case document commands: the documents of a job, generating, opening, archiving and storing
// them, the document settings and the logo.
// Rows whose service is not built yet take their arguments and answer "not_implemented".
#include "core/case_documents.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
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

Outcome get_document_settings(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_document_settings(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("settings", record_form("DocumentSettings")));
  return unwired(c);
}

Outcome stored_image(Call& c) {
  TRY(c.state());
  TRY(c.args.text("sha256"));
  return unwired(c);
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
