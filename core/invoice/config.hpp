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

#include "base/json.hpp"
#include "core/invoice/document_number.hpp"
#include "core/invoice/issuer_profile.hpp"
#include "core/invoice/tax_code.hpp"

namespace korvanta::core::invoice {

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

OrderedJson write_tax_code(const TaxCode& tax_code);
OrderedJson write_number_series(const NumberSeries& series);
OrderedJson write_invoicing_config(const InvoicingConfig& config);

JsonResult<TaxCode> read_tax_code(JsonReader& in);
JsonResult<NumberSeries> read_number_series(JsonReader& in);
// The array form may leave `invoice_text` off its end.
JsonResult<InvoicingConfig> read_invoicing_config(JsonReader& in);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::TaxCode> {
  static JsonResult<core::invoice::TaxCode> read(JsonReader& in) { return core::invoice::read_tax_code(in); }
};
template <>
struct JsonRead<core::invoice::NumberSeries> {
  static JsonResult<core::invoice::NumberSeries> read(JsonReader& in) { return core::invoice::read_number_series(in); }
};
template <>
struct JsonRead<core::invoice::InvoicingConfig> {
  static JsonResult<core::invoice::InvoicingConfig> read(JsonReader& in) {
    return core::invoice::read_invoicing_config(in);
  }
};
}  // namespace korvanta
