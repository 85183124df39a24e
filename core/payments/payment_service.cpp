/*
 * Books payments and their reversals as new rows, so that a document's balance follows from
 * summing them. Both actions send their input through validate_payment_input, which also builds
 * the row, then insert it, record the change and finally let the document's job catch up. A
 * reversal is built as an ordinary positive payment first and only then turned into a negative one
 * that points at the payment it takes back.
 */
#include "core/payments/payment_service.hpp"

#include <utility>

#include "base/timestamp.hpp"
#include "core/invoice/billing_status.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/text_rules.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::payments {

namespace {

constexpr std::size_t kReferenceLimit = 200;
constexpr std::size_t kNoteLimit = 2000;

// Every balance sums the document's payments row by row, in an order of the database's choosing
// (the reversals first, by the index it sums over), and fails once a running sum leaves the range.
// While what the document received stays within it, so does every running sum, as each reversal
// takes back one payment; a payment past that would leave no balance of the document readable.
Result<void> check_received_sum(ActionScope& scope, const store::Payment& payment) {
  // Read before the new row is inserted, so the payment is not yet part of this sum.
  const Money received = TRY(store::find_received_sum(scope.tx(), scope.context().organization_id, payment.document_id));
  // The sum itself is dropped; only the failure of an addition that leaves the range matters.
  TRY(add_amounts(received, payment.amount));
  return {};
}

}  // namespace

Result<store::Payment> validate_payment_input(const store::OperationContext& context, PaymentInput input) {
  FieldErrors errors;
  // Zero is refused as well. Negative amounts arise only in payment_reverse, after this check has
  // passed.
  if (input.amount <= 0) push_field_error(errors, "amount", "must_be_positive");
  // Tomorrow still passes: a payment booked late in the evening may carry the next day's date.
  if (input.received_on > add_days(timestamp_date(context.at), 1)) push_field_error(errors, "received_on", "in_future");
  std::optional<std::string> reference = trim_optional(std::move(input.reference));
  std::optional<std::string> note = trim_optional(std::move(input.note));
  // Measured after trimming, so surrounding blanks do not count towards the limit.
  check_length(errors, "reference", reference, kReferenceLimit);
  check_length(errors, "note", note, kNoteLimit);
  // The checks above only collect, so a caller with a zero amount and a date too far ahead learns
  // of both at once.
  TRY(into_validation_result(std::move(errors)));
  return store::Payment{.id = new_id(),
                        .organization_id = context.organization_id,
                        .document_id = input.document_id,
                        .amount = input.amount,
                        .method = input.method,
                        .received_on = input.received_on,
                        .reference = std::move(reference),
                        .note = std::move(note),
                        .reverses_payment_id = std::nullopt,
                        .recorded_at = context.at,
                        .recorded_by = context.actor_id,
                        .device_id = context.device_id};
}

// The version is fixed at 1 because a payment row is written once; a reversal is a row with its
// own id and thus starts at 1 too.
Result<ChangeRecord> payment_change(const store::Payment& payment, ChangeAction action) {
  Json details = {{"amount", payment.amount}, {"document_id", uuid_string(payment.document_id)}};
  return entity_change(EntityType::payment, payment.id, 1, action, json_value_of(payment), std::move(details));
}

Result<store::Payment> payment_record(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, PaymentInput input) {
  const Json request = {{"input", Json(input)}};
  return run_action(tx, context, operation_id, kRecordPaymentAction, request,
                    [&](ActionScope& scope) -> Result<store::Payment> {
                      // Loaded in full because its kind is checked here and the job sync at the
                      // end needs it again.
                      const store::IssuedDocument document =
                          TRY(load_or_not_found<store::IssuedDocument>(scope.tx(), scope.context(), input.document_id));
                      if (document.kind != store::DocumentKind::invoice) {
                        return std::unexpected(CoreError::rule("payments_only_on_invoices"));
                      }
                      if (TRY(store::find_balance_inputs(scope.tx(), scope.context().organization_id, document.id))
                              .cancelled) {
                        return std::unexpected(CoreError::rule("document_cancelled"));
                      }
                      store::Payment payment = TRY(validate_payment_input(scope.context(), std::move(input)));
                      // Comes after validation, when the amount is known to be positive, and
                      // before the insert, which would otherwise make the sum count this payment
                      // twice.
                      TRY(check_received_sum(scope, payment));
                      TRY(store::insert_row(scope.tx(), payment));
                      TRY(scope.record(payment_change(payment, ChangeAction::recorded)));
                      // Has to follow the insert, as the job's status depends on a balance that
                      // includes the new row.
                      TRY(invoice::sync_job_of(scope, document));
                      return payment;
                    });
}

Result<store::Payment> payment_reverse(store::Transaction& tx, const store::OperationContext& context,
                                       const Identifier& operation_id, const Identifier& payment_id, Date reversed_on,
                                       std::string reason) {
  const Json request = {{"payment_id", uuid_string(payment_id)},
                        {"reversed_on", fmt_date(reversed_on)},
                        {"reason", reason}};
  return run_action(
      tx, context, operation_id, kReversePaymentAction, request, [&](ActionScope& scope) -> Result<store::Payment> {
        const Identifier& organization = scope.context().organization_id;
        auto found = TRY(store::find_record<store::Payment>(scope.tx(), organization, payment_id));
        if (!found) return std::unexpected(not_found_error("payment", payment_id));
        // Refers into `found`, which therefore has to outlive every use of `reversed` below.
        const store::Payment& reversed = *found;
        // Together with the next check this allows at most one reversal per payment and no chains,
        // so a payment and its reversal add up to exactly zero.
        if (reversed.reverses_payment_id) return std::unexpected(CoreError::rule("cannot_reverse_a_reversal"));
        if (TRY(store::find_reversal_of_payment(scope.tx(), organization, payment_id))) {
          return std::unexpected(CoreError::rule("payment_already_reversed"));
        }
        // The original, positive amount is passed because the validator refuses anything else. The
        // reversal's own date gets the same limit of one day ahead, but is not compared with the
        // date of the original payment.
        store::Payment reversal = TRY(validate_payment_input(
            scope.context(), PaymentInput{reversed.document_id, reversed.amount, reversed.method, reversed_on,
                                          reversed.reference, std::move(reason)}));
        // A reason of blanks only was trimmed to an absent note, so it counts as missing. A reason
        // that is too long has already failed above, under the field name "note".
        if (!reversal.note) return std::unexpected(CoreError::validation({{"reason", "required"}}));
        // A payment of 250 is reversed by a row of -250, which brings its share of the received
        // sum back to 0.
        reversal.amount = TRY(negate_amount(reversed.amount));
        reversal.reverses_payment_id = reversed.id;
        TRY(store::insert_row(scope.tx(), reversal));
        TRY(scope.record(payment_change(reversal, ChangeAction::reversed)));
        // Needed only for the job sync, so it is loaded after the reversal is written; a failure
        // here still fails the whole action.
        const store::IssuedDocument document =
            TRY(load_or_not_found<store::IssuedDocument>(scope.tx(), scope.context(), reversed.document_id));
        TRY(invoice::sync_job_of(scope, document));
        return reversal;
      });
}

}  // namespace korvanta::core::payments
