/*
 * Turns a calculation into the invoice lines that bill it, all under one tax code. Amounts come
 * from calculate_totals, apart from the unit prices and incidental materials taken straight from
 * the data. Panels come first, then items, paint material, consumables and incidentals, each line
 * added through one LineList. Panel lines appear even at zero, whereas surcharges and incidentals
 * need an amount above zero.
 */
#include "core/pdr/estimate_lines.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/pdr/totals.hpp"

namespace korvanta::core::pdr {

namespace {

// Keeps only a view of the tax code, so that text must outlive the list; each line gets its own
// copy.
class LineList {
 public:
  explicit LineList(std::string_view tax_code) : tax_code_(tax_code) {}

  // A lump sum: quantity 1, unit "Pauschal", the amount as unit price.
  void lump_sum(std::string description, Money amount) {
    lines_.push_back({.description = std::move(description),
                      .quantity = Decimal::from_i64(1),
                      .unit = "Pauschal",
                      .unit_price = amount,
                      .discount_percent = Decimal(),
                      .tax_code = std::string(tax_code_)});
  }

  void priced(std::string description, const Decimal& quantity, Money unit_price) {
    lines_.push_back({.description = std::move(description),
                      .quantity = quantity,
                      .unit = std::nullopt,
                      .unit_price = unit_price,
                      .discount_percent = Decimal(),
                      .tax_code = std::string(tax_code_)});
  }

  // Callable only on an rvalue, because it empties the list.
  std::vector<store::DraftLine> take() && { return std::move(lines_); }

 private:
  std::string_view tax_code_;
  std::vector<store::DraftLine> lines_;
};

// Three dents, 1.50 labour units in hours and aluminium give "(3 Dellen, 1,5 Std., Aluminium)"
// after the panel's label; a fixed price adds no labour note, and without notes the brackets go
// too.
std::string panel_description(const store::PanelEntry& entry, std::string_view unit_word) {
  std::vector<std::string> notes;
  if (entry.dent_count) notes.push_back(fmt::format("{} Dellen", *entry.dent_count));
  if (const auto* labour = std::get_if<store::PanelPricing::Labour>(&entry.pricing.choice)) {
    notes.push_back(fmt::format("{} {}", format_decimal_german(labour->units), unit_word));
  }
  if (entry.aluminium) notes.emplace_back("Aluminium");
  if (entry.adhesive) notes.emplace_back("Klebetechnik");
  std::string text = fmt::format("Ausbeulen ohne Lackieren: {}", panel_label(entry.panel));
  if (!notes.empty()) text += fmt::format(" ({})", fmt::join(notes, ", "));
  return text;
}

}  // namespace

std::string format_decimal_german(const Decimal& value) {
  std::string text = value.normalized().to_string();
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

Result<std::vector<store::DraftLine>> build_estimate_lines(const store::CalculationData& data, std::string_view tax_code) {
  const CalculationTotals totals = TRY(calculate_totals(data));
  const std::string_view unit_word = data.labour_unit == store::LabourUnit::hours ? "Std." : "AW";
  LineList lines(tax_code);

  for (std::size_t i = 0; i < data.panels.size(); ++i) {
    // Relies on calculate_totals giving one line per panel in the same order; item_totals is
    // matched to the items the same way.
    lines.lump_sum(panel_description(data.panels[i], unit_word), totals.panel_lines[i].total);
  }

  for (std::size_t i = 0; i < data.items.size(); ++i) {
    const store::EstimateItem& item = data.items[i];
    std::string text = item.code ? fmt::format("{} {}", *item.code, item.description) : item.description;
    // An item with a rate is billed as a lump sum of its computed total, with the quantity only in
    // the text, so its unit_price does not appear. Without a rate the line keeps quantity and unit
    // price.
    if (item.rate) {
      lines.lump_sum(fmt::format("{} ({} {})", text, format_decimal_german(item.quantity), unit_word),
                     totals.item_totals[i]);
    } else {
      lines.priced(std::move(text), item.quantity, item.unit_price);
    }
  }

  if (totals.paint_material > 0) {
    const Decimal percent = data.rates ? data.rates->paint_material_percent : Decimal();
    lines.lump_sum(fmt::format("Lackmaterial ({} % auf Lackierung)", format_decimal_german(percent)),
                   totals.paint_material);
  }
  if (totals.consumables > 0) {
    lines.lump_sum(fmt::format("Klein- und Verbrauchsmaterial ({} % auf Ersatzteile)",
                               format_decimal_german(data.consumables_percent)),
                   totals.consumables);
  }

  const store::Incidentals& inc = data.incidentals;
  const std::pair<std::string, Money> incidentals[] = {
      {fmt::format("Hohlraumschutz Lohn ({} Std.)", format_decimal_german(inc.cavity_labour_hours)),
       totals.cavity_labour},
      {"Hohlraumschutz Material", inc.cavity_material},
      {"Material für Klebetechnik", inc.adhesive_material},
      {fmt::format("Leihwagen ({} Tage)", format_decimal_german(inc.rental_days)), totals.rental_car},
  };
  // Amounts of 3000, 0, 500 and 0 give two lines when itemised and one Nebenkosten line of 3500
  // otherwise.
  if (inc.itemize_on_documents) {
    for (const auto& [text, amount] : incidentals) {
      if (amount > 0) lines.lump_sum(text, amount);
    }
  } else {
    Money sum = 0;
    for (const auto& entry : incidentals) sum = TRY(add_amounts(sum, entry.second));
    if (sum > 0) lines.lump_sum("Nebenkosten", sum);
  }
  return std::move(lines).take();
}

}  // namespace korvanta::core::pdr
