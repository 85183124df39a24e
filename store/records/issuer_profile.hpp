// The workshop as its documents show it: address, tax identifiers, contact details, the account
// customers pay into and the legal footer. It lives in the invoicing configuration and, copied at
// issue time, in the snapshot of every issued document, whose hash covers the bytes written here:
// the key order and the omissions below must never change.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "store/records/field_table.hpp"

namespace korvanta::store {

struct BankAccount {
  std::string account_holder{};
  std::string iban{};
  std::optional<std::string> bic{};
  std::optional<std::string> bank_name{};
  friend bool operator==(const BankAccount&, const BankAccount&) = default;
};

struct IssuerProfile {
  std::string name{};
  std::string street{};
  std::string postal_code{};
  std::string city{};
  std::string country_code{};
  std::optional<std::string> tax_number{};
  std::optional<std::string> vat_id{};
  std::optional<std::string> email{};
  std::optional<std::string> phone{};
  std::optional<std::string> phone2{};   // left out of every JSON form when none
  std::optional<std::string> website{};  // left out of every JSON form when none
  std::optional<BankAccount> bank{};     // always written, null when none
  std::optional<std::string> legal_footer{};
  friend bool operator==(const IssuerProfile&, const IssuerProfile&) = default;
};

// Keys in declaration order; every none but `phone2` and `website` is written as null.
template <>
struct RecordFields<BankAccount> {
  using T = BankAccount;
  static constexpr std::string_view name = "BankAccount";
  static constexpr std::tuple fields{
      member_field<&T::account_holder>("account_holder"),
      member_field<&T::iban>("iban"),
      member_field<&T::bic>("bic"),
      member_field<&T::bank_name>("bank_name"),
  };
};

template <>
struct RecordFields<IssuerProfile> {
  using T = IssuerProfile;
  static constexpr std::string_view name = "IssuerProfile";
  static constexpr std::tuple fields{
      member_field<&T::name>("name"),
      member_field<&T::street>("street"),
      member_field<&T::postal_code>("postal_code"),
      member_field<&T::city>("city"),
      member_field<&T::country_code>("country_code"),
      member_field<&T::tax_number>("tax_number"),
      member_field<&T::vat_id>("vat_id"),
      member_field<&T::email>("email"),
      member_field<&T::phone>("phone"),
      omitted_member_field<&T::phone2>("phone2"),
      omitted_member_field<&T::website>("website"),
      member_field<&T::bank>("bank"),
      member_field<&T::legal_footer>("legal_footer"),
  };
};
}  // namespace korvanta::store
