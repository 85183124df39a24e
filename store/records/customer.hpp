// The stored customer: the party a vehicle is repaired for and to whom its documents go.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::store {

// The order is the declaration order the keys are listed in; do not reorder.
enum class CustomerKind : std::uint8_t { individual, business };

inline constexpr std::array<std::string_view, 2> kCustomerKindKeys{"individual", "business"};

// The text in the `kind` column and in every JSON form.
constexpr std::string_view customer_kind_key(CustomerKind kind) { return enum_key(kCustomerKindKeys, kind); }

// Exactly one of the keys, byte for byte; any other text (other letter case included) is none.
constexpr std::optional<CustomerKind> parse_customer_kind(std::string_view text) {
  return enum_from_key<CustomerKind>(kCustomerKindKeys, text);
}

// The editable fields, in declaration order (the key order of the JSON text).
struct CustomerData {
  CustomerKind kind = CustomerKind::individual;
  std::optional<std::string> company_name;
  std::optional<std::string> first_name;
  std::optional<std::string> last_name;
  std::optional<std::string> street;
  std::optional<std::string> postal_code;
  std::optional<std::string> city;
  std::string country_code;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> vat_id;
  std::optional<std::string> notes;
  friend bool operator==(const CustomerData&, const CustomerData&) = default;
};

// `data` and `meta` are flattened into every JSON form and into the row.
struct Customer {
  Identifier id;
  Identifier organization_id;
  CustomerData data;
  RecordMeta meta;
  friend bool operator==(const Customer&, const Customer&) = default;
};

}  // namespace korvanta::store
