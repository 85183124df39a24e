// The stored customer: the party a vehicle is repaired for and to whom its documents go.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/enum_table.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The order is the declaration order the keys are listed in; do not reorder.
enum class CustomerKind : std::uint8_t { individual, business };

inline constexpr auto kCustomerKindKeys = key_table<CustomerKind>("individual", "business");

template <>
struct EnumKeys<CustomerKind> {
  static constexpr const auto& keys = kCustomerKindKeys;
};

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

template <>
struct RecordFields<Customer> {
  static constexpr std::string_view table = "customer";
  static constexpr std::string_view name = "Customer";
  static constexpr auto data = &Customer::data;
  static constexpr std::string_view data_name = "CustomerData";
  static constexpr std::tuple fields{
      key_field<&Customer::id>("id"),
      key_field<&Customer::organization_id>("organization_id"),
      data_field<&CustomerData::kind>("kind"),
      data_field<&CustomerData::company_name>("company_name"),
      data_field<&CustomerData::first_name>("first_name"),
      data_field<&CustomerData::last_name>("last_name"),
      data_field<&CustomerData::street>("street"),
      data_field<&CustomerData::postal_code>("postal_code"),
      data_field<&CustomerData::city>("city"),
      data_field<&CustomerData::country_code>("country_code"),
      data_field<&CustomerData::email>("email"),
      data_field<&CustomerData::phone>("phone"),
      data_field<&CustomerData::vat_id>("vat_id"),
      data_field<&CustomerData::notes>("notes"),
  };
};

}  // namespace korvanta::store
