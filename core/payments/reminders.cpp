#include "core/payments/reminders.hpp"

#include <algorithm>
#include <utility>

#include "core/invoice/money_text.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/text_rules.hpp"
#include "store/rows/payment_rows.hpp"

namespace korvanta::core::payments {

namespace {

constexpr std::size_t kTextLimit = 8000;

std::size_t highest_level_after(const std::vector<PaymentReminder>& reminders) {
  std::size_t next = 0;
  for (const auto& reminder : reminders) next = std::max(next, static_cast<std::size_t>(reminder.data.level) + 1);
  return next;
}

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

std::array<std::string, 13> replacements(const ReminderData& data, Money fees, const invoice::IssuerProfile& issuer) {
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

}  // namespace

FieldErrors validate_reminder_request(const ReminderRequest& request) {
  FieldErrors errors;
  if (trim_unicode(request.text).empty()) push_field_error(errors, "text", "required");
  // The text as sent counts: blanks around it that trimming removes still make it too long.
  check_text_length(errors, "text", request.text, kTextLimit);
  if (request.fee < 0) push_field_error(errors, "fee", "must_not_be_negative");
  if (request.deadline <= request.reminder_date) push_field_error(errors, "deadline", "invalid");
  return errors;
}

Result<invoice::IssuedDocument> check_reminder_invoice(store::Transaction& tx, const store::OperationContext& context,
                                                      const Identifier& invoice_id) {
  invoice::IssuedDocument document = TRY(invoice::load_issued_document(tx, context, invoice_id));
  if (document.kind != invoice::DocumentKind::invoice) return std::unexpected(CoreError::rule("reminder_needs_invoice"));
  if (TRY(invoice::find_cancellation_of(tx, context.organization_id, invoice_id))) {
    return std::unexpected(CoreError::rule("invoice_cancelled"));
  }
  return document;
}

Result<std::size_t> next_reminder_level(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& invoice_id) {
  return TRY(invoice_reminder_overview(tx, context, invoice_id)).next_level;
}

std::string fill_reminder_text(std::string_view text, const std::array<std::string, 13>& values) {
  std::string filled(text);
  for (std::size_t i = 0; i < kReminderPlaceholders.size(); ++i) {
    filled = replace_all(std::move(filled), kReminderPlaceholders[i].first, values[i]);
  }
  return filled;
}

Result<ReminderData> compute_reminder(store::Transaction& tx, const store::OperationContext& context,
                                      const ReminderRequest& request) {
  TRY(into_validation_result(validate_reminder_request(request)));
  const invoice::IssuedDocument document = TRY(check_reminder_invoice(tx, context, request.invoice_id));
  const invoice::DocumentSnapshot& snapshot = document.snapshot;

  ReminderData data;
  data.invoice_gross = snapshot.totals.gross;
  data.paid = TRY(store::sum_payments_of_document(tx, context.organization_id, document.id));
  data.outstanding = TRY(subtract_amounts(data.invoice_gross, data.paid));
  if (data.outstanding <= 0) return std::unexpected(CoreError::rule("invoice_settled"));

  const auto reminders = TRY(list_payment_reminders(tx, context.organization_id, document.id));
  const std::size_t next = highest_level_after(reminders);
  if (next >= kReminderLevelCount) return std::unexpected(CoreError::rule("reminder_levels_exhausted"));
  if (next != static_cast<std::size_t>(request.level)) return std::unexpected(CoreError::rule("reminder_level_order"));

  if (request.reminder_date <= snapshot.due_date.value_or(snapshot.issue_date)) {
    return std::unexpected(CoreError::rule("invoice_not_overdue"));
  }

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
  data.text = fill_reminder_text(trim_unicode(request.text), replacements(data, fees, snapshot.issuer));
  return data;
}

Result<ReminderOverview> invoice_reminder_overview(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& invoice_id) {
  ReminderOverview overview;
  overview.reminders = TRY(list_payment_reminders(tx, context.organization_id, invoice_id));
  overview.next_level = highest_level_after(overview.reminders);
  return overview;
}

std::string reminder_overview_answer(const ReminderOverview& overview) {
  OrderedJson reminders = OrderedJson::array();
  for (const auto& reminder : overview.reminders) reminders.push_back(OrderedJson(reminder));
  OrderedJson json = OrderedJson::object();
  json["reminders"] = std::move(reminders);
  if (overview.next_level < kReminderLevelCount) {
    json["next_level"] = static_cast<ReminderLevel>(overview.next_level);
  } else {
    json["next_level"] = nullptr;
  }
  return to_compact_text(json);
}

}  // namespace korvanta::core::payments
