// The invoicing commands: the invoicing configuration, drafts, issued documents and line templates.
#include <string>
#include <utility>
#include <vector>

#include "core/answer_shapes.hpp"
#include "core/invoice/document_view.hpp"
#include "core/invoice/draft_service.hpp"
#include "core/invoice/draft_view.hpp"
#include "core/invoice/issue_service.hpp"
#include "core/invoice/settings_service.hpp"
#include "core/services/versioned_value_json.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

namespace invoice = core::invoice;

// Connects invoicing calls to the core invoice functions: a command takes the state and its
// arguments from the Call, parses any identifiers, runs a lambda through run_read_body or
// run_write_body and turns the result into an answer. TRY leaves the command at the first failure,
// so no body starts with a bad argument. Writes carry an operation id, and changes to an existing
// draft carry its version too. issue_invoice leads from a draft to an issued document, and
// copy_document_to_draft leads from a document back to a draft. kRows lists the commands with
// their arguments and answer types.
std::string draft_item_text(const invoice::DraftListItem& item) {
  return to_compact_text(invoice::write_draft_list_item(item));
}

// Entries go through the same writer as draft_item_text, so list_drafts and get_draft give a draft
// the same shape.
std::string draft_list_text(const std::vector<invoice::DraftListItem>& items) {
  // Starting from an explicit array makes a list without drafts come out as [] and not as null.
  OrderedJson list = OrderedJson::array();
  for (const auto& item : items) list.push_back(invoice::write_draft_list_item(item));
  return to_compact_text(list);
}

std::string preview_text(const invoice::DraftPreview& preview) {
  return to_compact_text(OrderedJson(preview));
}

// Null until the first save.
Outcome get_invoicing_config(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Transaction& tx, const store::OperationContext& context) {
                                return invoice::find_invoicing_config(tx, context);
                              }),
                invoice::invoicing_config_answer);
}

// Answers with a version number, not with the configuration. expectedVersion may be missing,
// unlike the version of a draft: before the first save get_invoicing_config answers null, and a
// client has no version to name.
Outcome update_invoicing_config(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto config = TRY(c.args.payload("config", read_json<store::InvoicingConfig>));
  // Parsed only after every argument is read, so a call with both a malformed config and a bad
  // opId fails on the config.
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 // Moves config out of the captured variable, so the lambda is
                                 // good for one run; a second would pass on a moved-from value.
                                 // The other writes that move their data follow the same rule.
                                 return invoice::invoicing_config_update(tx, context, op, expected_version,
                                                                         std::move(config));
                               }),
                setting_version_text);
}

// Open drafts only, the most recently updated first.
Outcome list_drafts(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Store& store, const store::OperationContext& context) {
                                return invoice::list_open_draft_items(store.connection, context.organization_id);
                              }),
                draft_list_text);
}

// Shows an issued draft too.
Outcome get_draft(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier draft = TRY(parse_id(id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                // A lookup without a match comes back empty, not as a failure.
                                // found_or_not_found turns that into an error naming the draft
                                // entity, so draft_item_text is given an item that exists.
                                return found_or_not_found(
                                    invoice::find_draft_item(store.connection, context.organization_id, draft),
                                    invoice::kInvoiceDraftEntity);
                              }),
                draft_item_text);
}

// Takes no id or version, as there is no draft yet to refer to. The answer is the draft record
// itself, not the list item that get_draft gives.
Outcome create_draft(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", store::read_record_data<store::InvoiceDraft>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return invoice::invoice_draft_create(tx, context, op, std::move(data));
                               }),
                store::record_text<store::InvoiceDraft>);
}

Outcome update_draft(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto data = TRY(c.args.payload("data", store::read_record_data<store::InvoiceDraft>));
  // opId is parsed before id, so when both are malformed the error is about opId. The other writes
  // with two identifiers keep this order.
  const Identifier op = TRY(parse_id(op_id));
  const Identifier draft = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return invoice::invoice_draft_update(tx, context, op, draft, version, std::move(data));
                               }),
                store::record_text<store::InvoiceDraft>);
}

Outcome discard_draft(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier draft = TRY(parse_id(id));
  // The body has no value to give back, so answer gets no text writer and the row says
  // answers_null. The two must change together if a discard is ever to return something.
  return answer(run_write_body(*state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return invoice::invoice_draft_discard(tx, context, op, draft, version);
  }));
}

// The lines are priced as they were read: nothing is validated, normalised or written.
Outcome preview_draft(Call& c) {
  AppState* state = TRY(c.state());
  // The lines come from the call itself, so a draft can be previewed before it is saved. With
  // nothing written, there is no opId to read.
  auto lines = TRY(c.args.payload("lines", read_json<std::vector<store::DraftLine>>));
  return answer(run_read_body(*state,
                              [&](store::Transaction& tx, const store::OperationContext& context) {
                                // The invoice:: qualifier matters: a bare preview_draft would name
                                // the command function around this lambda.
                                return invoice::preview_draft(tx, context, lines);
                              }),
                preview_text);
}

// Two kinds of record meet here: draftId and version refer to the draft that goes in, while the
// answer is an IssuedDocument record. issueDate is read as a date together with the other
// arguments, so a malformed one ends the call before either identifier is parsed.
Outcome issue_invoice(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto draft_id = TRY(c.args.text("draftId"));
  auto version = TRY(c.args.version("version"));
  auto issue_date = TRY(c.args.date("issueDate"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier draft = TRY(parse_id(draft_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return invoice::invoice_issue(tx, context, op, draft, version, issue_date);
                               }),
                store::record_text<store::IssuedDocument>);
}

// Issued from `from` to `to`, both included, the latest first.
Outcome list_documents(Call& c) {
  AppState* state = TRY(c.state());
  auto from = TRY(c.args.date("from"));
  auto to = TRY(c.args.date("to"));
  // document_list_answer builds the list's answer itself with the help of c.pieces(), so
  // answer_text is used and no text writer follows. This goes with Runs::pieces in the command's
  // row.
  return answer_text(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return invoice::document_list_answer(store.connection, context.organization_id, from, to, c.pieces());
  }));
}

Outcome get_document(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier document = TRY(parse_id(id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return found_or_not_found(
                                    invoice::get_document(store.connection, context.organization_id, document),
                                    "issued_document");
                              }),
                invoice::document_detail_text);
}

// id names an issued document, not a draft, and no version is asked for. The issue date comes in
// with the call instead of being taken from the document, and the answer is an IssuedDocument
// record.
Outcome cancel_invoice(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto issue_date = TRY(c.args.date("issueDate"));
  auto reason = TRY(c.args.text("reason"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier document = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return invoice::invoice_cancel(tx, context, op, document, issue_date, std::move(reason));
                               }),
                store::record_text<store::IssuedDocument>);
}

// The id of an issued document goes in and an InvoiceDraft record comes out, so a client must not
// treat the answer as the document it named.
Outcome copy_document_to_draft(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier document = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return invoice::invoice_copy_to_draft(tx, context, op, document);
                               }),
                store::record_text<store::InvoiceDraft>);
}

Outcome get_line_templates(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Transaction& tx, const store::OperationContext& context) {
                                // Passes on just the organization id, where find_invoicing_config
                                // gets the whole context.
                                return invoice::load_line_templates(tx, context.organization_id);
                              }),
                invoice::line_templates_answer);
}

// Works like update_invoicing_config: the version is optional, the templates are moved into the
// one run of the body, and the answer is a version number, so a client that wants the stored
// templates has to call get_line_templates.
Outcome update_line_templates(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto templates = TRY(c.args.payload("templates", read_json<store::LineTemplates>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return invoice::line_templates_update(tx, context, op, expected_version,
                                                                       std::move(templates));
                               }),
                setting_version_text);
}

// Each row has to agree with its function: the argument names and kinds with what the function
// reads, the answer type with what its text writer produces. For example, get_draft reads the text
// "id", its row lists text("id"), and draft_item_text writes the declared DraftListItem. An empty
// {} stands for a command without arguments. list_documents is the one row here with Runs::pieces,
// in step with its use of c.pieces().
constexpr CommandRow kRows[] = {
    {"get_invoicing_config", Runs::here, get_invoicing_config, {}, answers<invoice::InvoicingConfigAnswer>},
    {"update_invoicing_config", Runs::here, update_invoicing_config,
     {text("opId"), optional_version("expectedVersion"), payload<store::InvoicingConfig>("config")},
     answers<std::uint64_t>},
    {"list_drafts", Runs::here, list_drafts, {}, answers<std::vector<invoice::DraftListItem>>},
    {"get_draft", Runs::here, get_draft, {text("id")}, answers<invoice::DraftListItem>},
    {"create_draft", Runs::here, create_draft, {text("opId"), record_data<store::InvoiceDraft>("data")},
     answers<store::InvoiceDraft>},
    {"update_draft", Runs::here, update_draft,
     {text("opId"), text("id"), version("version"), record_data<store::InvoiceDraft>("data")}, answers<store::InvoiceDraft>},
    {"discard_draft", Runs::here, discard_draft, {text("opId"), text("id"), version("version")}, answers_null},
    {"preview_draft", Runs::here, preview_draft, {payload<std::vector<store::DraftLine>>("lines")},
     answers<invoice::DraftPreview>},
    {"issue_invoice", Runs::here, issue_invoice,
     {text("opId"), text("draftId"), version("version"), date("issueDate")}, answers<store::IssuedDocument>},
    {"list_documents", Runs::pieces, list_documents, {date("from"), date("to")},
     answers<std::vector<invoice::DocumentListItem>>},
    {"get_document", Runs::here, get_document, {text("id")}, answers<invoice::DocumentDetail>},
    {"cancel_invoice", Runs::here, cancel_invoice, {text("opId"), text("id"), date("issueDate"), text("reason")},
     answers<store::IssuedDocument>},
    {"copy_document_to_draft", Runs::here, copy_document_to_draft, {text("opId"), text("id")},
     answers<store::InvoiceDraft>},
    {"get_line_templates", Runs::here, get_line_templates, {}, answers<invoice::LineTemplatesAnswer>},
    {"update_line_templates", Runs::here, update_line_templates,
     {text("opId"), optional_version("expectedVersion"), payload<store::LineTemplates>("templates")},
     answers<std::uint64_t>},
};

}  // namespace

// kRows has static storage, so it outlives this call. The command functions sit in an unnamed
// namespace and are reached from other files through these rows, so a new command needs a row as
// well as a function.
CommandRows invoicing_rows() { return kRows; }

}  // namespace korvanta::desktop
