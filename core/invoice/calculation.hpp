// Prices invoice draft lines: one calculated line per draft line, one tax group per tax code in
// use (in the configuration's order), and the document totals. Pure: no database, no clock.
//
// Every net and every tax is rounded once to whole cents, halves away from zero, at the end of its
// computation; a tax is taken from the net already rounded. A net's steps are Decimal operations,
// each held to 96 bits. Every sum is checked from left to right.
//
// The priced lines, groups and totals are the store's (store/records/document_snapshot.hpp): their
// JSON text goes into the SHA-256 of every issued document. The value form (`Json`) has the same
// members with sorted keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/decimal.hpp"
#include "base/error.hpp"
#include "store/records/field_table.hpp"
#include "base/money.hpp"
#include "core/invoice/tax_code.hpp"
#include "store/records/document_snapshot.hpp"
#include "store/records/invoice_draft.hpp"

namespace korvanta::core::invoice {

struct DraftPreview {
  std::vector<store::CalculatedLine> lines{};
  std::vector<store::TaxGroup> tax_groups{};
  store::DocumentTotals totals{};
  friend bool operator==(const DraftPreview&, const DraftPreview&) = default;
};

// round(quantity × unit_price × (100 − discount_percent) ÷ 100), taken in that order as Decimal
// steps, each held to 96 bits.
Result<Money> line_net(const store::DraftLine& line);
// round(net × rate_percent ÷ 100).
Result<Money> tax_amount(Money net, const Decimal& rate_percent);

// Each line whose code matches no tax code adds one "lines.tax_code" "unknown"; a range failure
// in any line wins over those. A code listed twice forms one group, at its first place.
Result<DraftPreview> calculate_invoice(std::span<const store::DraftLine> lines, std::span<const store::TaxCode> tax_codes,
                                       store::TaxRounding rounding);

// The 0-based indexes of the lines taxed under `tax_code`, ascending.
std::vector<std::size_t> lines_with_tax_code(std::span<const store::CalculatedLine> lines, const store::TaxCode& tax_code);

// The calculation of a cancellation: quantities, nets, group amounts and totals negated; unit
// prices and everything else kept.
Result<DraftPreview> negate_calculation(const DraftPreview& preview);

}  // namespace korvanta::core::invoice

// Read as the priced lines it holds are.
namespace korvanta::store {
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
