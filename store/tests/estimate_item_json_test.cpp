/*
 * Pins how EstimateItem is read from and written to JSON. Accepted inputs run through both the
 * text reader and the parsed-value reader and must give the same output, and refused inputs are
 * checked for their exact message. The last test covers the second output form, where Json sorts
 * the keys while OrderedJson keeps the written order. Expected texts are compared character by
 * character, so they also fix which absent fields appear as null and which are left out.
 */
#include "store/records/estimate_item.hpp"
#include "store/records/record_json.hpp"

#include <gtest/gtest.h>

namespace korvanta::store {
namespace {

std::string written(const JsonResult<EstimateItem>& item) {
  return item ? to_compact_text(OrderedJson(*item)) : "<error: " + item.error().message + ">";
}

TEST(EstimateItemJson, ReadsAndWritesBack) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  // Text is kept as given: an empty code and a catalog_ref of two spaces come back unchanged and
  // do not become null. Quantities come back in plain digits, so "1.5e2" is written as "150" while
  // "1.50" keeps its zero. {"other":null} is a second accepted spelling of the paint kind other.
  // Seven positional values are enough because paint_kind and rate, the last two, may be missing
  // from a list.
  const Case cases[] = {
      {"optional keys absent: three nulls written, kind and rate left out",
       R"({"section":"parts","description":"Clip","quantity":"1.50","unit_price":1250})",
       R"({"section":"parts","code":null,"description":"Clip","panel":null,"quantity":"1.50","unit_price":1250,"catalog_ref":null})"},
      {"null paint kind and rate read as absent",
       R"({"section":"paint","code":"","description":"x","panel":"dach","quantity":"2","unit_price":0,"catalog_ref":"  ","paint_kind":null,"rate":null})",
       R"({"section":"paint","code":"","description":"x","panel":"dach","quantity":"2","unit_price":0,"catalog_ref":"  "})"},
      {"every key, in another order; unknown and case-differing keys skipped",
       R"({"rate":"paint","paint_kind":"spot_repair","Section":"x","catalog_ref":"k1","unit_price":-5,"quantity":"1.5e2","panel":"tuer_hr","description":"Lack","code":"L1","section":"paint"})",
       R"({"section":"paint","code":"L1","description":"Lack","panel":"tuer_hr","quantity":"150","unit_price":-5,"catalog_ref":"k1","paint_kind":"spot_repair","rate":"paint"})"},
      {"seven positional values", R"(["labour",null,"x",null,"0",0,null])",
       R"({"section":"labour","code":null,"description":"x","panel":null,"quantity":"0","unit_price":0,"catalog_ref":null})"},
      {"nine positional values", R"(["extras","c","x","dach","1",1,"r",{"other":null},"extra_work"])",
       R"({"section":"extras","code":"c","description":"x","panel":"dach","quantity":"1","unit_price":1,"catalog_ref":"r","paint_kind":"other","rate":"extra_work"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(from_json_text<EstimateItem>(c.in)), c.out) << c.what;
    // The text is parsed to a value first and read from that, which must not change the result. If
    // the parse fails, the test stops before the value is used.
    auto value = parse_json(c.in);
    ASSERT_TRUE(value) << c.what;
    EXPECT_EQ(written(from_json_value<EstimateItem>(*value)), c.out) << c.what;
  }
}

TEST(EstimateItemJson, Refusals) {
  struct Case {
    const char* what;
    const char* in;
    const char* error;
  };
  // A unit price must be written as an integer: 1250.0 and 1e3 are refused for their form,
  // although both are whole numbers. 9223372036854775808 is one more than the largest signed
  // 64-bit value. Six positional values are one short of the required seven, though the message
  // names all nine fields; a tenth is left over as trailing characters.
  const Case cases[] = {
      {"quantity as a number", R"({"section":"parts","description":"x","quantity":1.5,"unit_price":1})",
       "invalid type: floating point `1.5`, expected a Decimal type representing a fixed-point number"},
      {"quantity no decimal", R"({"section":"parts","description":"x","quantity":"1,5","unit_price":1})",
       "invalid value: string \"1,5\", expected a Decimal type representing a fixed-point number"},
      {"fractional unit price", R"({"section":"parts","description":"x","quantity":"1","unit_price":12.5})",
       "invalid type: floating point `12.5`, expected i64"},
      {"unit price with a zero fraction", R"({"section":"parts","description":"x","quantity":"1","unit_price":1250.0})",
       "invalid type: floating point `1250.0`, expected i64"},
      {"unit price in exponent form", R"({"section":"parts","description":"x","quantity":"1","unit_price":1e3})",
       "invalid type: floating point `1000.0`, expected i64"},
      {"unit price beyond 64 bits",
       R"({"section":"parts","description":"x","quantity":"1","unit_price":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"section in capitals", R"({"section":"Parts","description":"x","quantity":"1","unit_price":1})",
       "unknown variant `Parts`, expected one of `labour`, `paint`, `parts`, `extras`"},
      {"unknown rate", R"({"section":"parts","description":"x","quantity":"1","unit_price":1,"rate":"rental"})",
       "unknown variant `rental`, expected one of `general_pdr`, `labour`, `paint`, `extra_work`"},
      {"unknown paint kind", R"({"section":"paint","description":"x","quantity":"1","unit_price":1,"paint_kind":"x"})",
       "unknown variant `x`, expected one of `new_part`, `repair`, `surface`, `blend`, `spot_repair`, `other`"},
      {"missing description", R"({"section":"parts","quantity":"1","unit_price":1})", "missing field `description`"},
      {"the same key twice in text",
       R"({"section":"parts","description":"x","quantity":"1","quantity":"2","unit_price":1})",
       "duplicate field `quantity`"},
      {"six positional values", R"(["labour",null,"x",null,"1",1])",
       "invalid length 6, expected struct EstimateItem with 9 elements"},
      {"ten positional values", R"(["labour",null,"x",null,"1",1,null,null,null,null])", "trailing characters"},
      {"description null", R"({"section":"parts","description":null,"quantity":"1","unit_price":1})",
       "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto item = from_json_text<EstimateItem>(c.in);
    // Reading the error is only valid on a failed result, so an unexpected success ends the test
    // here.
    ASSERT_FALSE(item) << c.what;
    EXPECT_EQ(item.error().message, c.error) << c.what;
  }
}

TEST(EstimateItemJson, ValueFormIsSorted) {
  // paint_kind is not set and so is missing from the output, while the unset code, panel and
  // catalog_ref appear as null and unit_price as 0. Designated initialisers must follow the
  // declaration order of the fields.
  EstimateItem item{.section = ItemSection::labour, .description = "d", .quantity = Decimal::from_i64(1),
                    .rate = RateKind::general_pdr};
  EXPECT_EQ(to_compact_text(Json(item)),
            R"({"catalog_ref":null,"code":null,"description":"d","panel":null,"quantity":"1","rate":"general_pdr",)"
            R"("section":"labour","unit_price":0})");
}

}  // namespace
}  // namespace korvanta::store
