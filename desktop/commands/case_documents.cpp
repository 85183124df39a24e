// The case document commands: the documents of a job, generating, opening, archiving and storing
// them, the document settings and the logo.
// Rows whose service is not built yet take their arguments and answer "not_implemented".
#include <array>

#include "desktop/commands/command_row.hpp"

namespace korvanta::desktop {

namespace {

constexpr std::array<std::string_view, 9> case_document_kinds = {
    "estimate", "repair_order", "invoice", "cancellation", "photo_report", "acceptance", "handover", "reminder", "upload"};

JsonResult<std::size_t> read_case_document_kind(JsonReader& in) { return in.read_unit_variant(case_document_kinds); }

Outcome list_case_documents(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  TRY(c.args.flag("includeArchived"));
  return unwired(c);
}

Outcome generate_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("jobId"));
  TRY(c.args.payload("kind", read_case_document_kind));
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
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  TRY(c.args.flag("archived"));
  return unwired(c);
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
