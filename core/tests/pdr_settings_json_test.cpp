/*
 * Pins down the JSON form of store::PdrSettings: which inputs are accepted, the exact text written
 * back, and the exact message for each refusal listed. Accepted inputs go through two readers, one
 * working straight from text and one from an already parsed value, and both must lead to the same
 * output. The five leading settings are required, while the rates block and its members fall back
 * to zero. Percentages travel as strings, so a change in how decimals are formatted fails these
 * text comparisons.
 */
#include "core/pdr/settings.hpp"
#include "store/records/record_json.hpp"

#include <gtest/gtest.h>

namespace korvanta::core::pdr {
namespace {

// A failed result becomes a marked string instead of being dereferenced, so a refused input shows
// its error message in the comparison and the remaining cases still run.
std::string written(const JsonResult<store::PdrSettings>& s) {
  return s ? to_compact_text(OrderedJson(*s)) : "<error: " + s.error().message + ">";
}

// The seven rates in the order they are written. Only paint_material_percent is quoted, because
// decimals are written as strings and amounts as integers.
constexpr const char* kZeroRates =
    R"({"general_pdr":0,"labour":0,"paint":0,"paint_material_percent":"0","extra_work":0,"incidentals":0,"rental_car_per_day":0})";

TEST(PdrSettingsJson, ReadsAndWritesBack) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // Has no outer braces, so a case can append further keys before it closes the object.
  const std::string base = R"("hourly_rate":9050,"labour_unit":"aw10","aluminium_surcharge_percent":"20",)"
                           R"("adhesive_surcharge_percent":"12.50","consumables_percent":"5")";
  // Ends right after the rates key, so each expected text has to add a rates object and the final
  // brace.
  const std::string base_out = R"({"hourly_rate":9050,"labour_unit":"aw10","aluminium_surcharge_percent":"20",)"
                               R"("adhesive_surcharge_percent":"12.50","consumables_percent":"5","rates":)";
  // Keys match case-sensitively: Hourly_Rate with 1 is dropped and 9050 stays. Four positional
  // rates fill the first four members and leave the last three at 0. The exponent form 2e1 comes
  // back as 20, while 12.50 and 4.0 keep their trailing zero. The one-key object case cuts out the
  // six characters of the quoted aw10 and puts the object in their place.
  const Case cases[] = {
      {"without rates: seven zeros", "{" + base + "}", base_out + kZeroRates + "}"},
      {"rates with only labour",
       "{" + base + R"(,"rates":{"labour":6000}})",
       base_out + R"({"general_pdr":0,"labour":6000,"paint":0,"paint_material_percent":"0","extra_work":0,)"
                  R"("incidentals":0,"rental_car_per_day":0}})"},
      {"unknown keys are dropped", "{" + base + R"(,"Hourly_Rate":1,"extra":{"a":[1,2]}})", base_out + kZeroRates + "}"},
      {"any key order", R"({"consumables_percent":"5","adhesive_surcharge_percent":"12.50","labour_unit":"aw10",)"
                        R"("aluminium_surcharge_percent":"20","hourly_rate":9050})",
       base_out + kZeroRates + "}"},
      {"positional form without rates", R"([9050,"aw10","20","12.50","5"])", base_out + kZeroRates + "}"},
      {"positional rates", R"([9050,"aw10","20","12.50","5",[1,2,3,"4.0"]])",
       base_out + R"({"general_pdr":1,"labour":2,"paint":3,"paint_material_percent":"4.0","extra_work":0,)"
                  R"("incidentals":0,"rental_car_per_day":0}})"},
      {"labour unit as one-key object", "{" + base.substr(0, base.find("\"aw10\"")) + R"({"aw10":null})" +
                                            base.substr(base.find("\"aw10\"") + 6) + "}",
       base_out + kZeroRates + "}"},
      {"exponent percentage", R"([9050,"aw10","2e1","12.50","5"])", base_out + kZeroRates + "}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(from_json_text<store::PdrSettings>(c.in)), c.out) << c.what;
    // A parsed value reads as the text does.
    auto value = parse_json(c.in);
    // Ends the test on failure, because the next check dereferences value.
    ASSERT_TRUE(value) << c.what;
    EXPECT_EQ(written(from_json_value<store::PdrSettings>(*value)), c.out) << c.what;
  }
}

TEST(PdrSettingsJson, Refusals) {
  struct Case {
    const char* what;
    const char* in;
    const char* error;
  };
  // 9223372036854775808 is one above the largest signed 64-bit integer and counts as an invalid
  // value, whereas 90.5 is an invalid type. Leaving rates out is accepted, but an explicit null is
  // not. The positional form needs its first five values: four give an invalid length, and one
  // beyond the last member gives trailing characters, for settings and rates alike.
  const Case cases[] = {
      {"percentage as a number",
       R"({"hourly_rate":1,"labour_unit":"hours","aluminium_surcharge_percent":20,"adhesive_surcharge_percent":"0","consumables_percent":"0"})",
       "invalid type: integer `20`, expected a Decimal type representing a fixed-point number"},
      {"percentage not a number",
       R"({"hourly_rate":1,"labour_unit":"hours","aluminium_surcharge_percent":"abc","adhesive_surcharge_percent":"0","consumables_percent":"0"})",
       "invalid value: string \"abc\", expected a Decimal type representing a fixed-point number"},
      {"fractional hourly rate",
       R"({"hourly_rate":90.5,"labour_unit":"hours","aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0","consumables_percent":"0"})",
       "invalid type: floating point `90.5`, expected i64"},
      {"hourly rate beyond 64 bits",
       R"({"hourly_rate":9223372036854775808,"labour_unit":"hours","aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0","consumables_percent":"0"})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"labour unit in capitals",
       R"({"hourly_rate":1,"labour_unit":"AW10","aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0","consumables_percent":"0"})",
       "unknown variant `AW10`, expected one of `hours`, `aw10`, `aw12`"},
      {"a misspelt key leaves hourly_rate missing",
       R"({"hourlyrate":1,"labour_unit":"hours","aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0","consumables_percent":"0"})",
       "missing field `hourly_rate`"},
      {"the first missing key is named", R"({"labour_unit":"hours"})", "missing field `hourly_rate`"},
      {"null rates", R"([1,"hours","0","0","0",null])", "invalid type: null, expected struct Rates"},
      {"seventh positional value", R"([1,"hours","0","0","0",{},1])", "trailing characters"},
      {"short positional form", R"([1,"hours","0","0"])", "invalid length 4, expected struct PdrSettings with 6 elements"},
      {"eighth positional rate", R"([1,"hours","0","0","0",[1,2,3,"4",5,6,7,8]])", "trailing characters"},
      {"duplicate key in rates text", R"([1,"hours","0","0","0",{"paint":1,"paint":2}])", "duplicate field `paint`"},
  };
  for (const auto& c : cases) {
    auto s = from_json_text<store::PdrSettings>(c.in);
    ASSERT_FALSE(s) << c.what;
    EXPECT_EQ(s.error().message, c.error) << c.what;
  }
}

TEST(PdrSettingsJson, ParsedValueTakesTheLastOccurrence) {
  auto value = parse_json(
      R"({"hourly_rate":1,"labour_unit":"hours","aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0","consumables_percent":"0"})");
  ASSERT_TRUE(value);
  // A parsed value holds each key once; the command layer's parser keeps the last occurrence.
  (*value)["hourly_rate"] = 2;
  auto s = from_json_value<store::PdrSettings>(*value);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->hourly_rate, 2);
}

TEST(PdrSettingsJson, DefaultIsAllZeroInHours) {
  // Zero members are written out in full rather than omitted, and the rates object appears even
  // though nothing set it.
  EXPECT_EQ(to_compact_text(OrderedJson(store::PdrSettings{})),
            std::string(R"({"hourly_rate":0,"labour_unit":"hours","aluminium_surcharge_percent":"0",)"
                        R"("adhesive_surcharge_percent":"0","consumables_percent":"0","rates":)") +
                kZeroRates + "}");
  // Labour units per hour: an aw10 unit is six minutes and an aw12 unit five. The totals divide by
  // this number, so a wrong value would misprice labour.
  EXPECT_EQ(units_per_hour(store::LabourUnit::hours), 1);
  EXPECT_EQ(units_per_hour(store::LabourUnit::aw10), 10);
  EXPECT_EQ(units_per_hour(store::LabourUnit::aw12), 12);
}

}  // namespace
}  // namespace korvanta::core::pdr
