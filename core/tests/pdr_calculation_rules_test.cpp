/*
 * Runs the validators of settings and calculations and compares their findings, order included.
 * Two tests are tables: a case changes a valid base value, and the list of field and code pairs
 * that comes back must equal the expected one, so a case also shows which rules stay silent. Small
 * builders make one valid item and one valid panel, which keeps the findings of a case down to its
 * change. The last two tests look at the answer itself: the normalised data after a success, and
 * the single error with its joined text after a failure.
 */
#include "core/pdr/calculation_rules.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace korvanta::core::pdr {
namespace {

// Takes text because the digits as written matter to some rules: 1.25 and 1.250 are equal numbers,
// but only the first passes as panel units.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// Has no code, rate or paint kind, so a case that sets one of them tests that field against the
// section alone.
store::EstimateItem valid_item(store::ItemSection section = store::ItemSection::labour) {
  return {.section = section, .description = "Stoßfänger demontieren", .quantity = dec("1"), .unit_price = 1000};
}

// The panel is the same by default, so adding a second one to the base data makes a duplicate.
store::PanelEntry valid_panel(store::Panel panel = store::Panel::motorhaube) {
  return {.panel = panel, .pricing = store::PanelPricing::labour(dec("1.25"))};
}

// Repeats the whole text, not single bytes: 500 times "ü" is 500 characters but 1000 bytes in
// UTF-8, which tells a limit in characters from one in bytes.
std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Another kind of error becomes a made-up finding, so it fails the comparison even where a case
// expects no findings at all.
FieldErrors errors_of(const Result<store::CalculationData>& result) {
  if (result) return {};
  const auto* v = result.error().get_if<CoreError::Validation>();
  return v ? v->fields : FieldErrors{{"<not a validation error>", ""}};
}

TEST(PdrValidation, SettingsFindingsInOrder) {
  struct Case {
    const char* what;
    std::function<void(store::PdrSettings&)> change;
    FieldErrors expected;
  };
  // Percentages run from 0 to 100 with both ends allowed: 100.00 passes, while 100.01 and -0.01 do
  // not. A zero with a minus sign still counts as zero.
  const Case cases[] = {
      {"limits pass",
       [](store::PdrSettings& s) {
         s.aluminium_surcharge_percent = dec("100");
         s.adhesive_surcharge_percent = dec("0");
         s.consumables_percent = dec("100.00");
         s.rates.paint_material_percent = dec("100");
       },
       {}},
      {"just above 100 %", [](store::PdrSettings& s) { s.consumables_percent = dec("100.01"); },
       {{"consumables_percent", "out_of_range"}}},
      {"negative hourly rate before a negative rate",
       [](store::PdrSettings& s) {
         // Set in the opposite order to the findings, so the expected order can only come from the
         // validator.
         s.rates.paint = -1;
         s.hourly_rate = -1;
       },
       {{"hourly_rate", "must_not_be_negative"}, {"rates.paint", "must_not_be_negative"}}},
      {"everything wrong",
       [](store::PdrSettings& s) {
         s.hourly_rate = -1;
         s.aluminium_surcharge_percent = dec("-0.01");
         s.adhesive_surcharge_percent = dec("101");
         s.consumables_percent = dec("-5");
         // The paint material percentage stands between the amounts here but is reported after all
         // of them: the rates are checked for negative amounts first and for the percentage last.
         s.rates = {.general_pdr = -1,
                    .labour = -1,
                    .paint = -1,
                    .paint_material_percent = dec("100.5"),
                    .extra_work = -1,
                    .incidentals = -1,
                    .rental_car_per_day = -1};
       },
       {{"hourly_rate", "must_not_be_negative"},
        {"aluminium_surcharge_percent", "out_of_range"},
        {"adhesive_surcharge_percent", "out_of_range"},
        {"consumables_percent", "out_of_range"},
        {"rates.general_pdr", "must_not_be_negative"},
        {"rates.labour", "must_not_be_negative"},
        {"rates.paint", "must_not_be_negative"},
        {"rates.extra_work", "must_not_be_negative"},
        {"rates.incidentals", "must_not_be_negative"},
        {"rates.rental_car_per_day", "must_not_be_negative"},
        {"rates.paint_material_percent", "out_of_range"}}},
      {"a negative zero is no negative percentage", [](store::PdrSettings& s) { s.consumables_percent = dec("-0"); }, {}},
  };
  for (const auto& c : cases) {
    // The default settings have to be valid themselves, or the cases that expect no findings would
    // fail.
    store::PdrSettings settings;
    c.change(settings);
    EXPECT_EQ(validate_pdr_settings(settings), c.expected) << c.what;
  }
}

TEST(PdrValidation, CalculationFindingsInOrder) {
  struct Case {
    const char* what;
    std::function<void(store::CalculationData&)> change;
    FieldErrors expected;
  };
  // Panel units and quantities treat trailing zeros differently. Units count the digits as
  // received, so 1.250 is refused, while the quantity 1.50000 counts as 1.5 and passes. A quantity
  // with too many places gets the same code as one that is zero or negative, so 1.00001 reads
  // must_be_positive.
  const Case cases[] = {
      {"a valid calculation", [](store::CalculationData&) {}, {}},
      {"two entries of one panel: only the repeat is reported",
       [](store::CalculationData& d) { d.panels.push_back(valid_panel()); }, {{"panels", "duplicate"}}},
      {"three entries of one panel: two repeats",
       [](store::CalculationData& d) {
         // The first entry is never a finding: three entries of one panel give two, one for each
         // repeat.
         d.panels.push_back(valid_panel());
         d.panels.push_back(valid_panel());
       },
       {{"panels", "duplicate"}, {"panels", "duplicate"}}},
      {"units with three digits as received",
       [](store::CalculationData& d) { d.panels[0].pricing = store::PanelPricing::labour(dec("1.250")); },
       {{"panels.units", "invalid"}}},
      {"zero units pass", [](store::CalculationData& d) { d.panels[0].pricing = store::PanelPricing::labour(dec("0")); }, {}},
      {"negative units", [](store::CalculationData& d) { d.panels[0].pricing = store::PanelPricing::labour(dec("-1")); },
       {{"panels.units", "invalid"}}},
      {"negative price", [](store::CalculationData& d) { d.panels[0].pricing = store::PanelPricing::price(-100); },
       {{"panels.price", "must_not_be_negative"}}},
      {"a note of 501 characters", [](store::CalculationData& d) { d.panels[0].note = repeat("a", 501); },
       {{"panels.note", "too_long"}}},
      {"a note of 500 non-ASCII characters with blanks around it",
       [](store::CalculationData& d) { d.panels[0].note = "  " + repeat("ü", 500) + "\u00a0"; }, {}},
      {"a repeated panel with every fault, in check order",
       [](store::CalculationData& d) {
         // The base data already holds this panel, so the entry is a duplicate, and its units and
         // note are still checked after that finding.
         d.panels.push_back({.panel = store::Panel::motorhaube, .pricing = store::PanelPricing::labour(dec("1.001")),
                             .note = repeat("x", 501)});
       },
       {{"panels", "duplicate"}, {"panels.units", "invalid"}, {"panels.note", "too_long"}}},
      {"a description of blanks is required only", [](store::CalculationData& d) { d.items[0].description = " \t "; },
       {{"items.description", "required"}}},
      {"a description of 501 characters", [](store::CalculationData& d) { d.items[0].description = repeat("ß", 501); },
       {{"items.description", "too_long"}}},
      {"a code of 51 characters", [](store::CalculationData& d) { d.items[0].code = repeat("c", 51); },
       {{"items.code", "too_long"}}},
      {"quantity zero", [](store::CalculationData& d) { d.items[0].quantity = dec("0"); },
       {{"items.quantity", "must_be_positive"}}},
      {"quantity negative", [](store::CalculationData& d) { d.items[0].quantity = dec("-1"); },
       {{"items.quantity", "must_be_positive"}}},
      {"quantity with five places", [](store::CalculationData& d) { d.items[0].quantity = dec("1.00001"); },
       {{"items.quantity", "must_be_positive"}}},
      {"quantity 0.00001", [](store::CalculationData& d) { d.items[0].quantity = dec("0.00001"); },
       {{"items.quantity", "must_be_positive"}}},
      {"trailing zeros do not count", [](store::CalculationData& d) { d.items[0].quantity = dec("1.50000"); }, {}},
      {"negative unit price of a rated item", [](store::CalculationData& d) {
         // A rate does not excuse the item's own price from the check.
         d.items[0].rate = store::RateKind::labour;
         d.items[0].unit_price = -1;
       },
       {{"items.unit_price", "must_not_be_negative"}}},
      {"paint kind outside paint", [](store::CalculationData& d) { d.items[0].paint_kind = store::PaintKind::blend; },
       {{"items.paint_kind", "invalid"}}},
      {"labour item with rate paint", [](store::CalculationData& d) { d.items[0].rate = store::RateKind::paint; },
       {{"items.rate", "invalid"}}},
      {"paint item with rate labour",
       [](store::CalculationData& d) {
         // The section has to change too: on the labour item of the base data this rate would be a
         // valid pair.
         d.items[0].section = store::ItemSection::paint;
         d.items[0].rate = store::RateKind::labour;
       },
       {{"items.rate", "invalid"}}},
      {"parts item with a rate",
       [](store::CalculationData& d) {
         d.items[0].section = store::ItemSection::parts;
         d.items[0].rate = store::RateKind::general_pdr;
       },
       {{"items.rate", "invalid"}}},
      {"allowed pairs pass",
       [](store::CalculationData& d) {
         // Three pairs that pass: labour with general_pdr, extras with extra_work, and paint with
         // paint. The paint kind is accepted on the last one because its section is paint.
         d.items[0].rate = store::RateKind::general_pdr;
         d.items.push_back(valid_item(store::ItemSection::extras));
         d.items.back().rate = store::RateKind::extra_work;
         d.items.push_back(valid_item(store::ItemSection::paint));
         d.items.back().rate = store::RateKind::paint;
         d.items.back().paint_kind = store::PaintKind::spot_repair;
       },
       {}},
      {"an item with every fault, in check order",
       [](store::CalculationData& d) {
         // The findings follow the order of the checks, not of the fields: the description is
         // reported before the code, although the code comes first in the item.
         d.items[0] = {.section = store::ItemSection::parts,
                       .code = repeat("c", 51),
                       .description = repeat("d", 501),
                       .quantity = dec("0"),
                       .unit_price = -5,
                       .paint_kind = store::PaintKind::other,
                       .rate = store::RateKind::paint};
       },
       {{"items.description", "too_long"},
        {"items.code", "too_long"},
        {"items.quantity", "must_be_positive"},
        {"items.unit_price", "must_not_be_negative"},
        {"items.paint_kind", "invalid"},
        {"items.rate", "invalid"}}},
      {"a calculation without rates skips the rate checks", [](store::CalculationData& d) { d.rates.reset(); }, {}},
      {"rates of a calculation are checked", [](store::CalculationData& d) { d.rates->rental_car_per_day = -1; },
       {{"rates.rental_car_per_day", "must_not_be_negative"}}},
      {"500 items pass", [](store::CalculationData& d) { d.items.assign(500, valid_item()); }, {}},
      {"501 items: one too_many besides the per-item findings",
       [](store::CalculationData& d) {
         // The limit does not cut the item checks short. The negative price of the eighth item is
         // still found, and too_many follows once, after the findings of the items.
         d.items.assign(501, valid_item());
         d.items[7].unit_price = -1;
       },
       {{"items.unit_price", "must_not_be_negative"}, {"items", "too_many"}}},
      {"cavity hours 1.25 pass, rental days 2.5 pass",
       [](store::CalculationData& d) {
         // Hours may have two decimal places and rental days one. As with panel units the digits
         // count as received, so 2.50 days are refused although they equal 2.5.
         d.incidentals.cavity_labour_hours = dec("1.25");
         d.incidentals.rental_days = dec("2.5");
       },
       {}},
      {"cavity hours 1.125", [](store::CalculationData& d) { d.incidentals.cavity_labour_hours = dec("1.125"); },
       {{"incidentals.cavity_labour_hours", "invalid"}}},
      {"rental days 2.25", [](store::CalculationData& d) { d.incidentals.rental_days = dec("2.25"); },
       {{"incidentals.rental_days", "invalid"}}},
      {"rental days 2.50 as received", [](store::CalculationData& d) { d.incidentals.rental_days = dec("2.50"); },
       {{"incidentals.rental_days", "invalid"}}},
      {"both materials negative: one finding",
       [](store::CalculationData& d) {
         // Both amounts share one check and one field name, so the answer does not tell which of
         // them is negative.
         d.incidentals.cavity_material = -1;
         d.incidentals.adhesive_material = -1;
       },
       {{"incidentals", "must_not_be_negative"}}},
      {"every section in order",
       [](store::CalculationData& d) {
         // The sections are broken from last to first, so the expected list shows the validator's
         // order and not that of the assignments. Two places are easy to miss: the rates are
         // checked after the single items, and the number of items after the rates.
         d.incidentals = {.cavity_labour_hours = dec("-1"), .adhesive_material = -1, .rental_days = dec("0.25")};
         // Has to come before the change to the first item below, because it replaces the whole
         // list.
         d.items.assign(501, valid_item());
         d.rates->paint_material_percent = dec("101");
         d.items[0].description = "";
         d.panels[0].pricing = store::PanelPricing::price(-1);
         d.consumables_percent = dec("200");
         d.hourly_rate = -1;
       },
       {{"hourly_rate", "must_not_be_negative"},
        {"consumables_percent", "out_of_range"},
        {"panels.price", "must_not_be_negative"},
        {"items.description", "required"},
        {"rates.paint_material_percent", "out_of_range"},
        {"items", "too_many"},
        {"incidentals.cavity_labour_hours", "invalid"},
        {"incidentals", "must_not_be_negative"},
        {"incidentals.rental_days", "invalid"}}},
  };
  for (const auto& c : cases) {
    store::CalculationData data{.hourly_rate = 9000};
    data.panels = {valid_panel()};
    data.items = {valid_item()};
    // The rates must be present before the change runs, since several cases write through them;
    // the case without rates removes them again.
    data.rates = store::Rates{};
    c.change(data);
    EXPECT_EQ(errors_of(validate_calculation_data(data)), c.expected) << c.what;
  }
}

TEST(PdrValidation, AnswersTheNormalisedValue) {
  store::CalculationData data;
  // The ideographic space counts as a blank too, so the first note is empty after trimming and
  // becomes unset, while the second keeps the blank between its words.
  data.panels = {{.panel = store::Panel::dach, .pricing = store::PanelPricing::labour(dec("2.50")), .note = " \u3000 "},
                 {.panel = store::Panel::tuer_vl, .pricing = store::PanelPricing::price(100), .note = "\tkleine Delle "}};
  // The first item has blanks to trim in three texts, the second empty texts that need no
  // trimming. Both ways must end in an unset code, never in an empty one.
  data.items = {{.section = store::ItemSection::parts,
                 .code = "  ",
                 .description = "\u00a0 Zierleiste ",
                 .quantity = dec("2.500"),
                 .catalog_ref = " kat-1 "},
                {.section = store::ItemSection::parts, .code = "", .description = "x", .quantity = dec("3.0"),
                 .catalog_ref = ""}};
  auto result = validate_calculation_data(data);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->panels[0].note, std::nullopt);
  // Units keep the digits they were given.
  EXPECT_EQ(std::get<store::PanelLabour>(result->panels[0].pricing.choice).units.to_string(), "2.50");
  EXPECT_EQ(result->panels[1].note, "kleine Delle");
  EXPECT_EQ(result->items[0].code, std::nullopt);
  EXPECT_EQ(result->items[0].description, "Zierleiste");
  // Unlike the panel units, the quantity loses its trailing zeros: 2.500 becomes 2.5, and 3.0
  // below becomes 3 without a point.
  EXPECT_EQ(result->items[0].quantity.to_string(), "2.5");
  EXPECT_EQ(result->items[0].catalog_ref, "kat-1");
  EXPECT_EQ(result->items[1].code, std::nullopt);
  EXPECT_EQ(result->items[1].catalog_ref, std::nullopt);
  EXPECT_EQ(result->items[1].quantity.to_string(), "3");
}

TEST(PdrValidation, FailureIsOneValidationErrorWithItsText) {
  store::CalculationData data{.hourly_rate = -1};
  // A price of zero is allowed, so the note is the only fault of this panel.
  data.panels = {{.panel = store::Panel::dach, .pricing = store::PanelPricing::price(0), .note = repeat("n", 501)}};
  auto result = validate_calculation_data(data);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Validation);
  // Both findings share one error, joined by commas as field and code in the order of the checks.
  EXPECT_EQ(result.error().message(), "validation failed: hourly_rate: must_not_be_negative, panels.note: too_long");
}

}  // namespace
}  // namespace korvanta::core::pdr
