#include "core/invoice/calculation.hpp"

#include <limits>

namespace korvanta::core::invoice {

namespace {

// Line numbers beyond the range of a position are all written as the largest one.
std::uint32_t position_of(std::size_t index) {
  constexpr std::size_t kLast = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(index < kLast ? index + 1 : kLast);
}

}  // namespace

Result<Money> line_net(const store::DraftLine& line) {
  // Each step is one Decimal operation and is held to 96 bits on its own: a quantity times a price
  // past that bound fails, even where the discount would bring the net back into range. A step
  // whose exact result needs more than 28 fraction digits, or more than 96 bits with them, gives up
  // the last of them (halves away from zero); any other step is exact, so the one rounding to cents
  // at the end is the one that counts.
  static const Decimal hundred = Decimal::from_i64(100);
  const auto factor = hundred.checked_sub(line.discount_percent);
  if (!factor) return std::unexpected(amount_out_of_range());
  auto value = line.quantity.checked_mul(Decimal::from_i64(line.unit_price));
  if (value) value = value->checked_mul(*factor);
  if (value) value = value->checked_div(hundred);
  if (!value) return std::unexpected(amount_out_of_range());
  return round_to_amount(*value);
}

Result<Money> tax_amount(Money net, const Decimal& rate_percent) { return percent_of_amount(net, rate_percent); }

std::vector<std::size_t> lines_with_tax_code(std::span<const store::CalculatedLine> lines, const store::TaxCode& tax_code) {
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].tax_code == tax_code.code) indexes.push_back(i);
  }
  return indexes;
}

Result<DraftPreview> calculate_invoice(std::span<const store::DraftLine> lines, std::span<const store::TaxCode> tax_codes,
                                       store::TaxRounding rounding) {
  DraftPreview preview;
  FieldErrors unknown;
  std::vector<Money> line_taxes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const store::DraftLine& line = lines[i];
    const store::TaxCode* tax_code = find_tax_code(tax_codes, line.tax_code);
    if (tax_code == nullptr) {
      push_field_error(unknown, "lines.tax_code", "unknown");
      continue;
    }
    const Money net = TRY(line_net(line));
    // Checked under both roundings, so a line whose tax cannot be held fails either way.
    line_taxes.push_back(TRY(tax_amount(net, tax_code->rate_percent)));
    preview.lines.push_back({.position = position_of(i),
                             .description = line.description,
                             .quantity = line.quantity,
                             .unit = line.unit,
                             .unit_price = line.unit_price,
                             .discount_percent = line.discount_percent,
                             .net = net,
                             .tax_code = tax_code->code,
                             .tax_rate_percent = tax_code->rate_percent});
  }
  if (!unknown.empty()) return std::unexpected(CoreError::validation(std::move(unknown)));

  std::vector<Money> group_nets;
  std::vector<Money> group_taxes;
  for (std::size_t c = 0; c < tax_codes.size(); ++c) {
    const store::TaxCode& tax_code = tax_codes[c];
    // A configuration stored before the duplicate check may list a code twice; its lines belong
    // to the first entry only, or the groups would count them twice and stop adding up.
    if (find_tax_code(tax_codes.first(c), tax_code.code) != nullptr) continue;
    const std::vector<std::size_t> members = lines_with_tax_code(preview.lines, tax_code);
    if (members.empty()) continue;
    Money net = 0;
    Money tax = 0;
    for (std::size_t i : members) {
      net = TRY(add_amounts(net, preview.lines[i].net));
      if (rounding == store::TaxRounding::per_line) tax = TRY(add_amounts(tax, line_taxes[i]));
    }
    if (rounding == store::TaxRounding::per_tax_code_total) tax = TRY(tax_amount(net, tax_code.rate_percent));
    group_nets.push_back(net);
    group_taxes.push_back(tax);
    preview.tax_groups.push_back({.code = tax_code.code,
                                  .label = tax_code.label,
                                  .treatment = tax_code.treatment,
                                  .rate_percent = tax_code.rate_percent,
                                  .net = net,
                                  .tax = tax});
  }

  preview.totals.net = TRY(sum_amounts(group_nets));
  preview.totals.tax = TRY(sum_amounts(group_taxes));
  preview.totals.gross = TRY(add_amounts(preview.totals.net, preview.totals.tax));
  return preview;
}

Result<DraftPreview> negate_calculation(const DraftPreview& preview) {
  DraftPreview negation = preview;
  for (store::CalculatedLine& line : negation.lines) {
    line.quantity = line.quantity.negated();
    line.net = TRY(negate_amount(line.net));
  }
  for (store::TaxGroup& group : negation.tax_groups) {
    group.net = TRY(negate_amount(group.net));
    group.tax = TRY(negate_amount(group.tax));
  }
  negation.totals.net = TRY(negate_amount(preview.totals.net));
  negation.totals.tax = TRY(negate_amount(preview.totals.tax));
  negation.totals.gross = TRY(negate_amount(preview.totals.gross));
  return negation;
}

}  // namespace korvanta::core::invoice
