// A payment received against an issued invoice, or the reversal of one. Payments are facts: a row
// is written once and never changed; a payment entered in error is cancelled by a reversal, a
// second payment of the negated amount that names the one it reverses.
//
// Written with insert_row (store/rows/record_row.hpp): the schema's checks and triggers refuse a
// zero amount, a reversal that does not negate an open payment of the same invoice, a second
// reversal, and any document that is not an invoice of the payment's organization; each refusal is
// a Storage error. find_record<Payment> is the lookup by id.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/date.hpp"
#include "base/enum_table.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "base/timestamp.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The order is the order of the key table; do not reorder.
enum class PaymentMethod : std::uint8_t { cash, bank_transfer, card_external, other };
inline constexpr auto kPaymentMethodKeys = key_table<PaymentMethod>("cash", "bank_transfer", "card_external", "other");

template <>
struct EnumKeys<PaymentMethod> {
  static constexpr const auto& keys = kPaymentMethodKeys;
};

struct Payment {
  Identifier id{};
  Identifier organization_id{};
  Identifier document_id{};
  Money amount = 0;  // cents; negative exactly for a reversal
  PaymentMethod method = PaymentMethod::cash;
  Date received_on{};
  std::optional<std::string> reference{};
  std::optional<std::string> note{};
  std::optional<Identifier> reverses_payment_id{};
  Timestamp recorded_at{};
  Identifier recorded_by{};
  Identifier device_id{};
  friend bool operator==(const Payment&, const Payment&) = default;
};

// The text: the twelve keys in list order, absent values as null; read in any order or as the array
// of the twelve values.
template <>
struct RecordFields<Payment> {
  static constexpr std::string_view table = "payment";
  static constexpr std::string_view name = "Payment";
  static constexpr bool versioned = false;
  static constexpr std::tuple fields{
      key_field<&Payment::id>("id"),
      key_field<&Payment::organization_id>("organization_id"),
      fixed_field<&Payment::document_id>("document_id"),
      fixed_field<&Payment::amount>("amount"),
      fixed_field<&Payment::method>("method"),
      fixed_field<&Payment::received_on>("received_on"),
      fixed_field<&Payment::reference>("reference"),
      fixed_field<&Payment::note>("note"),
      fixed_field<&Payment::reverses_payment_id>("reverses_payment_id"),
      fixed_field<&Payment::recorded_at>("recorded_at"),
      fixed_field<&Payment::recorded_by>("recorded_by"),
      fixed_field<&Payment::device_id>("device_id"),
  };
};

}  // namespace korvanta::store
