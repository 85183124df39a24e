/*
 * Computes a reminder letter from an invoice, its payments and the reminders before it, and
 * records it once the letter is rendered. Preparing first looks for a reminder already issued
 * under the operation id, and only without one computes the letter's data. Issuing computes the
 * same data again in its own transaction and goes on only if both agree, then stores the case
 * document and after it the reminder that refers to it. The level due next is derived from the
 * stored reminders each time and kept nowhere, so the overview and the computation share one
 * helper for it.
 */
#include "core/payments/reminders.hpp"

#include <algorithm>
#include <ranges>
#include <utility>

#include <fmt/format.h>

#include "core/case_documents.hpp"
#include "core/invoice/money_text.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/text_rules.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/rows/payment_reminder_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::payments {

namespace {

constexpr std::size_t kTextLimit = 8000;

// The position of the level due next: one above the highest sent, the first before any.
std::size_t next_level_after(const std::vector<store::PaymentReminder>& reminders) {
  const auto highest = highest_reminder_level(
      reminders | std::views::transform([](const store::PaymentReminder& reminder) { return reminder.data.level; }));
  // Relies on the level values counting up from 0 in the order of dunning. With levels 0 and 1
  // sent the result is 2; with level 2 sent it is 3, equal to kReminderLevelCount, which callers
  // read as no level left.
  return highest ? static_cast<std::size_t>(*highest) + 1 : 0;
}

// Goes through the text once and does not search what it has inserted, so a replacement containing
// its own placeholder cannot loop. The placeholder must not be empty: the search would then stay
// at the same position forever.
std::string replace_all(std::string text, std::string_view placeholder, std::string_view replacement) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
    out.append(text, from, at - from);
    out += replacement;
    from = at + placeholder.size();
  }
  out.append(text, from);
  return out;
}

// The order must match kReminderPlaceholders entry by entry, since the two are paired by position
// alone. `fees` is the sum over all levels, not the fee of this letter in `data.fee`. A missing
// due date, bank account, BIC or bank name becomes an empty string, so its placeholder vanishes
// from the letter.
std::array<std::string, 13> replacements(const store::ReminderData& data, Money fees, const store::IssuerProfile& issuer) {
  using invoice::format_money_de;
  const auto& bank = issuer.bank;
  return {data.recipient_name,
          data.invoice_number,
          fmt_date_de(data.invoice_date),
          data.invoice_due_date ? fmt_date_de(*data.invoice_due_date) : std::string(),
          format_money_de(data.outstanding),
          format_money_de(fees),
          format_money_de(data.total),
          fmt_date_de(data.deadline),
          bank ? bank->account_holder : std::string(),
          bank ? bank->iban : std::string(),
          bank ? bank->bic.value_or("") : std::string(),
          bank ? bank->bank_name.value_or("") : std::string(),
          issuer.name};
}

// Both the lookup of an earlier issue and the issue itself use this value; if they built it
// differently, a retry would no longer match its own first run.
Json reminder_request_value(const ReminderRequest& request) { return Json(OrderedJson(request)); }

// Logs the fee of this letter alone, while the total also contains the fees of earlier letters.
Result<ChangeRecord> issued_reminder_change(const store::PaymentReminder& reminder) {
  Json details = {{"fee", reminder.data.fee},
                  {"invoice", reminder.data.invoice_number},
                  {"level", reminder_level_key(reminder.data.level)},
                  {"total", reminder.data.total}};
  return record_entity_change(EntityType::payment_reminder, reminder, ChangeAction::issued, std::move(details));
}

}  // namespace

std::string reminder_document_title(const store::ReminderData& data) {
  return fmt::format("{} {}", reminder_level_title(data.level), data.invoice_number);
}

// For the first dunning level and the number "RE/17", the name starts with "1-Mahnung RE-17".
// "Zahlungserinnerung" has no ". " and stays as it is.
std::string reminder_file_name(const store::ReminderData& data) {
  std::string number = data.invoice_number;
  std::ranges::replace(number, '/', '-');
  std::ranges::replace(number, '\\', '-');
  return fmt::format("{} {} {}.pdf", replace_all(std::string(reminder_level_title(data.level)), ". ", "-"), number,
                     fmt_date(data.reminder_date));
}

Result<std::optional<store::PaymentReminder>> find_issued_reminder(store::Transaction& tx,
                                                                   const store::OperationContext& context,
                                                                   const Identifier& operation_id,
                                                                   const ReminderRequest& request) {
  return find_replayed_result<store::PaymentReminder>(tx, context, operation_id, kIssueReminderAction,
                                                      reminder_request_value(request));
}

store::PaymentReminder new_payment_reminder_record(const store::OperationContext& context, const Identifier& invoice_id,
                                                   const std::optional<Identifier>& job_id,
                                                   const Identifier& case_document_id, store::ReminderData data) {
  return store::PaymentReminder{.id = new_id(),
                                .organization_id = context.organization_id,
                                .invoice_id = invoice_id,
                                .job_id = job_id,
                                .case_document_id = case_document_id,
                                .data = std::move(data),
                                .meta = new_record_meta(context.at, context.actor_id)};
}

Result<store::PaymentReminder> payment_reminder_issue(store::Transaction& tx, const store::OperationContext& context,
                                                      const Identifier& operation_id, const ReminderRequest& request,
                                                      const store::ReminderData& printed, const store::DocumentFile& file) {
  return run_action(
      tx, context, operation_id, kIssueReminderAction, reminder_request_value(request),
      [&](ActionScope& scope) -> Result<store::PaymentReminder> {
        // Payments or reminders may have been added since the letter was printed, so its data is
        // computed afresh within the writing transaction.
        store::ReminderData data = TRY(compute_reminder(scope.tx(), scope.context(), request));
        // Compares the data as a whole: a payment booked in between changes the paid and open
        // amounts, and the printed letter would then state a wrong sum.
        if (data != printed) return std::unexpected(CoreError::rule("reminder_stale"));
        // The computed data lacks the invoice's job and id, which the case document and the
        // reminder need, so the invoice is read once more.
        const store::IssuedDocument invoice = TRY(check_reminder_invoice(scope.tx(), scope.context(), request.invoice_id));
        const NewCaseDocument letter{
            .job_id = invoice.job_id,
            .issued_document_id = invoice.id,
            .kind = store::CaseDocumentKind::reminder,
            .title = reminder_document_title(data),
            .file_name = reminder_file_name(data),
            .file = file,
            .source = {{"invoice_id", uuid_string(invoice.id)}, {"level", reminder_level_key(data.level)}}};
        const store::CaseDocument document = TRY(validate_case_document(scope.context(), letter));
        // The document goes in first because the reminder carries its id.
        TRY(store::insert_row(scope.tx(), document));
        TRY(scope.record(case_document_change_details(document, ChangeAction::added)));
        // `data` is moved from here on; the title, file name and level above had to be taken
        // before.
        store::PaymentReminder reminder =
            new_payment_reminder_record(scope.context(), invoice.id, invoice.job_id, document.id, std::move(data));
        TRY(store::insert_payment_reminder_row(scope.tx(), reminder));
        TRY(scope.record(issued_reminder_change(reminder)));
        return reminder;
      });
}

Result<Prepared<store::PaymentReminder, ReminderLetter>> prepare_reminder_letter(store::Store& store,
                                                                                 const store::OperationContext& context,
                                                                                 const Identifier& operation_id,
                                                                                 const ReminderRequest& request) {
  const auto issued = TRY(store::read_transaction(
      store, [&](store::Transaction& tx) { return find_issued_reminder(tx, context, operation_id, request); }));
  // A result holding the reminder instead of a letter means there is nothing left to render or
  // record.
  if (issued) return Prepared<store::PaymentReminder, ReminderLetter>(std::move(*issued));
  auto read = store::read_transaction(store, [&](store::Transaction& tx) -> Result<ReminderLetter> {
    ReminderLetter letter;
    letter.printed = TRY(compute_reminder(tx, context, request));
    // Needs no further check of its kind or cancellation, as compute_reminder has just done both
    // in this transaction.
    letter.invoice = TRY(load_or_not_found<store::IssuedDocument>(tx, context, request.invoice_id));
    return letter;
  });
  ReminderLetter letter = TRY(std::move(read));
  // The logo is not part of `printed`, so a logo changed later does not make the letter stale.
  letter.logo = TRY(load_configured_logo(store, context.organization_id));
  return Prepared<store::PaymentReminder, ReminderLetter>(std::move(letter));
}

// Returns all the request's errors together; an empty list means valid. A text of blanks alone
// counts as missing, and if it is over the limit it is reported as too long as well.
FieldErrors validate_reminder_request(const ReminderRequest& request) {
  FieldErrors errors;
  if (trim_unicode(request.text).empty()) push_field_error(errors, "text", "required");
  // The text as sent counts: blanks around it that trimming removes still make it too long.
  check_text_length(errors, "text", request.text, kTextLimit);
  if (request.fee < 0) push_field_error(errors, "fee", "must_not_be_negative");
  // The deadline must be at least one day after the reminder date; the same day is refused.
  if (request.deadline <= request.reminder_date) push_field_error(errors, "deadline", "invalid");
  return errors;
}

// Says nothing about whether money is still open; compute_reminder decides that afterwards from
// the same balance inputs.
Result<store::IssuedDocument> check_reminder_invoice(store::Transaction& tx, const store::OperationContext& context,
                                                      const Identifier& invoice_id) {
  store::IssuedDocument document = TRY(load_or_not_found<store::IssuedDocument>(tx, context, invoice_id));
  if (document.kind != store::DocumentKind::invoice) return std::unexpected(CoreError::rule("reminder_needs_invoice"));
  if (TRY(store::find_balance_inputs(tx, context.organization_id, invoice_id)).cancelled) {
    return std::unexpected(CoreError::rule("invoice_cancelled"));
  }
  return document;
}

Result<std::size_t> next_reminder_level(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& invoice_id) {
  const auto next = TRY(invoice_reminder_overview(tx, context, invoice_id)).next_level;
  // Turns the overview's empty next level back into the number 3, so callers can compare
  // positions.
  return next ? static_cast<std::size_t>(*next) : kReminderLevelCount;
}

// The order of the placeholders shows in the result: a customer name containing "{{iban}}" ends up
// with the IBAN in it, as that step comes later, while a company name containing "{{kunde}}" keeps
// it unfilled.
std::string fill_reminder_text(std::string_view text, const std::array<std::string, 13>& values) {
  std::string filled(text);
  for (std::size_t i = 0; i < kReminderPlaceholders.size(); ++i) {
    filled = replace_all(std::move(filled), kReminderPlaceholders[i].first, values[i]);
  }
  return filled;
}

Result<store::ReminderData> compute_reminder(store::Transaction& tx, const store::OperationContext& context,
                                             const ReminderRequest& request) {
  TRY(into_validation_result(validate_reminder_request(request)));
  const store::IssuedDocument document = TRY(check_reminder_invoice(tx, context, request.invoice_id));
  const store::DocumentSnapshot& snapshot = document.snapshot;

  store::ReminderData data;
  data.invoice_gross = snapshot.totals.gross;
  data.paid = TRY(store::find_balance_inputs(tx, context.organization_id, document.id)).paid;
  data.outstanding = TRY(subtract_amounts(data.invoice_gross, data.paid));
  // An overpaid invoice gives a negative amount and counts as settled too. With a gross of 11900
  // and 1900 paid, 10000 stays open and the computation goes on.
  if (data.outstanding <= 0) return std::unexpected(CoreError::rule("invoice_settled"));

  const auto reminders = TRY(store::list_payment_reminders(tx, context.organization_id, document.id));
  const std::size_t next = next_level_after(reminders);
  // Has to precede the order check: a `next` of 3 equals no level, so that check would otherwise
  // report the wrong order instead of the end of the levels.
  if (next >= kReminderLevelCount) return std::unexpected(CoreError::rule("reminder_levels_exhausted"));
  if (next != static_cast<std::size_t>(request.level)) return std::unexpected(CoreError::rule("reminder_level_order"));

  // An invoice due on the 10th can be dunned from the 11th. The request's own reminder date is
  // compared, not the current day.
  if (request.reminder_date <= snapshot.due_date.value_or(snapshot.issue_date)) {
    return std::unexpected(CoreError::rule("invoice_not_overdue"));
  }

  // Earlier fees are carried forward, each letter asking for them again. With 10000 open, fees of
  // 0 and 500 before and 1000 now, previous_fees is 500, the fees are 1500 and the total is 11500.
  for (const auto& reminder : reminders) data.previous_fees = TRY(add_amounts(data.previous_fees, reminder.data.fee));
  const Money fees = TRY(add_amounts(data.previous_fees, request.fee));
  data.total = TRY(add_amounts(data.outstanding, fees));

  data.level = request.level;
  data.reminder_date = request.reminder_date;
  data.deadline = request.deadline;
  data.invoice_number = snapshot.document_number;
  data.invoice_date = snapshot.issue_date;
  data.invoice_due_date = snapshot.due_date;
  data.recipient_name = snapshot.recipient.name;
  data.fee = request.fee;
  // Must stay last, as the replacements are read from the fields set above. Trimming comes before
  // filling, so it affects only the text as sent, and the length limit was checked on that text,
  // not on the filled one.
  data.text = fill_reminder_text(trim_unicode(request.text), replacements(data, fees, snapshot.issuer));
  return data;
}

Result<ReminderOverview> invoice_reminder_overview(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& invoice_id) {
  ReminderOverview overview;
  overview.reminders = TRY(store::list_payment_reminders(tx, context.organization_id, invoice_id));
  const std::size_t next = next_level_after(overview.reminders);
  // The bound keeps the cast within the existing levels; at 3 the field stays empty.
  if (next < kReminderLevelCount) overview.next_level = static_cast<store::ReminderLevel>(next);
  return overview;
}

std::string reminder_overview_answer(const ReminderOverview& overview) {
  return to_compact_text(OrderedJson(overview));
}

}  // namespace korvanta::core::payments
