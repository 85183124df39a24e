/*
 * Runs the preview of a calculation from front-end JSON to the JSON answer with its totals. The
 * example() helper parses the worked example afresh for each use, so a test can alter its copy
 * without touching the others. One test fixes the full answer, and the other two alter a field or
 * two to reach the validation error and the range error.
 */
#include "core/pdr/preview.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvanta::core::pdr {
namespace {

// The worked example as the front end sends it.
const std::string kWorkedExample = R"({
  "labour_unit": "aw10", "hourly_rate": 9000,
  "aluminium_surcharge_percent": "25", "adhesive_surcharge_percent": "10", "consumables_percent": "5",
  "apply_consumables": true,
  "panels": [
    {"panel": "motorhaube", "aluminium": true, "adhesive": false, "pricing": {"kind": "labour", "units": "14.5"}},
    {"panel": "tuer_vl", "aluminium": false, "adhesive": true, "pricing": {"kind": "price", "amount": 12000}}
  ],
  "items": [
    {"section": "labour", "description": " Demontage ", "quantity": "3.000", "unit_price": 0, "rate": "labour"},
    {"section": "parts", "description": "Clip", "quantity": "2", "unit_price": 1999},
    {"section": "paint", "description": "Lack", "quantity": "5", "unit_price": 0, "rate": "paint"},
    {"section": "extras", "description": "Reinigung", "quantity": "1", "unit_price": 2500}
  ],
  "incidentals": {"cavity_labour_enabled": true, "cavity_labour_hours": "0.75", "cavity_material": 1500,
                  "adhesive_material": 800, "rental_days": "2.5"},
  "rates": {"general_pdr": 9000, "labour": 8000, "paint": 11000, "paint_material_percent": "30",
            "extra_work": 7000, "incidentals": 6000, "rental_car_per_day": 4500}
})";

store::CalculationData example() {
  // Problems are recorded as failed expectations and replaced by empty values, so the helper can
  // return data in either case.
  auto value = parse_json(kWorkedExample);
  EXPECT_TRUE(value);
  auto data = from_json_value<store::CalculationData>(value.value_or(Json()));
  EXPECT_TRUE(data) << data.error().message;
  return data.value_or(store::CalculationData{});
}

TEST(PreviewCalculation, AnswersTheTotalsInTheirKeyOrder) {
  auto answer = preview_calculation(example());
  ASSERT_TRUE(answer) << answer.error().message();
  // 14.5 AW are 1.45 hours, so 13050; 25 % of that is 3262.5, rounded up to 3263. Consumables are
  // 5 % of 3998, 199.9 rounded to 200. Cavity labour counts in hours even under aw10: 0.75 x 6000
  // = 4500. Extras of 20550 already include cavity labour, both materials and the car (2500 + 4500
  // + 1500 + 800 + 11250), so those are not added to the net total again.
  EXPECT_EQ(to_compact_text(*answer),
            R"({"panel_lines":[{"panel":"motorhaube","base":13050,"surcharge":3263,"total":16313},)"
            R"({"panel":"tuer_vl","base":12000,"surcharge":1200,"total":13200}],)"
            R"("item_totals":[2400,3998,5500,2500],"dent_removal":29513,"labour":2400,"paint":5500,"parts":3998,)"
            R"("consumables":200,"cavity_labour":4500,"paint_material":1650,"rental_car":11250,"extras":20550,)"
            R"("net_total":63811})");
  // The same data gives the same answer.
  EXPECT_EQ(to_compact_text(*preview_calculation(example())), to_compact_text(*answer));
}

TEST(PreviewCalculation, ValidationFailureComputesNothing) {
  store::CalculationData data = example();
  // Two faults in different lists: both must be reported in one message, panels before items.
  data.panels[0].note = std::string(501, 'n');
  data.items[1].quantity = Decimal();
  auto answer = preview_calculation(data);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().kind(), ErrorKind::Validation);
  EXPECT_EQ(answer.error().message(), "validation failed: panels.note: too_long, items.quantity: must_be_positive");
}

TEST(PreviewCalculation, AmountOutOfRangeIsARule) {
  store::CalculationData data = example();
  // The rate itself passes validation; the overflow arises only when it is multiplied by 1.45
  // hours, hence a rule error and not a validation error.
  data.hourly_rate = std::numeric_limits<Money>::max();
  auto answer = preview_calculation(data);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().kind(), ErrorKind::Rule);
  EXPECT_EQ(answer.error().message(), "business rule violated: amount_out_of_range");
}

}  // namespace
}  // namespace korvanta::core::pdr
