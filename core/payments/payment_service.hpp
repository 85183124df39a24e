// Recording and reversing payments. Both actions run under the operation frame in the caller's
// write transaction and answer the new payment row; a payment is never changed or deleted.
//
//   action            checks, in the order that decides which failure is reported
//   payment.record    document (NotFound "issued_document") -> "payments_only_on_invoices" ->
//                     "document_cancelled" -> the input's four field checks ->
//                     "amount_out_of_range" when the document's payments (reversed ones
//                     included) would sum past the signed 64-bit range
//   payment.reverse   payment (NotFound "payment") -> "cannot_reverse_a_reversal" ->
//                     "payment_already_reversed" -> the four field checks on the reversal ->
//                     reason "required" (only when nothing else failed)
//
// The amount is never compared with what is open: an overpaid invoice is a state of its own. A
// reversal looks neither at the document's kind nor at a cancellation; it copies the reversed
// payment's method and reference and takes the trimmed reason as its note. After the row and its
// change, the job of the document follows its new balance.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json_value.hpp"
#include "base/money.hpp"
#include "core/services/change_record.hpp"
#include "store/records/payment.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::payments {

inline constexpr std::string_view kRecordPaymentAction = "payment.record";
inline constexpr std::string_view kReversePaymentAction = "payment.reverse";

// The argument of `record_payment`, as sent: nothing trimmed or checked beyond the JSON types.
struct PaymentInput {
  Identifier document_id{};
  Money amount = 0;
  store::PaymentMethod method = store::PaymentMethod::cash;
  Date received_on{};
  std::optional<std::string> reference{};
  std::optional<std::string> note{};
  friend bool operator==(const PaymentInput&, const PaymentInput&) = default;
};

}  // namespace korvanta::core::payments

// `Json(input)`, the six keys sorted, texts untrimmed, an absent text null, is the canonical
// request member.
namespace korvanta::store {
template <>
struct RecordFields<core::payments::PaymentInput> {
  using T = core::payments::PaymentInput;
  static constexpr std::string_view name = "PaymentInput";
  static constexpr std::tuple fields{
      member_field<&T::document_id>("document_id"), member_field<&T::amount>("amount"),
      member_field<&T::method>("method"),           member_field<&T::received_on>("received_on"),
      member_field<&T::reference>("reference"),     member_field<&T::note>("note"),
  };
};
}  // namespace korvanta::store

namespace korvanta::core::payments {

// All four checks, errors in the order amount, received_on, reference, note; without one, the new
// payment (a fresh id, the context's who and when, the texts trimmed, blanks absent).
Result<store::Payment> validate_payment_input(const store::OperationContext& context, PaymentInput input);

// Entity "payment", version 1, details {"amount", "document_id"}.
Result<ChangeRecord> payment_change(const store::Payment& payment, ChangeAction action);

Result<store::Payment> payment_record(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, PaymentInput input);

Result<store::Payment> payment_reverse(store::Transaction& tx, const store::OperationContext& context,
                                       const Identifier& operation_id, const Identifier& payment_id, Date reversed_on,
                                       std::string reason);

}  // namespace korvanta::core::payments
