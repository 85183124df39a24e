/*
 * Builds a mail proposal by following the links of a case document: to its job and issued
 * document, from one of these to the customer, and from the job to the vehicle. The records found
 * become the placeholder values that fill the template of the document's kind. A linked record
 * that is not found leaves its values empty, while a failed read ends the preparation; only the
 * invoicing configuration has a fallback for that.
 */
#include "core/email/prepared_email.hpp"

#include "core/case_documents.hpp"
#include "core/customer_rules.hpp"
#include "core/email/settings_service.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/invoice/settings_service.hpp"
#include "store/queries/case_document_list.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core {

namespace {

EmailAttachmentOption attachment_option(const store::CaseDocument& document) {
  return {uuid_string(document.id), document.file_name, document.title};
}

// Make, model and registration number as present, one blank between; an empty make still counts,
// the blanks it leaves are collapsed with the rest of the filled text.
std::string vehicle_words(const store::VehicleData& vehicle) {
  std::string words = vehicle.make;
  for (const auto* part : {&vehicle.model, &vehicle.registration_number}) {
    if (*part) words += ' ' + **part;
  }
  return words;
}

// The issuer's name of the invoicing configuration; without a readable one, for whatever reason,
// the organization's name from the workspace.
Result<std::string> company_name(store::Store& store, const store::OperationContext& context) {
  auto config = store::read_transaction(
      store, [&](store::Transaction& tx) { return invoice::find_invoicing_config(tx, context); });
  // The first test is for the read itself, the second for a configuration being there. An issuer
  // name that is present but empty is returned as it is and does not lead to the workspace.
  if (config && *config) return (*config)->value.issuer.name;
  auto workspace = TRY(store::load_workspace(store));
  return workspace ? workspace->organization_name : std::string();
}

}  // namespace

std::string email_document_label(const store::CaseDocument& document, std::string_view number) {
  if (document.kind != store::CaseDocumentKind::reminder) return std::string(case_document_kind_label(document.kind));
  // The loop below needs its test for an empty number: every text ends with the empty one, and
  // cutting nothing would never finish. With the number "R-7" the title "Mahnung R-7" becomes
  // "Mahnung " and, trimmed, "Mahnung".
  std::string_view title = document.title;
  while (!number.empty() && title.ends_with(number)) title.remove_suffix(number.size());
  return std::string(trim_unicode(title));
}

Result<std::optional<PreparedEmail>> prepare_email(store::Store& store, const store::OperationContext& context,
                                                   const Identifier& document_id) {
  const Identifier& organization = context.organization_id;
  auto document = TRY(store::find_record<store::CaseDocument>(store.connection, organization, document_id));
  if (!document) return std::nullopt;

  std::optional<store::Job> job;
  if (document->job_id) job = TRY(store::find_record<store::Job>(store.connection, organization, *document->job_id));
  std::optional<store::IssuedDocument> issued;
  if (document->issued_document_id) {
    issued = TRY(store::find_record<store::IssuedDocument>(store.connection, organization, *document->issued_document_id));
  }
  std::optional<Identifier> customer_id;
  // A job that was found decides alone. The issued document's customer is used only without one,
  // which includes a job_id whose job was not found.
  if (job) {
    customer_id = job->data.customer_id;
  } else if (issued) {
    customer_id = issued->customer_id;
  }
  std::optional<store::Customer> customer;
  if (customer_id) customer = TRY(store::find_record<store::Customer>(store.connection, organization, *customer_id));
  // An issued document may name a vehicle too, but only the job's vehicle is the case's.
  std::optional<store::Vehicle> vehicle;
  if (job && job->data.vehicle_id) {
    vehicle = TRY(store::find_record<store::Vehicle>(store.connection, organization, *job->data.vehicle_id));
  }

  // The issued document's number goes first. Without an issued document {nummer} and {auftrag}
  // both become the job number, and without a job too they are empty.
  const std::string number = issued ? issued->document_number : job ? job->job_number : std::string();
  const std::string company = TRY(company_name(store, context));
  // The position alone ties a value to its placeholder in kEmailPlaceholders. All are strings, so
  // two swapped entries would still compile, and one left out at the end would silently be an
  // empty text.
  const EmailPlaceholderValues values{
      customer ? customer_display_name(customer->data) : std::string(),
      email_document_label(*document, number),
      number,
      job ? job->job_number : std::string(),
      vehicle ? vehicle_words(vehicle->data) : std::string(),
      company,
  };

  const auto templates = TRY(store::read_transaction(
      store, [&](store::Transaction& tx) { return load_email_templates(tx, organization); }));
  const store::EmailTemplate chosen = effective_email_template(templates.value, document->kind);

  PreparedEmail prepared;
  // Asks for the document's job_id and not for the loaded job, so the id and the other documents
  // are given even when the job record was not found.
  if (document->job_id) {
    prepared.job_id = uuid_string(*document->job_id);
    const auto listed = TRY(store::store_list_case_documents(store.connection, organization, *document->job_id, false));
    for (const auto& other : listed) {
      // The document itself is left out here because it is already the proposal's attachment.
      if (other.id != document->id) prepared.other_documents.push_back(attachment_option(other));
    }
  }
  if (customer && customer->data.email) prepared.to.push_back(*customer->data.email);
  prepared.subject = fill_email_placeholders(chosen.subject, values);
  prepared.body = fill_email_placeholders(chosen.body, values);
  prepared.attachment = attachment_option(*document);
  return prepared;
}

std::string prepared_email_text(const PreparedEmail& prepared) { return to_compact_text(OrderedJson(prepared)); }

}  // namespace korvanta::core
