// Computing, issuing and listing payment reminders. An overdue invoice is dunned in three levels,
// one after the other; each letter's data is computed from the frozen invoice, its payments and the
// reminders before it, and the request's own text, fee and deadline. Nothing here reads a clock or
// a setting.
//
// `compute_reminder`, in the order that decides which failure is reported:
//   1. the request: text "required", text "too_long" (counted before trimming), fee
//      "must_not_be_negative", deadline "invalid" (not after the reminder date)
//   2. the invoice: NotFound "issued_document", "reminder_needs_invoice", "invoice_cancelled"
//   3. "invoice_settled" when nothing is open
//   4. "reminder_levels_exhausted" after the second letter, "reminder_level_order" for any level
//      but the next
//   5. "invoice_not_overdue" on or before the due date (the issue date without one)
//   6. fees and total, checked additions ("amount_out_of_range")
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/document_settings.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/services/file_step.hpp"
#include "store/records/case_document.hpp"
#include "store/records/field_table.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::payments {

inline constexpr std::size_t kReminderLevelCount = 3;

FieldErrors validate_reminder_request(const ReminderRequest& request);
// The invoice, when it may be dunned at all.
Result<store::IssuedDocument> check_reminder_invoice(store::Transaction& tx, const store::OperationContext& context,
                                                      const Identifier& invoice_id);
// 0 to 2: the level due next; 3 once the second letter was sent.
Result<std::size_t> next_reminder_level(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& invoice_id);
// Each placeholder in turn, every occurrence from the left: a replacement holding a later
// placeholder is filled by that later step.
std::string fill_reminder_text(std::string_view text, const std::array<std::string, 13>& replacements);

Result<store::ReminderData> compute_reminder(store::Transaction& tx, const store::OperationContext& context,
                                             const ReminderRequest& request);

inline constexpr std::string_view kIssueReminderAction = "payment_reminder.issue";

// The letter's case document: "{level title} {invoice number}", and the file name
// "{title, '. ' as '-'} {number} {YYYY-MM-DD}.pdf" in which a "/" or "\" of the number is a "-",
// since a file name keeps only what follows the last of them.
std::string reminder_document_title(const store::ReminderData& data);
std::string reminder_file_name(const store::ReminderData& data);

// The reminder issued under this operation id for this same request, none when the id is unused;
// the id used for anything else is an IdempotencyMismatch. Looked up before the letter is
// computed: once issued, the letter's own level is no longer the next one, and a retry after a
// lost answer must still get it.
Result<std::optional<store::PaymentReminder>> find_issued_reminder(store::Transaction& tx,
                                                                   const store::OperationContext& context,
                                                                   const Identifier& operation_id,
                                                                   const ReminderRequest& request);

store::PaymentReminder new_payment_reminder_record(const store::OperationContext& context, const Identifier& invoice_id,
                                                   const std::optional<Identifier>& job_id,
                                                   const Identifier& case_document_id, store::ReminderData data);

// Issues the letter rendered from `printed` and kept as `file`, under the frame keyed by the request
// alone: the letter is computed again and must equal what was printed ("reminder_stale"); then its
// case document is registered ("added") and the reminder stored ("issued"), in this order.
Result<store::PaymentReminder> payment_reminder_issue(store::Transaction& tx, const store::OperationContext& context,
                                                      const Identifier& operation_id, const ReminderRequest& request,
                                                      const store::ReminderData& printed, const store::DocumentFile& file);

// What the letter is printed from: its data and the invoice, read together, and the logo of now.
struct ReminderLetter {
  store::ReminderData printed;
  store::IssuedDocument invoice;
  std::optional<LogoImage> logo;
};

// Issuing a reminder on the command layer's file-then-write frame (core/services/file_step.hpp):
// prepare_reminder_letter, then the command renders the letter, then payment_reminder_issue records
// it with its kept file; the whole run holds the store, so no other command comes between the
// letter printed and the reminder recorded. A PDF this run added to the file store is taken back
// when the issue is refused, so a refused issue leaves nothing; after a COMMIT of unknown outcome
// it stays, since the reminder may be stored and name it.
//
// The reminder issued under the operation id for this same request answers at once
// (find_issued_reminder); then the letter is computed and its invoice read in one read
// transaction, then the document settings and their logo.
Result<Prepared<store::PaymentReminder, ReminderLetter>> prepare_reminder_letter(store::Store& store,
                                                                                 const store::OperationContext& context,
                                                                                 const Identifier& operation_id,
                                                                                 const ReminderRequest& request);

// An invoice's reminders, oldest first, and the level due next (none once the second letter was
// sent). The id is not checked to name an invoice: an unknown one has no reminders.
struct ReminderOverview {
  std::vector<store::PaymentReminder> reminders;
  std::optional<store::ReminderLevel> next_level;
};
Result<ReminderOverview> invoice_reminder_overview(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& invoice_id);
// {"reminders": [...], "next_level": the level's key or null}: the field list below.
std::string reminder_overview_answer(const ReminderOverview& overview);

}  // namespace korvanta::core::payments

namespace korvanta::store {

template <>
struct RecordFields<core::payments::ReminderOverview> {
  using V = core::payments::ReminderOverview;
  static constexpr std::string_view name = "ReminderOverview";
  static constexpr std::tuple fields{member_field<&V::reminders>("reminders"),
                                     member_field<&V::next_level>("next_level")};
};

}  // namespace korvanta::store
