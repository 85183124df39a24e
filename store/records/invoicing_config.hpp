// The invoicing configuration: one per organization, stored as the setting "invoicing". Who issues
// the invoices, the tax codes in the order of every document's tax groups, how tax is rounded, the
// two number series, the default payment terms and the text an invoice carries. There is no
// default: until the first save, invoicing is not configured. Its rules (the check before it is
// stored, the numbers a series draws) are core/invoice's.
//
// JSON: every field is written, an absent `invoice_note` as null; only `invoice_text` is left out
// when absent (and the issuer's `phone2` and `website`). The text form keeps the declared order;
// `Json(...)` of it is the value form, stored and hashed with sorted keys. Reading skips unknown
// keys and checks nothing beyond the types: validation is a step of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/decimal.hpp"
#include "base/enum_table.hpp"
#include "store/records/document_snapshot.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/records/issuer_profile.hpp"

namespace korvanta::store {

// How a document's tax is rounded. The declaration order is the order of the key table; do not
// reorder. Travels and is stored as its key (the object {"key": null} reads as well).
enum class TaxRounding : std::uint8_t { per_tax_code_total, per_line };

inline constexpr auto kTaxRoundingKeys = key_table<TaxRounding>("per_tax_code_total", "per_line");

template <>
struct EnumKeys<TaxRounding> {
  static constexpr const auto& keys = kTaxRoundingKeys;
};

// How a code's lines are taxed is kept in every snapshot's tax groups as well.
struct TaxCode {
  // Compared byte for byte wherever a line names it.
  std::string code{};
  std::string label{};
  Decimal rate_percent{};
  TaxTreatment treatment = TaxTreatment::taxable;
  std::optional<std::string> invoice_note{};
  friend bool operator==(const TaxCode&, const TaxCode&) = default;
};

// An absent `invoice_note` is written as null.
template <>
struct RecordFields<TaxCode> {
  using T = TaxCode;
  static constexpr std::string_view name = "TaxCode";
  static constexpr std::tuple fields{
      member_field<&T::code>("code"),
      member_field<&T::label>("label"),
      member_field<&T::rate_percent>("rate_percent"),
      member_field<&T::treatment>("treatment"),
      member_field<&T::invoice_note>("invoice_note"),
  };
};

// The numbers of issued documents: each series advances a counter in the number sequences, and
// the counter's value is written after the series' prefix.
struct NumberSeries {
  std::string series{};  // the counter's name, used exactly as stored
  std::string prefix{};
  std::uint8_t width = 1;  // the least number of counter digits
  bool yearly_reset = false;
  friend bool operator==(const NumberSeries&, const NumberSeries&) = default;
};

template <>
struct RecordFields<NumberSeries> {
  using T = NumberSeries;
  static constexpr std::string_view name = "NumberSeries";
  static constexpr std::tuple fields{
      member_field<&T::series>("series"),
      member_field<&T::prefix>("prefix"),
      member_field<&T::width>("width"),
      member_field<&T::yearly_reset>("yearly_reset"),
  };
};

// The issuer is copied whole into every document's snapshot.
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

// The array form may leave `invoice_text` off its end.
template <>
struct RecordFields<InvoicingConfig> {
  using T = InvoicingConfig;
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
