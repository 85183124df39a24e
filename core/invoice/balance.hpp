// The balance of an issued document: its worth, what has been paid, what is still open and the
// payment state. Never stored; every reader computes it from the gross total, the sum of the
// payments (reversals count negative) and whether a cancellation names the document.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "base/enum_table.hpp"
#include "base/error.hpp"
#include "base/json_value.hpp"
#include "base/money.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {
struct BalanceInputs;
}  // namespace korvanta::store

namespace korvanta::core::invoice {

// The order is the order of the key table; do not reorder.
enum class PaymentState : std::uint8_t { open, partially_paid, paid, overpaid, cancelled };
inline constexpr auto kPaymentStateKeys = key_table<PaymentState>("open", "partially_paid", "paid", "overpaid",
                                                                      "cancelled");
inline std::string_view payment_state_key(PaymentState state) {
  return kPaymentStateKeys[static_cast<std::size_t>(state)];
}

struct DocumentBalance {
  Money gross = 0;
  Money paid = 0;
  Money outstanding = 0;  // 0 for a cancelled document; negative when overpaid
  PaymentState state = PaymentState::open;
  friend bool operator==(const DocumentBalance&, const DocumentBalance&) = default;
};

// Cancelled: nothing open, state cancelled. Otherwise outstanding = gross − paid (checked) and
// the state by the first that holds: nothing paid (a payment and its reversal cancel out) open,
// something open partially_paid, nothing open paid, else overpaid.
Result<DocumentBalance> document_balance(Money gross, Money paid, bool cancelled);
// The same over the inputs as the store reads them beside a document.
Result<DocumentBalance> document_balance(Money gross, const store::BalanceInputs& inputs);

// {gross, paid, outstanding, state}: the field list below.
OrderedJson write_document_balance(const DocumentBalance& balance);

}  // namespace korvanta::core::invoice

namespace korvanta::store {

template <>
struct EnumKeys<core::invoice::PaymentState> {
  static constexpr const auto& keys = core::invoice::kPaymentStateKeys;
};

template <>
struct RecordFields<core::invoice::DocumentBalance> {
  using V = core::invoice::DocumentBalance;
  static constexpr std::string_view name = "DocumentBalance";
  static constexpr std::tuple fields{member_field<&V::gross>("gross"), member_field<&V::paid>("paid"),
                                     member_field<&V::outstanding>("outstanding"), member_field<&V::state>("state")};
};

}  // namespace korvanta::store
