// The invoicing configuration: one per organization, stored as the setting "invoicing". Who issues
// the invoices, the tax codes in the order of every document's tax groups, how tax is rounded, the
// two number series, the default payment terms and the text an invoice carries. There is no
// default: until the first save, invoicing is not configured.
//
// JSON: every field is written, an absent `invoice_note` as null; only `invoice_text` is left out
// when absent (and the issuer's `phone2` and `website`). The text form keeps the declared order;
// `Json(...)` of it is the value form, stored and hashed with sorted keys. Reading skips unknown
// keys and checks nothing beyond the types: validation is a step of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/invoice/document_number.hpp"
#include "core/invoice/tax_code.hpp"
#include "store/records/issuer_profile.hpp"

namespace korvanta::core::invoice {

// The issuer is copied whole into every document's snapshot.
using store::BankAccount;
using store::IssuerProfile;

struct InvoicingConfig {
  IssuerProfile issuer{};
  std::vector<TaxCode> tax_codes{};
  TaxRounding tax_rounding = TaxRounding::per_tax_code_total;
  NumberSeries invoice_series{};
  NumberSeries cancellation_series{};
  std::uint16_t payment_terms_days = 0;
  std::optional<std::string> invoice_text{};
  friend bool operator==(const InvoicingConfig&, const InvoicingConfig&) = default;
};

}  // namespace korvanta::core::invoice

namespace korvanta::store {
// The array form may leave `invoice_text` off its end.
template <>
struct RecordFields<core::invoice::InvoicingConfig> {
  using T = core::invoice::InvoicingConfig;
  static constexpr std::string_view name = "InvoicingConfig";
  static constexpr std::tuple fields{
      member_field<&T::issuer>("issuer"),
      member_field<&T::tax_codes>("tax_codes"),
      member_field<&T::tax_rounding>("tax_rounding"),
      member_field<&T::invoice_series>("invoice_series"),
      member_field<&T::cancellation_series>("cancellation_series"),
      member_field<&T::payment_terms_days>("payment_terms_days"),
      omitted_member_field<&T::invoice_text>("invoice_text"),
  };
};
}  // namespace korvanta::store
