/*
 * Turns an open draft into a numbered and hashed invoice, turns an invoice into its negated
 * cancellation, and opens a new draft from an invoice's lines. Issuing and cancelling share one
 * path: check the input, fill a DocumentSnapshot, let build_document_snapshot hash its text, set
 * the link fields, insert the row, record the change and sync the job. The snapshot holds copies
 * of customer, vehicle and configuration data, so later edits to those records leave the document
 * as it was. The work runs in the lambda handed to run_action, where TRY leaves at the first
 * error.
 */
#include "core/invoice/issue_service.hpp"

#include <utility>
#include <vector>

#include "base/sha256.hpp"
#include "core/customer_rules.hpp"
#include "core/invoice/billing_status.hpp"
#include "core/invoice/calculation.hpp"
#include "core/invoice/document_number.hpp"
#include "core/invoice/draft_service.hpp"
#include "core/invoice/settings_service.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/text_rules.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/number_sequence.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {

namespace {

// Limit for a cancellation reason, measured after trimming.
constexpr std::size_t kMaxReasonChars = 500;

// Street, postal code and city, each required on an invoice; all missing ones are reported.
Result<store::Recipient> recipient_of(const store::Customer& customer) {
  const store::CustomerData& c = customer.data;
  FieldErrors errors;
  if (!c.street) push_field_error(errors, "recipient.street", "required_for_invoice");
  if (!c.postal_code) push_field_error(errors, "recipient.postal_code", "required_for_invoice");
  if (!c.city) push_field_error(errors, "recipient.city", "required_for_invoice");
  // Returns when any of the three is missing; the dereferences below depend on it.
  TRY(into_validation_result(std::move(errors)));
  // The customer's version is kept with the copied address, which shows the state it was taken
  // from. The VAT id may be none here; invoice_issue demands it only for reverse charge.
  return store::Recipient{
      .customer_id = customer.id,
      .customer_version = customer.meta.version,
      .name = customer_display_name(c),
      .company_name = c.kind == store::CustomerKind::business ? c.company_name : std::nullopt,
      .street = *c.street,
      .postal_code = *c.postal_code,
      .city = *c.city,
      .country_code = c.country_code,
      .vat_id = c.vat_id,
  };
}

// One note per tax group whose code carries one, in group order; repeats are kept.
std::vector<std::string> collect_tax_notes(const store::InvoicingConfig& config, const std::vector<store::TaxGroup>& groups) {
  std::vector<std::string> notes;
  for (const store::TaxGroup& group : groups) {
    const store::TaxCode* code = find_tax_code(config.tax_codes, group.code);
    // A group whose code is not in the configuration, or has no note, adds nothing and is no
    // error.
    if (code && code->invoice_note) notes.push_back(*code->invoice_note);
  }
  return notes;
}

// Copies the values instead of keeping the vehicle's id, so the document still shows the car as it
// was when issued.
store::VehicleSnapshot vehicle_snapshot_of(const store::Vehicle& vehicle) {
  return {.make = vehicle.data.make,
          .model = vehicle.data.model,
          .registration_number = vehicle.data.registration_number,
          .vin = vehicle.data.vin};
}

// The next number of the series for the issue date. A number that already exists (a series
// renamed under the same prefix starts again at 1) is refused as a rule the user can act on,
// rather than left to the table's unique index.
Result<std::string> draw_document_number(store::Transaction& tx, const store::OperationContext& context,
                                         const store::NumberSeries& series, Date issue_date) {
  // The issue date goes into both the sequence key and the formatted text, so the same date must
  // be passed to both.
  const std::uint64_t counter =
      TRY(store::next_sequence_value(tx, context.organization_id, series_sequence_key(series, issue_date)));
  std::string number = format_document_number(series, issue_date, counter);
  // The counter has already moved on at this point. The error has to reach the caller's
  // transaction, whose rollback takes the drawn value back.
  if (TRY(store::document_number_exists(tx, context.organization_id, number))) {
    return std::unexpected(CoreError::rule("document_number_taken"));
  }
  return number;
}

// The job's number and vehicle for the snapshot; the job must be completed.
struct JobFacts {
  std::string job_number;
  // None when the job names no vehicle, which does not stop the invoice.
  std::optional<store::VehicleSnapshot> vehicle;
};

Result<JobFacts> completed_job_facts(store::Transaction& tx, const store::OperationContext& context,
                                     const Identifier& job_id) {
  const store::Job job = TRY(load_or_not_found<store::Job>(tx, context, job_id));
  // A job that is already abgerechnet or bezahlt passes too, so it can be invoiced again, for
  // example after a cancellation.
  if (job.status != store::JobStatus::abgeschlossen && job.status != store::JobStatus::abgerechnet &&
      job.status != store::JobStatus::bezahlt) {
    return std::unexpected(CoreError::rule("job_not_completed"));
  }
  JobFacts facts{.job_number = job.job_number, .vehicle = std::nullopt};
  if (job.data.vehicle_id) {
    // A vehicle id that cannot be loaded fails the whole operation; the document is not issued
    // without its vehicle.
    facts.vehicle = vehicle_snapshot_of(TRY(load_or_not_found<store::Vehicle>(tx, context, *job.data.vehicle_id)));
  }
  return facts;
}

}  // namespace

// Measures against the instant passed in, not the system clock. With an instant on 10 May UTC, the
// dates 9, 10 and 11 May pass and 8 or 12 May are refused, so a local day just ahead of or behind
// UTC is still accepted.
Result<void> check_issue_date(Timestamp at, Date issue_date) {
  const Date today = timestamp_date(at);
  if (issue_date < add_days(today, -1) || issue_date > add_days(today, 1)) {
    return std::unexpected(CoreError::rule("issue_date_not_today"));
  }
  return {};
}

Result<store::IssuedDocument> build_document_snapshot(const store::OperationContext& context, store::DocumentSnapshot snapshot,
                                                      const Identifier& customer_id, std::optional<Identifier> job_id) {
  std::string text;
  // The JSON library reports failures by throwing, for instance on text that is not valid UTF-8.
  // The exception is turned into a Result here, so callers see a serialization error like any
  // other.
  try {
    text = serialize_document_snapshot(snapshot);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(CoreError::serialization(error.what()));
  }
  store::IssuedDocument document;
  document.id = new_id();
  document.organization_id = context.organization_id;
  // Kind and number are read from the snapshot before it is moved into the document below; keep
  // that order.
  document.kind = snapshot.kind;
  document.document_number = snapshot.document_number;
  document.customer_id = customer_id;
  document.job_id = job_id;
  // Hashes the text written at the top of the function. insert_issued_document_row writes the text
  // again and compares, so the snapshot must not change after this point.
  document.snapshot_sha256 = sha256_hex(text);
  document.snapshot = std::move(snapshot);
  document.issued_at = context.at;
  document.issued_by = context.actor_id;
  document.device_id = context.device_id;
  return document;
}

Result<ChangeRecord> issued_document_change(const store::IssuedDocument& document) {
  // Reads corrects_document_id from the document, so a cancellation must have it set before this
  // is called; for an invoice it is written as null.
  Json details = {
      {"kind", std::string(store::document_kind_key(document.kind))},
      {"document_number", document.document_number},
      {"gross", document.snapshot.totals.gross},
      {"corrects", document.corrects_document_id ? Json(uuid_string(*document.corrects_document_id)) : Json(nullptr)},
  };
  // The version is fixed at 1 because the change describes a document that has just been created.
  return entity_change(EntityType::issued_document, document.id, 1, ChangeAction::issued, json_value_of(document),
                       std::move(details));
}

Result<store::IssuedDocument> invoice_issue(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id, const Identifier& draft_id,
                                            std::uint64_t expected_version, Date issue_date) {
  // Holds the arguments that decide the outcome, ids and date as text. An argument added to this
  // function belongs here too.
  const Json request = {{"draft_id", uuid_string(draft_id)},
                        {"expected_version", expected_version},
                        {"issue_date", fmt_date(issue_date)}};
  return run_action(tx, context, operation_id, kIssueInvoiceAction, request,
                    [&](ActionScope& scope) -> Result<store::IssuedDocument> {
    store::InvoiceDraft draft = TRY(check_draft_for_issue(scope.tx(), context, draft_id, expected_version));
    // Loaded once and used for tax codes, rounding, number series, payment terms, issuer and
    // closing text, so they all come from the same version.
    const VersionedValue<store::InvoicingConfig> config = TRY(load_invoicing_config(scope.tx(), context));
    TRY(check_issue_date(context.at, issue_date));
    // Both gaps are collected first, so a draft lacking lines and service date reports the two
    // together. The dereference of service_date further down relies on this return.
    FieldErrors missing;
    if (draft.data.lines.empty()) push_field_error(missing, "lines", "required");
    if (!draft.data.service_date) push_field_error(missing, "service_date", "required");
    TRY(into_validation_result(std::move(missing)));

    DraftPreview calculation =
        TRY(calculate_invoice(draft.data.lines, config.value.tax_codes, config.value.tax_rounding));
    // A gross total of 0 is refused as well as a negative one; one cent is enough to pass.
    if (calculation.totals.gross <= 0) return std::unexpected(CoreError::rule("invoice_total_not_positive"));
    const store::Customer customer = TRY(check_customer_not_archived(scope.tx(), context, draft.data.customer_id));
    store::Recipient recipient = TRY(recipient_of(customer));
    // A single reverse charge group is enough to require the VAT id, even when other groups on the
    // invoice are taxed differently.
    for (const store::TaxGroup& group : calculation.tax_groups) {
      if (group.treatment == store::TaxTreatment::reverse_charge && !recipient.vat_id) {
        return std::unexpected(CoreError::validation({{"recipient.vat_id", "required_for_reverse_charge"}}));
      }
    }
    // Must run before tax_groups is moved into the snapshot below.
    std::vector<std::string> tax_notes = collect_tax_notes(config.value, calculation.tax_groups);
    std::optional<JobFacts> job;
    if (draft.data.job_id) job = TRY(completed_job_facts(scope.tx(), context, *draft.data.job_id));

    store::DocumentSnapshot snapshot;
    snapshot.kind = store::DocumentKind::invoice;
    snapshot.document_number =
        TRY(draw_document_number(scope.tx(), context, config.value.invoice_series, issue_date));
    snapshot.issue_date = issue_date;
    snapshot.service_date = *draft.data.service_date;
    // The draft's own terms win over the configured ones. An issue date of 20 January with 14 days
    // gives 3 February; terms of 0 on the draft count as set and make the invoice due on its issue
    // date.
    snapshot.due_date = add_days(
        issue_date, draft.data.payment_terms_days.value_or(config.value.payment_terms_days));
    snapshot.issuer = config.value.issuer;
    snapshot.recipient = std::move(recipient);
    if (job) {
      snapshot.job_number = job->job_number;
      snapshot.vehicle = job->vehicle;
    }
    snapshot.lines = std::move(calculation.lines);
    snapshot.tax_groups = std::move(calculation.tax_groups);
    snapshot.totals = calculation.totals;
    snapshot.tax_notes = std::move(tax_notes);
    snapshot.customer_notes = draft.data.customer_notes;
    snapshot.closing_text = config.value.invoice_text;
    // Ties the document to the configuration its rates, series and texts were taken from.
    snapshot.config_version = *config.version;

    store::IssuedDocument document =
        TRY(build_document_snapshot(context, std::move(snapshot), draft.data.customer_id, draft.data.job_id));
    // Set after hashing without harm, since the hash covers the snapshot alone, but before the
    // insert, so that the row carries the link.
    document.draft_id = draft.id;
    TRY(insert_issued_document_row(scope.tx(), document));
    TRY(scope.record(issued_document_change(document)));

    // Status and document link are set before next_version, so the draft's new version, its stored
    // row and its change record all show both.
    draft.status = store::DraftStatus::issued;
    draft.issued_document_id = document.id;
    draft = next_version(std::move(draft), context);
    TRY(store::update_row(scope.tx(), draft));
    TRY(scope.record(record_entity_change(EntityType::invoice_draft, draft, ChangeAction::issued, nullptr)));
    TRY(sync_job_of(scope, document));
    return document;
  });
}

// Works from the stored invoice, not from the customer or the draft: neither is loaded here, so an
// archived customer or a changed address does not block a cancellation.
Result<store::IssuedDocument> invoice_cancel(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id, const Identifier& document_id, Date issue_date,
                                             std::string reason) {
  const Json request = {
      {"document_id", uuid_string(document_id)}, {"issue_date", fmt_date(issue_date)}, {"reason", reason}};
  return run_action(tx, context, operation_id, kCancelInvoiceAction, request,
                    [&](ActionScope& scope) -> Result<store::IssuedDocument> {
    const Identifier& organization = context.organization_id;
    const store::IssuedDocument invoice = TRY(load_or_not_found<store::IssuedDocument>(scope.tx(), context, document_id));
    if (invoice.kind != store::DocumentKind::invoice) return std::unexpected(CoreError::rule("only_invoices_can_be_cancelled"));
    const store::BalanceInputs balance = TRY(store::find_balance_inputs(scope.tx(), organization, invoice.id));
    if (balance.cancelled) return std::unexpected(CoreError::rule("document_already_cancelled"));
    // Compares with zero rather than testing for a positive amount, so a negative paid sum blocks
    // the cancellation too.
    if (balance.paid != 0) return std::unexpected(CoreError::rule("invoice_has_payments"));
    // Checks and snapshot use the trimmed text: a reason of blanks alone is reported as required,
    // and surrounding blanks do not count towards the limit.
    const std::string trimmed(trim_unicode(reason));
    FieldErrors errors;
    if (trimmed.empty()) push_field_error(errors, "reason", "required");
    check_text_length(errors, "reason", trimmed, kMaxReasonChars);
    TRY(into_validation_result(std::move(errors)));
    TRY(check_issue_date(context.at, issue_date));
    const store::DocumentSnapshot& original = invoice.snapshot;
    // The window above does not cover this. On 10 May an invoice may be dated 11 May; a
    // cancellation dated 10 May lies within the window, yet would precede the invoice.
    if (issue_date < original.issue_date) return std::unexpected(CoreError::rule("cancellation_before_original"));
    const VersionedValue<store::InvoicingConfig> config = TRY(load_invoicing_config(scope.tx(), context));
    // Negates the stored figures instead of calculating again, so tax codes or rounding changed
    // since then cannot make the two documents differ in amount: a gross of 11900 becomes -11900.
    DraftPreview negated = TRY(negate_calculation(
        DraftPreview{.lines = original.lines, .tax_groups = original.tax_groups, .totals = original.totals}));

    store::DocumentSnapshot snapshot;
    snapshot.kind = store::DocumentKind::cancellation;
    // Drawn from the cancellation series, which is configured separately from the invoice series.
    snapshot.document_number =
        TRY(draw_document_number(scope.tx(), context, config.value.cancellation_series, issue_date));
    snapshot.currency = original.currency;
    snapshot.issue_date = issue_date;
    snapshot.service_date = original.service_date;
    // The issuer is the current one, whereas recipient, job number, vehicle and tax notes repeat
    // what the invoice showed.
    snapshot.issuer = config.value.issuer;
    snapshot.recipient = original.recipient;
    snapshot.job_number = original.job_number;
    snapshot.vehicle = original.vehicle;
    snapshot.lines = std::move(negated.lines);
    snapshot.tax_groups = std::move(negated.tax_groups);
    snapshot.totals = negated.totals;
    snapshot.tax_notes = original.tax_notes;
    snapshot.corrects = store::CorrectedDocument{
        .document_id = invoice.id, .document_number = invoice.document_number, .issue_date = original.issue_date};
    snapshot.cancellation_reason = trimmed;
    snapshot.config_version = *config.version;

    store::IssuedDocument cancellation =
        TRY(build_document_snapshot(context, std::move(snapshot), invoice.customer_id, invoice.job_id));
    // Needed before the insert and before the change is built, as both take the link from the
    // document.
    cancellation.corrects_document_id = invoice.id;
    // The invoice's own row is not updated here. A second attempt is stopped by the cancelled flag
    // that find_balance_inputs returns.
    TRY(insert_issued_document_row(scope.tx(), cancellation));
    TRY(scope.record(issued_document_change(cancellation)));
    TRY(sync_job_of(scope, cancellation));
    return cancellation;
  });
}

// Does not ask whether the invoice was cancelled or paid, so either kind can serve as the source.
// The invoice itself stays untouched.
Result<store::InvoiceDraft> invoice_copy_to_draft(store::Transaction& tx, const store::OperationContext& context,
                                                  const Identifier& operation_id, const Identifier& document_id) {
  const Json request = {{"document_id", uuid_string(document_id)}};
  return run_action(tx, context, operation_id, kCopyToDraftAction, request,
                    [&](ActionScope& scope) -> Result<store::InvoiceDraft> {
    const store::IssuedDocument invoice = TRY(load_or_not_found<store::IssuedDocument>(scope.tx(), context, document_id));
    if (invoice.kind != store::DocumentKind::invoice) return std::unexpected(CoreError::rule("only_invoices_can_be_copied"));
    store::InvoiceDraftData data;
    data.customer_id = invoice.customer_id;
    data.job_id = invoice.job_id;
    data.service_date = invoice.snapshot.service_date;
    // Takes over only what a user enters. Calculated amounts are left behind and arise anew at
    // issue, under the tax codes configured by then.
    for (const store::CalculatedLine& line : invoice.snapshot.lines) {
      data.lines.push_back({.description = line.description,
                            .quantity = line.quantity,
                            .unit = line.unit,
                            .unit_price = line.unit_price,
                            .discount_percent = line.discount_percent,
                            .tax_code = line.tax_code});
    }
    data.customer_notes = invoice.snapshot.customer_notes;
    // Customer and job come from an old document and may have changed since, so they are checked
    // like fresh input, before data is moved into the draft.
    TRY(check_draft_references(scope.tx(), context, data));
    store::InvoiceDraft draft = TRY(new_invoice_draft(context, std::move(data)));
    TRY(store::insert_row(scope.tx(), draft));
    // The source invoice is noted only in the details of this change; the draft data filled above
    // has no link to it.
    TRY(scope.record(record_entity_change(EntityType::invoice_draft, draft, ChangeAction::created,
                                          {{"copied_from", uuid_string(invoice.id)}})));
    return draft;
  });
}

}  // namespace korvanta::core::invoice
