// Prices invoice draft lines: one calculated line per draft line, one tax group per tax code in
// use (in the configuration's order), and the document totals. Pure: no database, no clock.
//
// Every net and every tax is rounded once to whole cents, halves away from zero, at the end of its
// computation; a tax is taken from the net already rounded. A net's steps are Decimal operations,
// each held to 96 bits. Every sum is checked from left to right.
//
// The JSON text of these records goes into the SHA-256 of every issued document, so it is fixed
// to the byte: keys in declaration order, no whitespace, decimals with their own scale, a missing
// unit as null. The value form (`Json`) has the same members with sorted keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/decimal.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"
#include "base/money.hpp"
#include "core/invoice/tax_code.hpp"
#include "store/records/invoice_draft.hpp"

namespace korvanta::core::invoice {

using store::DraftLine;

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

// round(quantity × unit_price × (100 − discount_percent) ÷ 100), taken in that order as Decimal
// steps, each held to 96 bits.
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

}  // namespace korvanta::core::invoice

// Read strictly: any key order, unknown keys skipped, a key given twice refused, decimals only as
// strings, amounts only as whole JSON integers; the array of the members reads as well.
namespace korvanta::store {
template <>
struct RecordFields<core::invoice::CalculatedLine> {
  using T = core::invoice::CalculatedLine;
  static constexpr std::string_view name = "CalculatedLine";
  static constexpr std::tuple fields{
      member_field<&T::position>("position"),
      member_field<&T::description>("description"),
      member_field<&T::quantity>("quantity"),
      member_field<&T::unit>("unit"),
      member_field<&T::unit_price>("unit_price"),
      member_field<&T::discount_percent>("discount_percent"),
      member_field<&T::net>("net"),
      member_field<&T::tax_code>("tax_code"),
      member_field<&T::tax_rate_percent>("tax_rate_percent"),
  };
};

template <>
struct RecordFields<core::invoice::TaxGroup> {
  using T = core::invoice::TaxGroup;
  static constexpr std::string_view name = "TaxGroup";
  static constexpr std::tuple fields{
      member_field<&T::code>("code"),
      member_field<&T::label>("label"),
      member_field<&T::treatment>("treatment"),
      member_field<&T::rate_percent>("rate_percent"),
      member_field<&T::net>("net"),
      member_field<&T::tax>("tax"),
  };
};

template <>
struct RecordFields<core::invoice::DocumentTotals> {
  using T = core::invoice::DocumentTotals;
  static constexpr std::string_view name = "DocumentTotals";
  static constexpr std::tuple fields{
      member_field<&T::net>("net"),
      member_field<&T::tax>("tax"),
      member_field<&T::gross>("gross"),
  };
};

template <>
struct RecordFields<core::invoice::DraftPreview> {
  using T = core::invoice::DraftPreview;
  static constexpr std::string_view name = "DraftPreview";
  static constexpr std::tuple fields{
      member_field<&T::lines>("lines"),
      member_field<&T::tax_groups>("tax_groups"),
      member_field<&T::totals>("totals"),
  };
};
}  // namespace korvanta::store
