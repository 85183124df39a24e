// The workshop as its documents show it: address, tax identifiers, contact details, the account
// customers pay into and the legal footer. It lives in the invoicing configuration and, copied at
// issue time, in the snapshot of every issued document, whose hash covers the bytes written here:
// the key order and the omissions below must never change.
#pragma once

#include <optional>
#include <string>

#include "base/json.hpp"

namespace korvanta::core::invoice {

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

// Keys in declaration order; every other none is written as null. `Json(...)` of the result is
// the value form, with the same members sorted by key.
OrderedJson write_bank_account(const BankAccount& bank);
OrderedJson write_issuer_profile(const IssuerProfile& issuer);

JsonResult<BankAccount> read_bank_account(JsonReader& in);
JsonResult<IssuerProfile> read_issuer_profile(JsonReader& in);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::BankAccount> {
  static JsonResult<core::invoice::BankAccount> read(JsonReader& in) { return core::invoice::read_bank_account(in); }
};
template <>
struct JsonRead<core::invoice::IssuerProfile> {
  static JsonResult<core::invoice::IssuerProfile> read(JsonReader& in) { return core::invoice::read_issuer_profile(in); }
};
}  // namespace korvanta
