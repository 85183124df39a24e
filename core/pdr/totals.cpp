/*
 * Prices a calculation in two passes: panels and items first become rounded amounts, then those
 * amounts are summed by section into the net total. The percentage amounts wait for the sums they
 * are based on, paint material for paint and consumables for parts. An error in a step leaves
 * through TRY at once, so the order of the steps decides which error the caller sees.
 */
#include "core/pdr/totals.hpp"

namespace korvanta::core::pdr {

namespace {

Money rate_of(const store::Rates& rates, store::RateKind kind) {
  switch (kind) {
    case store::RateKind::general_pdr: return rates.general_pdr;
    case store::RateKind::labour: return rates.labour;
    case store::RateKind::paint: return rates.paint;
    case store::RateKind::extra_work: return rates.extra_work;
  }
  // Reached when kind matches none of the cases above; such an item is priced at a rate of 0.
  return 0;
}

Result<PanelLine> price_panel(const store::PanelEntry& entry, const store::CalculationData& data) {
  PanelLine line{.panel = entry.panel};
  if (const auto* price = std::get_if<store::PanelPricing::Price>(&entry.pricing.choice)) {
    line.base = price->amount;
  } else {
    const auto& labour = std::get<store::PanelPricing::Labour>(entry.pricing.choice);
    // The ratio stays exact until the division is done. If the unit counts 10 to the hour, 5 units
    // at an hourly rate of 6000 give 5 × 6000 ÷ 10 = 3000.
    line.base = TRY(round_to_amount(
        (ExactRatio(labour.units) * data.hourly_rate).divided_by(units_per_hour(data.labour_unit))));
  }
  // Both surcharges are added before they are applied, so an entry with both rounds once.
  ExactRatio percent(0);
  if (entry.aluminium) percent = percent + data.aluminium_surcharge_percent;
  if (entry.adhesive) percent = percent + data.adhesive_surcharge_percent;
  // The percentage applies to the base as already rounded. With a base of 1005 and 10 percent for
  // each surcharge, 1005 × 20 ÷ 100 gives 201, while rounding them apart would give 101 + 101 =
  // 202.
  line.surcharge = TRY(round_to_amount((ExactRatio(line.base) * percent).divided_by(100)));
  line.total = TRY(add_amounts(line.base, line.surcharge));
  return line;
}

}  // namespace

Result<Money> decimal_to_amount(const Decimal& value) { return round_to_amount(ExactRatio(value)); }

Result<Money> estimate_item_total(const store::EstimateItem& item, const store::Rates& rates, store::LabourUnit labour_unit) {
  if (!item.rate) return round_to_amount(ExactRatio(item.quantity) * item.unit_price);
  return round_to_amount(
      (ExactRatio(item.quantity) * rate_of(rates, *item.rate)).divided_by(units_per_hour(labour_unit)));
}

Result<CalculationTotals> calculate_totals(const store::CalculationData& data) {
  // The defaults stand in here only; data.rates itself is asked again below, where the cavity rate
  // depends on whether rates are present.
  const store::Rates rates = data.rates.value_or(store::Rates{});
  CalculationTotals totals;

  totals.panel_lines.reserve(data.panels.size());
  for (const auto& entry : data.panels) totals.panel_lines.push_back(TRY(price_panel(entry, data)));

  totals.item_totals.reserve(data.items.size());
  for (const auto& item : data.items) {
    totals.item_totals.push_back(TRY(estimate_item_total(item, rates, data.labour_unit)));
  }

  for (const auto& line : totals.panel_lines) totals.dent_removal = TRY(add_amounts(totals.dent_removal, line.total));

  Money extra_items = 0;
  for (std::size_t i = 0; i < data.items.size(); ++i) {
    // The index fits both lists because the loop above adds one total per item or returns.
    Money amount = totals.item_totals[i];
    switch (data.items[i].section) {
      case store::ItemSection::labour: totals.labour = TRY(add_amounts(totals.labour, amount)); break;
      case store::ItemSection::paint: totals.paint = TRY(add_amounts(totals.paint, amount)); break;
      case store::ItemSection::parts: totals.parts = TRY(add_amounts(totals.parts, amount)); break;
      case store::ItemSection::extras: extra_items = TRY(add_amounts(extra_items, amount)); break;
    }
  }

  const store::Incidentals& inc = data.incidentals;
  if (inc.cavity_labour_enabled) {
    // The cavity rate is the calculation's own incidentals rate (also when that is 0); only a
    // calculation without rates falls back to the hourly rate. Hours are hours: no unit divisor.
    Money cavity_rate = data.rates ? data.rates->incidentals : data.hourly_rate;
    totals.cavity_labour = TRY(round_to_amount(ExactRatio(inc.cavity_labour_hours) * cavity_rate));
  }
  totals.rental_car = TRY(round_to_amount(ExactRatio(inc.rental_days) * rates.rental_car_per_day));

  totals.extras = extra_items;
  // Cavity labour is still 0 here when it is switched off; the two material amounts are added
  // either way.
  for (Money part : {totals.cavity_labour, inc.cavity_material, inc.adhesive_material, totals.rental_car}) {
    totals.extras = TRY(add_amounts(totals.extras, part));
  }

  totals.paint_material = TRY(percent_of_amount(totals.paint, rates.paint_material_percent));
  if (data.apply_consumables) totals.consumables = TRY(percent_of_amount(totals.parts, data.consumables_percent));

  // Cavity labour and rental car are left out because extras already holds them: 1000 of extra
  // items and 5000 of rental enter once, as 6000.
  for (Money part : {totals.dent_removal, totals.labour, totals.paint, totals.paint_material, totals.parts,
                     totals.consumables, totals.extras}) {
    totals.net_total = TRY(add_amounts(totals.net_total, part));
  }
  return totals;
}

}  // namespace korvanta::core::pdr
