/*
 * Checks how a PDR calculation turns into the printed lines of an estimate. The line tests fill a
 * store::CalculationData, and most pass it to lines_of, which calls build_estimate_lines and cuts
 * the draft lines down to the four fields compared here. The expected texts fix the German wording
 * and the order: panels, then items, then the percentage lines for paint material or consumables,
 * then incidentals. The overflow test calls build_estimate_lines itself because it needs to look
 * at the error.
 */
#include "core/pdr/estimate_lines.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace korvanta::core::pdr {
namespace {

Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// Holds what differs between lines; the tax code and the discount are the same throughout, so
// lines_of checks them on the way and leaves them out here.
struct Line {
  std::string description;
  // Compared as text, so a change in the number of decimals, such as "2.50" for "2.5", would fail
  // a test even though the value is equal.
  std::string quantity;
  std::optional<std::string> unit;
  Money unit_price;
  friend bool operator==(const Line&, const Line&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.description << " | " << l.quantity << " | " << l.unit.value_or("-") << " | "
              << l.unit_price << "}";
  }
};

const std::optional<std::string> kLump = "Pauschal";

// Runs the builder and checks the fields shared by the lines. If the builder fails, the
// expectation is recorded and an empty vector comes back, so the caller's own comparison still
// runs. The streamed error message is evaluated only when the expectation fails, so error() is not
// touched on success.
std::vector<Line> lines_of(const store::CalculationData& data) {
  auto lines = build_estimate_lines(data, "S19");
  EXPECT_TRUE(lines) << lines.error().message();
  std::vector<Line> out;
  for (const auto& l : lines.value_or(std::vector<store::DraftLine>{})) {
    EXPECT_EQ(l.tax_code, "S19");
    EXPECT_EQ(l.discount_percent.to_string(), "0");
    out.push_back({l.description, l.quantity.to_string(), l.unit, l.unit_price});
  }
  return out;
}

TEST(FormatDecimalGerman, NormalisesAndUsesAComma) {
  // Trailing zeros go, the point becomes a comma, and there is no thousands separator (1234,5).
  // Negative zero loses its sign, and an exponent is written out: 1e3 gives 1000.
  const std::pair<const char*, const char*> cases[] = {
      {"1.50", "1,5"}, {"2.00", "2"}, {"0.25", "0,25"}, {"1234.5", "1234,5"}, {"-0.0", "0"}, {"-3.10", "-3,1"},
      {"1e3", "1000"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(format_decimal_german(dec(in)), out) << in;
}

TEST(PdrEstimateLines, PanelTexts) {
  struct Case {
    store::LabourUnit unit;
    store::PanelEntry entry;
    const char* text;
  };
  // The bracket lists dents, units, aluminium and adhesive technique in that order and disappears
  // when none applies. A dent count of 0 is printed while an absent one is not. Units appear only
  // with labour pricing, and both AW units print as "AW". The entry's note stays out of the text.
  const Case cases[] = {
      {store::LabourUnit::hours, {.panel = store::Panel::dach, .pricing = store::PanelPricing::price(15000)},
       "Ausbeulen ohne Lackieren: Dach"},
      {store::LabourUnit::hours,
       {.panel = store::Panel::motorhaube, .aluminium = true, .dent_count = 3, .pricing = store::PanelPricing::labour(dec("1.50"))},
       "Ausbeulen ohne Lackieren: Motorhaube (3 Dellen, 1,5 Std., Aluminium)"},
      {store::LabourUnit::aw12,
       {.panel = store::Panel::motorhaube, .aluminium = true, .dent_count = 3, .pricing = store::PanelPricing::labour(dec("1.50"))},
       "Ausbeulen ohne Lackieren: Motorhaube (3 Dellen, 1,5 AW, Aluminium)"},
      {store::LabourUnit::aw10, {.panel = store::Panel::kotfluegel_vl, .adhesive = true, .pricing = store::PanelPricing::price(100)},
       "Ausbeulen ohne Lackieren: Kotflügel vorne links (Klebetechnik)"},
      {store::LabourUnit::hours,
       {.panel = store::Panel::heckklappe, .aluminium = true, .adhesive = true, .dent_count = 0,
        .pricing = store::PanelPricing::price(100), .note = "not printed"},
       "Ausbeulen ohne Lackieren: Heckklappe / Kofferraumdeckel (0 Dellen, Aluminium, Klebetechnik)"},
  };
  for (const auto& c : cases) {
    store::CalculationData data{.labour_unit = c.unit, .hourly_rate = 1000};
    data.panels = {c.entry};
    auto lines = lines_of(data);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].description, c.text);
    EXPECT_EQ(lines[0].quantity, "1");
    EXPECT_EQ(lines[0].unit, kLump);
  }
}

TEST(PdrEstimateLines, WholeCalculationInOrder) {
  store::CalculationData data{.labour_unit = store::LabourUnit::hours,
                              .hourly_rate = 9000,
                              .aluminium_surcharge_percent = dec("20"),
                              .consumables_percent = dec("10.00"),
                              .apply_consumables = true};
  // The door costs 2 x 9000 = 18000 plus 20 % aluminium surcharge (3600), so 21600. The roof with
  // 0 units still gets its line at price 0.
  data.panels = {
      {.panel = store::Panel::tuer_vl, .aluminium = true, .pricing = store::PanelPricing::labour(dec("2"))},
      {.panel = store::Panel::dach, .pricing = store::PanelPricing::labour(dec("0"))},
  };
  // An item with a rate is priced as quantity times that rate, 0.5 x 6000 = 3000, and its
  // unit_price of 777 plays no part. Its hours move into the text and the line becomes one lump
  // sum. Items without a rate keep their quantity and unit price and have no unit.
  data.items = {
      {.section = store::ItemSection::labour, .code = "MH01", .description = "Motorhaube aus-/einbauen",
       .quantity = dec("0.5"), .unit_price = 777, .rate = store::RateKind::labour},
      {.section = store::ItemSection::parts, .description = "Clip", .quantity = dec("2.5"), .unit_price = 120},
      {.section = store::ItemSection::paint, .code = "L1", .description = "Stoßfänger lackieren", .quantity = dec("3"),
       .unit_price = 0},
  };
  data.incidentals = {.cavity_labour_enabled = true, .cavity_labour_hours = dec("1.50"), .cavity_material = 2500,
                      .adhesive_material = 0, .rental_days = dec("2.0")};
  data.rates = store::Rates{.labour = 6000, .paint_material_percent = dec("30"), .incidentals = 5000,
                            .rental_car_per_day = 4500};

  auto nebenkosten = lines_of(data);
  const std::vector<Line> head = {
      {"Ausbeulen ohne Lackieren: Tür vorne links (2 Std., Aluminium)", "1", kLump, 21600},
      {"Ausbeulen ohne Lackieren: Dach (0 Std.)", "1", kLump, 0},
      {"MH01 Motorhaube aus-/einbauen (0,5 Std.)", "1", kLump, 3000},
      {"Clip", "2.5", std::nullopt, 120},
      {"L1 Stoßfänger lackieren", "3", std::nullopt, 0},
      // paint total 0: no paint material line; consumables 10 % of 300.
      {"Klein- und Verbrauchsmaterial (10 % auf Ersatzteile)", "1", kLump, 30},
  };
  std::vector<Line> expected = head;
  // Cavity labour is 1.5 x 5000 = 7500 and the rental car 2 x 4500 = 9000; with the material this
  // makes one line of 19000.
  expected.push_back({"Nebenkosten", "1", kLump, 7500 + 2500 + 9000});
  EXPECT_EQ(nebenkosten, expected);

  data.incidentals.itemize_on_documents = true;
  // Itemising changes only the tail of the list. The adhesive material of 0 gets no line.
  expected = head;
  expected.push_back({"Hohlraumschutz Lohn (1,5 Std.)", "1", kLump, 7500});
  expected.push_back({"Hohlraumschutz Material", "1", kLump, 2500});
  expected.push_back({"Leihwagen (2 Tage)", "1", kLump, 9000});
  EXPECT_EQ(lines_of(data), expected);
}

TEST(PdrEstimateLines, PaintMaterialAndItemisedIncidentals) {
  store::CalculationData data{.labour_unit = store::LabourUnit::aw10};
  // With ten AW to the hour, 10 AW at 10000 per hour cost 10000, and 12.5 % paint material on that
  // is 1250.
  data.items = {{.section = store::ItemSection::paint, .description = "Lackieren", .quantity = dec("10"),
                 .unit_price = 0, .rate = store::RateKind::paint}};
  data.incidentals = {.cavity_material = 2500, .rental_days = dec("1.5"), .itemize_on_documents = true};
  data.rates = store::Rates{.paint = 10000, .paint_material_percent = dec("12.50"), .rental_car_per_day = 6000};
  const std::vector<Line> expected = {
      {"Lackieren (10 AW)", "1", kLump, 10000},
      {"Lackmaterial (12,5 % auf Lackierung)", "1", kLump, 1250},
      {"Hohlraumschutz Material", "1", kLump, 2500},
      {"Leihwagen (1,5 Tage)", "1", kLump, 9000},
  };
  EXPECT_EQ(lines_of(data), expected);

  data.incidentals.itemize_on_documents = false;
  // Unitemised, the material of 2500 and 1.5 x 6000 = 9000 for the car fold into 11500.
  EXPECT_EQ(lines_of(data).back(), (Line{"Nebenkosten", "1", kLump, 11500}));
}

TEST(PdrEstimateLines, NothingToPrintGivesNoLines) {
  // Consumables are switched on, but 10 % of no parts is 0, so neither setting of
  // itemize_on_documents yields a line.
  store::CalculationData data{.consumables_percent = dec("10"), .apply_consumables = true};
  data.incidentals.itemize_on_documents = false;
  EXPECT_TRUE(lines_of(data).empty());
  data.incidentals.itemize_on_documents = true;
  EXPECT_TRUE(lines_of(data).empty());
}

TEST(PdrEstimateLines, OverflowingIncidentalsFailWithoutLines) {
  const Money max = std::numeric_limits<Money>::max();
  // A negative extras item (never valid, but not checked here) keeps the totals in range, so only
  // the summed incidentals line overflows.
  store::CalculationData data;
  data.items = {{.section = store::ItemSection::extras, .description = "Gutschrift", .quantity = dec("1"), .unit_price = -1}};
  // The two materials add up to max + 1, which does not fit, while the totals also contain the -1
  // and end exactly at max.
  data.incidentals = {.cavity_material = max, .adhesive_material = 1};
  auto lines = build_estimate_lines(data, "S19");
  ASSERT_FALSE(lines);
  EXPECT_EQ(lines.error().kind(), ErrorKind::Rule);
  EXPECT_EQ(lines.error().message(), "business rule violated: amount_out_of_range");

  // Itemised, the same amounts need no sum and print.
  data.incidentals.itemize_on_documents = true;
  ASSERT_TRUE(build_estimate_lines(data, "S19"));

  // An error of the totals comes back unchanged.
  data.items.clear();
  auto totals_error = build_estimate_lines(data, "S19");
  ASSERT_FALSE(totals_error);
  EXPECT_EQ(totals_error.error().message(), "business rule violated: amount_out_of_range");
}

}  // namespace
}  // namespace korvanta::core::pdr
