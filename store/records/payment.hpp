// A payment received against an issued invoice, or the reversal of one. Payments are facts: a row
// is written once and never changed; a payment entered in error is cancelled by a reversal, a
// second payment of the negated amount that names the one it reverses.
//
// It carries no version or archive metadata, so it has no field list: its JSON form and its row
// are written out here and in store/rows/payment_rows.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "base/timestamp.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::store {

// The order is the order of the key table; do not reorder.
enum class PaymentMethod : std::uint8_t { cash, bank_transfer, card_external, other };
inline constexpr std::array<std::string_view, 4> kPaymentMethodKeys{"cash", "bank_transfer", "card_external", "other"};

template <>
struct EnumKeys<PaymentMethod> {
  static constexpr const auto& keys = kPaymentMethodKeys;
};

constexpr std::optional<PaymentMethod> parse_payment_method(std::string_view text) {
  return from_key<PaymentMethod>(text);
}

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

// The twelve keys in declared order, absent values as null.
void to_json(OrderedJson& json, const Payment& payment);

JsonResult<Payment> read_payment(JsonReader& in);

}  // namespace korvanta::store

namespace korvanta {
template <>
struct JsonRead<store::Payment> {
  static JsonResult<store::Payment> read(JsonReader& in) { return store::read_payment(in); }
};
}  // namespace korvanta
