// Prices invoice draft lines: one calculated line per draft line, one tax group per tax code in
// use (in the configuration's order), and the document totals. Pure: no database, no clock.
//
// Every net and every tax is computed exactly and rounded once to whole cents, halves away from
// zero; a tax is taken from the net already rounded. Every sum is checked from left to right.
//
// The JSON text of these records goes into the SHA-256 of every issued document, so it is fixed
// to the byte: keys in declaration order, no whitespace, decimals with their own scale, a missing
// unit as null. The value form (`Json`) has the same members with sorted keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/decimal.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "core/invoice/draft_line.hpp"
#include "core/invoice/tax_code.hpp"

namespace korvanta::core::invoice {

struct CalculatedLine {
  std::uint32_t position = 0;  // 1-based, in draft order
  std::string description{};
  Decimal quantity{};  // negative in a cancellation
  std::optional<std::string> unit{};
  Money unit_price = 0;
  Decimal discount_percent{};
  Money net = 0;
  std::string tax_code{};
  Decimal tax_rate_percent{};
  friend bool operator==(const CalculatedLine&, const CalculatedLine&) = default;
};

struct TaxGroup {
  std::string code{};
  std::string label{};
  TaxTreatment treatment = TaxTreatment::taxable;
  Decimal rate_percent{};
  Money net = 0;
  Money tax = 0;
  friend bool operator==(const TaxGroup&, const TaxGroup&) = default;
};

struct DocumentTotals {
  Money net = 0;
  Money tax = 0;
  Money gross = 0;
  friend bool operator==(const DocumentTotals&, const DocumentTotals&) = default;
};

struct DraftPreview {
  std::vector<CalculatedLine> lines{};
  std::vector<TaxGroup> tax_groups{};
  DocumentTotals totals{};
  friend bool operator==(const DraftPreview&, const DraftPreview&) = default;
};

// round(quantity × unit_price × (100 − discount_percent) ÷ 100).
Result<Money> line_net(const DraftLine& line);
// round(net × rate_percent ÷ 100).
Result<Money> tax_amount(Money net, const Decimal& rate_percent);

// Each line whose code matches no tax code adds one "lines.tax_code" "unknown"; a range failure
// in any line wins over those. A code listed twice forms one group, at its first place.
Result<DraftPreview> calculate_invoice(std::span<const DraftLine> lines, std::span<const TaxCode> tax_codes,
                                       TaxRounding rounding);

// The 0-based indexes of the lines taxed under `tax_code`, ascending.
std::vector<std::size_t> lines_with_tax_code(std::span<const CalculatedLine> lines, const TaxCode& tax_code);

// The calculation of a cancellation: quantities, nets, group amounts and totals negated; unit
// prices and everything else kept.
Result<DraftPreview> negate_calculation(const DraftPreview& preview);

// JSON text and value forms.
OrderedJson write_calculated_line(const CalculatedLine& line);
OrderedJson write_tax_group(const TaxGroup& group);
OrderedJson write_document_totals(const DocumentTotals& totals);
OrderedJson write_draft_preview(const DraftPreview& preview);

// Strict readers: any key order, unknown keys skipped, a key given twice refused, decimals only
// as strings, amounts only as whole JSON integers. The array of field values reads as well.
JsonResult<CalculatedLine> read_calculated_line(JsonReader& in);
JsonResult<TaxGroup> read_tax_group(JsonReader& in);
JsonResult<DocumentTotals> read_document_totals(JsonReader& in);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::CalculatedLine> {
  static JsonResult<core::invoice::CalculatedLine> read(JsonReader& in) { return core::invoice::read_calculated_line(in); }
};
template <>
struct JsonRead<core::invoice::TaxGroup> {
  static JsonResult<core::invoice::TaxGroup> read(JsonReader& in) { return core::invoice::read_tax_group(in); }
};
template <>
struct JsonRead<core::invoice::DocumentTotals> {
  static JsonResult<core::invoice::DocumentTotals> read(JsonReader& in) { return core::invoice::read_document_totals(in); }
};
}  // namespace korvanta
