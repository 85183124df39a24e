/*
 * Pins the JSON form of CalculationData: which inputs are read, what text is written back, and the
 * wording of refusals. Accepted cases go through from_json_text and also through parse_json with
 * from_json_value, so both readers are held to the same output. The shared string constants are
 * fragments without outer braces or brackets, which the cases join into whole documents. Output is
 * compared character by character, so a changed field order, name or default shows up here.
 */
#include "store/records/calculation_data.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"

#include <gtest/gtest.h>

namespace korvanta::store {
namespace {

// Folds success and failure into one string, so a read that fails unexpectedly shows its message
// in the comparison instead of dereferencing an empty result. OrderedJson keeps the keys in the
// order they are written, which the expected texts rely on.
std::string written(const JsonResult<CalculationData>& d) {
  return d ? to_compact_text(OrderedJson(*d)) : "<error: " + d.error().message + ">";
}

// The eight required keys with empty lists.
const std::string kHead = R"("labour_unit":"aw12","hourly_rate":9000,"aluminium_surcharge_percent":"2.50",)"
                          R"("adhesive_surcharge_percent":"10","consumables_percent":"5","apply_consumables":true,)"
                          R"("panels":[],"items":[])";
// What is written when the input has no incidentals or an empty object for them. Hours and days
// are decimals and so appear as strings, while amounts are plain integers.
const std::string kDefaultIncidentals =
    R"("incidentals":{"cavity_labour_enabled":false,"cavity_labour_hours":"0","cavity_material":0,)"
    R"("adhesive_material":0,"rental_days":"0","itemize_on_documents":false})";
// Expected only where the input carries a rates object; absent or null rates leave the key out of
// the output altogether.
const std::string kZeroRates =
    R"("rates":{"general_pdr":0,"labour":0,"paint":0,"paint_material_percent":"0","extra_work":0,"incidentals":0,)"
    R"("rental_car_per_day":0})";
// The values of kHead in declaration order, without keys. Keep the two in step: the eight-value
// case expects the same output as the keyed form.
const std::string kPositionalHead = R"("aw12",9000,"2.50","10","5",true,[],[])";

TEST(CalculationDataJson, ReadsAndWritesBack) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const std::string plain = "{" + kHead + "," + kDefaultIncidentals + "}";
  // Decimals are compared as text, which shows what reading does to them: "2.50" keeps its
  // trailing zero, "1e1" comes back as "10" and "-0" keeps its sign. Short positional lists fill
  // fields from the front, so [true,"0.75"] sets the first two incidentals and [1] sets only
  // general_pdr; the rest take their defaults.
  const Case cases[] = {
      {"neither incidentals nor rates: incidentals added, no rates", "{" + kHead + "}", plain},
      {"rates null reads as none", "{" + kHead + R"(,"rates":null})", plain},
      {"an empty rates object is rates present, all zero", "{" + kHead + R"(,"rates":{}})",
       "{" + kHead + "," + kDefaultIncidentals + "," + kZeroRates + "}"},
      {"an empty incidentals object is all defaults", "{" + kHead + R"(,"incidentals":{}})", plain},
      {"incidentals with only rental days",
       "{" + kHead + R"(,"incidentals":{"rental_days":"1.5"}})",
       "{" + kHead +
           R"(,"incidentals":{"cavity_labour_enabled":false,"cavity_labour_hours":"0","cavity_material":0,)"
           R"("adhesive_material":0,"rental_days":"1.5","itemize_on_documents":false}})"},
      {"an unknown key such as totals is dropped", "{" + kHead + R"(,"totals":{"net_total":5}})", plain},
      {"limits are not checked here",
       R"({"labour_unit":"hours","hourly_rate":-5,"aluminium_surcharge_percent":"150","adhesive_surcharge_percent":"1e1",)"
       R"("consumables_percent":"-0","apply_consumables":false,"panels":[],"items":[],"incidentals":{"rental_days":"1.25","cavity_material":-1}})",
       R"({"labour_unit":"hours","hourly_rate":-5,"aluminium_surcharge_percent":"150","adhesive_surcharge_percent":"10",)"
       R"("consumables_percent":"-0","apply_consumables":false,"panels":[],"items":[],"incidentals":{"cavity_labour_enabled":false,)"
       R"("cavity_labour_hours":"0","cavity_material":-1,"adhesive_material":0,"rental_days":"1.25","itemize_on_documents":false}})"},
      {"eight positional values", "[" + kPositionalHead + "]", plain},
      {"ten positional values, incidentals positional too",
       "[" + kPositionalHead + R"(,[true,"0.75"],[1])" + "]",
       "{" + kHead +
           R"(,"incidentals":{"cavity_labour_enabled":true,"cavity_labour_hours":"0.75","cavity_material":0,)"
           R"("adhesive_material":0,"rental_days":"0","itemize_on_documents":false},)"
           R"("rates":{"general_pdr":1,"labour":0,"paint":0,"paint_material_percent":"0","extra_work":0,"incidentals":0,"rental_car_per_day":0}})"},
      {"panels and items in place",
       R"({"labour_unit":"hours","hourly_rate":0,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
       R"("consumables_percent":"0","apply_consumables":false,)"
       R"("panels":[{"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":1}}],)"
       R"("items":[{"section":"parts","description":"x","quantity":"1.50","unit_price":1}]})",
       R"({"labour_unit":"hours","hourly_rate":0,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
       R"("consumables_percent":"0","apply_consumables":false,)"
       R"("panels":[{"panel":"dach","aluminium":false,"adhesive":false,"dent_count":null,"pricing":{"kind":"price","amount":1},"note":null}],)"
       R"("items":[{"section":"parts","code":null,"description":"x","panel":null,"quantity":"1.50","unit_price":1,"catalog_ref":null}],)" +
           kDefaultIncidentals + "}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(from_json_text<CalculationData>(c.in)), c.out) << c.what;
    // The same text also goes through the parsed-value reader. The parse has to be asserted first,
    // because the read after it dereferences the value.
    auto value = parse_json(c.in);
    ASSERT_TRUE(value) << c.what;
    EXPECT_EQ(written(from_json_value<CalculationData>(*value)), c.out) << c.what;
  }
}

TEST(CalculationDataJson, Refusals) {
  struct Case {
    const char* what;
    std::string in;
    const char* error;
  };
  // Eight positional values are enough because incidentals and rates may be left out, yet the
  // length error names all ten fields. Incidentals may be absent but not null, whereas null rates
  // count as absent. In the item case, substr cuts the final [] off kHead so that a faulty items
  // list can take its place.
  const Case cases[] = {
      {"without items",
       R"({"labour_unit":"aw12","hourly_rate":9000,"aluminium_surcharge_percent":"2.50","adhesive_surcharge_percent":"10",)"
       R"("consumables_percent":"5","apply_consumables":true,"panels":[]})",
       "missing field `items`"},
      {"without labour_unit and items: the first in declaration order",
       R"({"hourly_rate":9000,"aluminium_surcharge_percent":"2.50","adhesive_surcharge_percent":"10",)"
       R"("consumables_percent":"5","apply_consumables":true,"panels":[]})",
       "missing field `labour_unit`"},
      {"fractional hourly rate", R"(["aw12",95.5,"2.50","10","5",true,[],[]])",
       "invalid type: floating point `95.5`, expected i64"},
      {"hourly rate as a string", R"(["aw12","9000","2.50","10","5",true,[],[]])",
       "invalid type: string \"9000\", expected i64"},
      {"percentage as a number", R"(["aw12",9000,10,"10","5",true,[],[]])",
       "invalid type: integer `10`, expected a Decimal type representing a fixed-point number"},
      {"percentage empty", R"(["aw12",9000,"","10","5",true,[],[]])",
       "invalid value: string \"\", expected a Decimal type representing a fixed-point number"},
      {"percentage abc", R"(["aw12",9000,"abc","10","5",true,[],[]])",
       "invalid value: string \"abc\", expected a Decimal type representing a fixed-point number"},
      {"incidentals null", "{" + kHead + R"(,"incidentals":null})", "invalid type: null, expected struct Incidentals"},
      {"a null inside incidentals", "{" + kHead + R"(,"incidentals":{"cavity_material":null}})",
       "invalid type: null, expected i64"},
      {"a second panels key in text", "{" + kHead + R"(,"panels":[]})", "duplicate field `panels`"},
      {"seven positional values", R"(["aw12",9000,"2.50","10","5",true,[]])",
       "invalid length 7, expected struct CalculationData with 10 elements"},
      {"eleven positional values", "[" + kPositionalHead + ",{},null,1]", "trailing characters"},
      {"seven positional incidentals", "[" + kPositionalHead + R"(,[false,"0",0,0,"0",false,1]])",
       "trailing characters"},
      {"an item error passes through", "{" + kHead.substr(0, kHead.size() - 2) + R"([{"section":"x"}]})",
       "unknown variant `x`, expected one of `labour`, `paint`, `parts`, `extras`"},
      {"a panel error passes through",
       R"(["aw12",9000,"2.50","10","5",true,[{"panel":"dach"}],[]])", "missing field `aluminium`"},
  };
  for (const auto& c : cases) {
    // Only the text reader is used here: a repeated key or surplus text is a matter of the text,
    // and a parsed value holds each key once.
    auto d = from_json_text<CalculationData>(c.in);
    ASSERT_FALSE(d) << c.what;
    EXPECT_EQ(d.error().message, c.error) << c.what;
  }
}

TEST(CalculationDataJson, ParsedArgumentTakesTheLastPanels) {
  // The command layer hands a parsed value: a key given twice in the front end's text is held once.
  auto value = parse_json("{" + kHead + "}");
  ASSERT_TRUE(value);
  (*value)["panels"] = parse_json(R"([{"panel":"dach","aluminium":false,"adhesive":false,"pricing":["price",5]}])").value();
  auto d = from_json_value<CalculationData>(*value);
  ASSERT_TRUE(d) << d.error().message;
  // kHead alone has an empty list, so a size of one shows that the assigned panels were read. It
  // also guards the index access that follows.
  ASSERT_EQ(d->panels.size(), 1u);
  EXPECT_EQ(d->panels[0].panel, Panel::dach);
}

TEST(CalculationDataJson, ReadErrorsFromTextCarryTheirPlace) {
  // The line break after the brace puts everything else on the second line, where paint appears
  // twice within rates. The reported line counts from one and refers to the whole document, not to
  // the nested object.
  auto d = from_json_text<CalculationData>("{\n" + kHead + R"(,"rates":{"paint":1,"paint":2}})");
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().line, 2u);
  EXPECT_EQ(CoreError(d.error()).kind(), ErrorKind::Serialization);
}

}  // namespace
}  // namespace korvanta::store
