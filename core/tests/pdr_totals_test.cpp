/*
 * Checks how calculate_totals turns panels, items, incidentals and optional rates into whole
 * amounts in cents. Panels yield a base and a surcharge, items yield one amount each, and these
 * flow into section sums, then into the extras and the net total. One worked example comes from a
 * helper and is reused with the rates removed or switches changed, so altering an input there
 * moves the expected figures of three tests. Further tables isolate rounding, labour units and the
 * numeric range, where an amount that does not fit makes the whole calculation fail.
 */
#include "core/pdr/totals.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace korvanta::core::pdr {
namespace {

// Decimals are built from text so that values such as 49.99 are exact, with no binary
// floating-point step ahead of the rounding under test.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// Without a rate kind the amount is quantity times unit_price. With one, the price comes from the
// rates and unit_price is ignored.
store::EstimateItem item(store::ItemSection section, std::string_view quantity, Money unit_price,
                         std::optional<store::RateKind> rate = std::nullopt) {
  return {.section = section, .description = "x", .quantity = dec(quantity), .unit_price = unit_price, .rate = rate};
}

// The labour, paint and incidentals rates are cents per hour, rental_car_per_day is cents per day,
// and paint_material_percent is a share of the paint sum. The values differ from one another, so
// picking the wrong rate shows up in a total.
store::Rates example_rates() {
  return {.general_pdr = 9000,
          .labour = 8000,
          .paint = 11000,
          .paint_material_percent = dec("30"),
          .extra_work = 7000,
          .incidentals = 6000,
          .rental_car_per_day = 4500};
}

// The worked example: labour unit aw10, hourly rate 90.00, aluminium 25 %, adhesive 10 %,
// consumables 5 % applied.
store::CalculationData worked_example() {
  store::CalculationData data{.labour_unit = store::LabourUnit::aw10,
                              .hourly_rate = 9000,
                              .aluminium_surcharge_percent = dec("25"),
                              .adhesive_surcharge_percent = dec("10"),
                              .consumables_percent = dec("5"),
                              .apply_consumables = true};
  // The first panel is priced by labour units: 14.5 aw10 units are 1.45 hours, or 13050 at 90.00.
  // The second has a fixed price, so the hourly rate plays no part in it.
  data.panels = {
      {.panel = store::Panel::motorhaube, .aluminium = true, .pricing = store::PanelPricing::labour(dec("14.5"))},
      {.panel = store::Panel::tuer_vl, .adhesive = true, .pricing = store::PanelPricing::price(12000)},
  };
  // The amounts in item_totals follow this order. The labour and paint items can leave the unit
  // price at 0 because their rate kind supplies the price.
  data.items = {
      item(store::ItemSection::labour, "3", 0, store::RateKind::labour),
      item(store::ItemSection::parts, "2", 1999),
      item(store::ItemSection::paint, "5", 0, store::RateKind::paint),
      item(store::ItemSection::extras, "1", 2500),
  };
  // cavity_labour_hours counts hours, not labour units: 0.75 at 6000 gives 4500 although the
  // calculation uses aw10.
  data.incidentals = {.cavity_labour_enabled = true,
                      .cavity_labour_hours = dec("0.75"),
                      .cavity_material = 1500,
                      .adhesive_material = 800,
                      .rental_days = dec("2.5")};
  data.rates = example_rates();
  return data;
}

// The total is compared with its own literal, not with base plus surcharge, so a wrong addition
// fails even when both parts are right.
void expect_line(const PanelLine& line, store::Panel panel, Money base, Money surcharge, Money total) {
  EXPECT_EQ(line.panel, panel);
  EXPECT_EQ(line.base, base);
  EXPECT_EQ(line.surcharge, surcharge);
  EXPECT_EQ(line.total, total);
}

TEST(PdrTotals, WorkedExampleWithRates) {
  auto totals = calculate_totals(worked_example());
  ASSERT_TRUE(totals) << totals.error().message();
  // Must hold before the lines are indexed, hence an assertion that ends the test.
  ASSERT_EQ(totals->panel_lines.size(), 2u);
  // 25 % of 13050 is 3262.5, which rounds to 3263. The total adds the rounded surcharge, so line
  // figures always sum exactly.
  expect_line(totals->panel_lines[0], store::Panel::motorhaube, 13050, 3263, 16313);
  expect_line(totals->panel_lines[1], store::Panel::tuer_vl, 12000, 1200, 13200);
  // Rated items divide by the unit: 3 x 8000 / 10 = 2400 and 5 x 11000 / 10 = 5500. The parts item
  // is simply 2 x 1999.
  EXPECT_EQ(totals->item_totals, (std::vector<Money>{2400, 3998, 5500, 2500}));
  EXPECT_EQ(totals->dent_removal, 29513);
  EXPECT_EQ(totals->labour, 2400);
  EXPECT_EQ(totals->paint, 5500);
  EXPECT_EQ(totals->parts, 3998);
  // The base is the parts sum alone: 5 % of 3998 is 199.9, rounded to 200.
  EXPECT_EQ(totals->consumables, 200);
  EXPECT_EQ(totals->cavity_labour, 4500);
  // 30 % of the paint sum of 5500.
  EXPECT_EQ(totals->paint_material, 1650);
  EXPECT_EQ(totals->rental_car, 11250);
  // Extras items 2500, cavity labour 4500, materials 1500 and 800, rental 11250. Paint material is
  // not part of this sum.
  EXPECT_EQ(totals->extras, 20550);
  // 29513 + 2400 + 5500 + 3998 + 200 + 1650 + 20550. Cavity labour and rental car are already
  // inside the extras, so adding them again would count them twice.
  EXPECT_EQ(totals->net_total, 63811);
}

TEST(PdrTotals, WorkedExampleWithoutRates) {
  store::CalculationData data = worked_example();
  // Empties the optional, which differs from rates that are present but zero; the cavity labour
  // fallback depends on that difference.
  data.rates.reset();
  auto totals = calculate_totals(data);
  ASSERT_TRUE(totals) << totals.error().message();
  expect_line(totals->panel_lines[0], store::Panel::motorhaube, 13050, 3263, 16313);
  // Items with a rate kind drop to 0, while those with a plain unit price keep their amounts.
  EXPECT_EQ(totals->item_totals, (std::vector<Money>{0, 3998, 0, 2500}));
  EXPECT_EQ(totals->labour, 0);
  EXPECT_EQ(totals->paint, 0);
  EXPECT_EQ(totals->paint_material, 0);
  EXPECT_EQ(totals->rental_car, 0);
  // Without rates cavity labour falls back to the hourly rate, in hours whatever the unit.
  EXPECT_EQ(totals->cavity_labour, 6750);
  EXPECT_EQ(totals->extras, 2500 + 6750 + 1500 + 800);
  EXPECT_EQ(totals->consumables, 200);
  EXPECT_EQ(totals->net_total, 29513 + 3998 + 200 + 11550);
}

TEST(PdrTotals, RoundsOnceHalvesAwayFromZero) {
  struct Case {
    const char* what;
    store::LabourUnit unit;
    Money hourly_rate;
    store::PanelPricing pricing;
    bool aluminium;
    bool adhesive;
    const char* aluminium_percent;
    const char* adhesive_percent;
    Money base, surcharge, total;
  };
  // Rounding must come last. Rounding 8550 / 12 to 713 first would give 4991 for 7 units instead
  // of 4988. Likewise 12.5 % of 10002 is 1250.25, so two surcharges rounded separately would add
  // up to 2500, while 25 % in one step is 2500.5 and gives 2501.
  const Case cases[] = {
      {"7 units at 85.50 under aw12: 4987.5 rounds up after the division", store::LabourUnit::aw12, 8550,
       store::PanelPricing::labour(dec("7")), false, false, "0", "0", 4988, 0, 4988},
      {"both surcharges added before applying: 2500.5 rounds once", store::LabourUnit::hours, 0,
       store::PanelPricing::price(10002), true, true, "12.5", "12.5", 10002, 2501, 12503},
      {"a midpoint below one cent rounds up", store::LabourUnit::hours, 0, store::PanelPricing::price(1), true, false, "50", "0",
       1, 1, 2},
      {"just below the midpoint rounds down", store::LabourUnit::hours, 0, store::PanelPricing::price(1), true, false, "49.99",
       "0", 1, 0, 1},
      {"a negative midpoint rounds away from zero", store::LabourUnit::hours, 0, store::PanelPricing::price(-1), true, false, "50",
       "0", -1, -1, -2},
      {"zero units", store::LabourUnit::aw10, 9000, store::PanelPricing::labour(dec("0")), true, true, "25", "10", 0, 0, 0},
      {"zero hourly rate", store::LabourUnit::hours, 0, store::PanelPricing::labour(dec("3.5")), false, false, "0", "0", 0, 0, 0},
      {"labour in hours", store::LabourUnit::hours, 9000, store::PanelPricing::labour(dec("1.25")), false, true, "0", "10", 11250,
       1125, 12375},
      {"a third of a cent", store::LabourUnit::aw12, 1, store::PanelPricing::labour(dec("4")), false, false, "0", "0", 0, 0, 0},
      {"aw12 two thirds of a cent", store::LabourUnit::aw12, 1, store::PanelPricing::labour(dec("8")), false, false, "0", "0", 1,
       0, 1},
  };
  for (const auto& c : cases) {
    store::CalculationData data{.labour_unit = c.unit,
                                .hourly_rate = c.hourly_rate,
                                .aluminium_surcharge_percent = dec(c.aluminium_percent),
                                .adhesive_surcharge_percent = dec(c.adhesive_percent)};
    data.panels = {{.panel = store::Panel::dach, .aluminium = c.aluminium, .adhesive = c.adhesive, .pricing = c.pricing}};
    auto totals = calculate_totals(data);
    ASSERT_TRUE(totals) << c.what;
    // expect_line has no case label of its own, so the trace adds it to any failure reported from
    // there.
    SCOPED_TRACE(c.what);
    expect_line(totals->panel_lines[0], store::Panel::dach, c.base, c.surcharge, c.total);
  }
}

TEST(PdrTotals, ItemAmounts) {
  struct Case {
    const char* what;
    store::EstimateItem item;
    store::LabourUnit unit;
    Money expected;
  };
  // Only labour is set. The extra_work rate therefore stays 0, which the last case relies on.
  store::Rates rates{.labour = 6000};
  // The same price arises from 1.5 hours and from 15 aw10 units, since 15 / 10 is 1.5. A rate of
  // zero is still a rate: 3 x 0 is 0, and the unit price of 100 does not step in.
  const Case cases[] = {
      {"1.5 hours at 60.00", item(store::ItemSection::labour, "1.5", 0, store::RateKind::labour), store::LabourUnit::hours, 9000},
      {"15 aw10 at 60.00", item(store::ItemSection::labour, "15", 0, store::RateKind::labour), store::LabourUnit::aw10, 9000},
      {"1 aw12 at 60.00", item(store::ItemSection::labour, "1", 0, store::RateKind::labour), store::LabourUnit::aw12, 500},
      {"the unit price of a rated item is not used", item(store::ItemSection::labour, "1", 99999, store::RateKind::labour),
       store::LabourUnit::hours, 6000},
      {"half a cent rounds up", item(store::ItemSection::parts, "0.5", 1), store::LabourUnit::hours, 1},
      {"0.4 cent rounds down", item(store::ItemSection::parts, "0.2", 2), store::LabourUnit::hours, 0},
      {"a rate of zero", item(store::ItemSection::extras, "3", 100, store::RateKind::extra_work), store::LabourUnit::hours, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(estimate_item_total(c.item, rates, c.unit), c.expected) << c.what;
}

TEST(PdrTotals, EmptyCalculationIsAllZero) {
  // Empty input is a success with empty lists, not an error.
  auto totals = calculate_totals(store::CalculationData{});
  ASSERT_TRUE(totals);
  EXPECT_TRUE(totals->panel_lines.empty());
  EXPECT_TRUE(totals->item_totals.empty());
  for (Money m : {totals->dent_removal, totals->labour, totals->paint, totals->parts, totals->consumables,
                  totals->cavity_labour, totals->paint_material, totals->rental_car, totals->extras, totals->net_total}) {
    EXPECT_EQ(m, 0);
  }
}

TEST(PdrTotals, SwitchesAndFallbacks) {
  store::CalculationData data = worked_example();
  data.apply_consumables = false;
  data.incidentals.cavity_labour_enabled = false;
  // Itemizing does not take the incidentals out of the extras, which still come to 16050 below.
  data.incidentals.itemize_on_documents = true;
  auto totals = calculate_totals(data);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->consumables, 0);
  EXPECT_EQ(totals->cavity_labour, 0);
  // The cavity material counts although cavity labour is off.
  EXPECT_EQ(totals->extras, 2500 + 1500 + 800 + 11250);

  // Rates present with a zero incidentals rate: cavity labour is 0, no fallback.
  data = worked_example();
  // Only absent rates trigger the fallback to the hourly rate. Treating 0 as absent would charge
  // 6750 here.
  data.rates->incidentals = 0;
  totals = calculate_totals(data);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->cavity_labour, 0);
}

TEST(PdrTotals, OutOfRangeFailsWithoutPartialResult) {
  const Money max = std::numeric_limits<Money>::max();
  struct Case {
    const char* what;
    store::CalculationData data;
  };
  std::vector<Case> cases;
  {
    store::CalculationData d{.hourly_rate = max};
    d.panels = {{.panel = store::Panel::dach, .pricing = store::PanelPricing::labour(dec("1000"))}};
    cases.push_back({"a labour panel beyond the range", d});
  }
  {
    store::CalculationData d;
    d.panels = {{.panel = store::Panel::dach, .pricing = store::PanelPricing::price(max)},
                {.panel = store::Panel::motorhaube, .pricing = store::PanelPricing::price(1)}};
    cases.push_back({"the sum of the panel totals overflows", d});
  }
  {
    // 100 % of the maximum is the maximum and still fits, so only adding it to the base goes out
    // of range.
    store::CalculationData d{.aluminium_surcharge_percent = dec("100")};
    d.panels = {{.panel = store::Panel::dach, .aluminium = true, .pricing = store::PanelPricing::price(max)}};
    cases.push_back({"base plus surcharge overflows", d});
  }
  {
    store::CalculationData d;
    d.items = {item(store::ItemSection::parts, "2", max)};
    cases.push_back({"an item product beyond the range", d});
  }
  {
    store::CalculationData d;
    d.incidentals.cavity_material = max;
    d.incidentals.adhesive_material = 1;
    cases.push_back({"the extras overflow", d});
  }
  {
    // The panel sum and the labour sum each fit on their own, so this reaches the check on the
    // final addition. The item has no rate kind, so its unit price of 1 counts.
    store::CalculationData d;
    d.panels = {{.panel = store::Panel::dach, .pricing = store::PanelPricing::price(max)}};
    d.items = {item(store::ItemSection::labour, "1", 1)};
    cases.push_back({"the net total overflows", d});
  }
  for (const auto& c : cases) {
    auto totals = calculate_totals(c.data);
    // Whichever step overflows, the result holds an error and no totals, and the error is the same
    // for each case.
    ASSERT_FALSE(totals) << c.what;
    EXPECT_EQ(totals.error().kind(), ErrorKind::Rule) << c.what;
    EXPECT_EQ(totals.error().message(), "business rule violated: amount_out_of_range") << c.what;
  }
  // The helpers enforce the range themselves. The second value exceeds the maximum by only half a
  // cent, but rounding away from zero would carry it to the next integer, which no longer fits.
  EXPECT_EQ(percent_of_amount(max, dec("100.01")).error().message(), "business rule violated: amount_out_of_range");
  EXPECT_EQ(decimal_to_amount(dec("9223372036854775807.5")).error().message(),
            "business rule violated: amount_out_of_range");
  // Halves move away from zero on the negative side too, so -2.5 becomes -3 and not -2.
  EXPECT_EQ(decimal_to_amount(dec("-2.5")), -3);
}

}  // namespace
}  // namespace korvanta::core::pdr
