/*
 * Pins the JSON form of calculated invoice lines, tax groups, totals and the draft preview. Most
 * cases send text through a reader and a writer and compare the outcome as a string, whether that
 * is the rewritten record or the reader's refusal. The cases cover exact repetition, other
 * accepted spellings and refused input. The last test starts from records built in code and
 * compares the declared key order with the sorted one.
 */
#include <gtest/gtest.h>

#include "core/invoice/calculation.hpp"
#include "core/tests/json_text.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {
namespace {

// Reads the text with `read`, then writes the record again; or the reader's refusal.
template <class Read, class Write>
std::string round_trip(std::string_view text, Read read, Write write) {
  JsonReader in(text);
  auto record = read(in);
  // Angle brackets mark a refusal, so an error text cannot pass for a written record.
  if (!record) return "<" + record.error().text() + ">";
  // Reading stops at the end of the record; `finish` then checks what follows, so trailing text is
  // refused too.
  if (auto end = in.finish(); !end) return "<" + end.error().text() + ">";
  return to_compact_text(write(*record));
}

// These wrappers fix the template arguments, which gives plain functions of one signature. The
// case tables can then hold them as function pointers and mix record types.
std::string line_round_trip(std::string_view text) { return round_trip(text, read_json<store::CalculatedLine>, testing::checked_value<store::CalculatedLine>); }
std::string group_round_trip(std::string_view text) { return round_trip(text, read_json<store::TaxGroup>, testing::checked_value<store::TaxGroup>); }
std::string totals_round_trip(std::string_view text) { return round_trip(text, read_json<store::DocumentTotals>, testing::checked_value<store::DocumentTotals>); }

TEST(InvoiceCalculationJson, EachRecordWritesReadsAndWritesTheSameBytes) {
  struct Case {
    const char* what;
    std::string (*trip)(std::string_view);
    const char* text;
  };
  // Several values sit at the edge of their type: position 4294967295 is the largest u32, while
  // the unit price and the group's net are the smallest and largest i64. Decimals travel as
  // strings and keep their scale, so "19.00" must not come back as "19".
  const Case cases[] = {
      {"totals: 35 bytes", totals_round_trip, R"({"net":1000,"tax":190,"gross":1190})"},
      {"totals of a cancellation", totals_round_trip, R"({"net":-2500,"tax":-475,"gross":-2975})"},
      {"a line without unit, decimals with their scale", line_round_trip,
       R"({"position":1,"description":"Türe \"links\"\n\\","quantity":"2","unit":null,"unit_price":1250,"discount_percent":"0","net":2500,"tax_code":"S19","tax_rate_percent":"19.00"})"},
      {"a cancelled line with a unit", line_round_trip,
       R"({"position":4294967295,"description":"a\u0001b/c","quantity":"-2.50","unit":"Std.","unit_price":-9223372036854775808,"discount_percent":"12.5","net":-2500,"tax_code":"","tax_rate_percent":"0"})"},
      {"a group writes its treatment before its rate", group_round_trip,
       R"({"code":"RC","label":"Reverse Charge","treatment":"reverse_charge","rate_percent":"0.00","net":9223372036854775807,"tax":0})"},
  };
  // The input is also the expected output, so any change in key order, escaping or number format
  // fails.
  for (const auto& c : cases) EXPECT_EQ(c.trip(c.text), c.text) << c.what;
  EXPECT_EQ(std::string_view(cases[0].text).size(), 35u);
}

TEST(InvoiceCalculationJson, ReadersAcceptOtherSpellingsOfTheSameRecord) {
  struct Case {
    const char* what;
    std::string (*trip)(std::string_view);
    const char* in;
    const char* out;
  };
  // Accepted input is broader than what is written: a missing `unit` becomes null, and an array
  // supplies the fields in declared order. Exponents are resolved, so "1.5E1" comes out as "15",
  // while "19.00" keeps its two places.
  const Case cases[] = {
      {"any key order, an unknown key skipped", totals_round_trip, R"({"gross":3,"note":{"x":[1]},"tax":2,"net":1})",
       R"({"net":1,"tax":2,"gross":3})"},
      {"the array of field values", totals_round_trip, "[1, 2, 3]", R"({"net":1,"tax":2,"gross":3})"},
      {"a line without the unit key; exponent notation", line_round_trip,
       R"({"position":0,"description":"x","quantity":"2e0","unit_price":1,"discount_percent":"1.5E1","net":2,"tax_code":"A","tax_rate_percent":"19.00"})",
       R"({"position":0,"description":"x","quantity":"2","unit":null,"unit_price":1,"discount_percent":"15","net":2,"tax_code":"A","tax_rate_percent":"19.00"})"},
      {"a treatment as an object naming it", group_round_trip,
       R"(["E","frei",{"exempt":null},"0",5,0])",
       R"({"code":"E","label":"frei","treatment":"exempt","rate_percent":"0","net":5,"tax":0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.trip(c.in), c.out) << c.what;
}

TEST(InvoiceCalculationJson, ReadersRefuseLooseValues) {
  // The common start of a line record, left open after `unit_price`; the cases append the rest
  // with the fault in it.
  const std::string line_head = R"({"position":1,"description":"x","quantity":"1","unit":null,"unit_price":1,)";
  // `in` is a `std::string` here, unlike in the tables above, because some inputs are joined from
  // `line_head` and must own their text.
  struct Case {
    const char* what;
    std::string (*trip)(std::string_view);
    std::string in;
    const char* error;
  };
  // The column is that of the last character read when the fault is noticed. In the first case, it
  // is 22, the closing quote of the second "net" key, before its value is read. For a missing
  // field, it is the closing brace, since the key could still have come until then. Amounts must
  // be plain integers: 1e2 is refused although its value is whole, and the message shows it as
  // `100.0`.
  const Case cases[] = {
      {"a key given twice", totals_round_trip, R"({"net":1,"tax":2,"net":1,"gross":3})",
       "<duplicate field `net` at line 1 column 22>"},
      {"an amount with a zero fraction", totals_round_trip, R"({"net":100.0,"tax":2,"gross":3})",
       "<invalid type: floating point `100.0`, expected i64 at line 1 column 12>"},
      {"an amount in exponent notation", totals_round_trip, R"({"net":1e2,"tax":2,"gross":3})",
       "<invalid type: floating point `100.0`, expected i64 at line 1 column 10>"},
      {"an amount as a string", totals_round_trip, R"({"net":"1","tax":2,"gross":3})",
       "<invalid type: string \"1\", expected i64 at line 1 column 10>"},
      {"a missing total", totals_round_trip, R"({"net":1,"tax":2})", "<missing field `gross` at line 1 column 17>"},
      {"too few values", totals_round_trip, "[1,2]",
       "<invalid length 2, expected struct DocumentTotals with 3 elements at line 1 column 5>"},
      {"a first value of the wrong type", totals_round_trip, R"(["1",2,3])",
       "<invalid type: string \"1\", expected i64 at line 1 column 4>"},
      {"neither object nor array", totals_round_trip, "7",
       "<invalid type: integer `7`, expected struct DocumentTotals at line 1 column 1>"},
      {"a rate as a number", group_round_trip,
       R"({"code":"S","label":"l","treatment":"taxable","rate_percent":19,"net":1,"tax":0})",
       "<invalid type: integer `19`, expected a Decimal type representing a fixed-point number at line 1 column 63>"},
      {"a treatment in another letter case", group_round_trip,
       R"({"code":"S","label":"l","treatment":"Taxable","rate_percent":"19","net":1,"tax":0})",
       "<unknown variant `Taxable`, expected one of `taxable`, `reverse_charge`, `exempt` at line 1 column 45>"},
      {"a line without its net", line_round_trip,
       line_head + R"("discount_percent":"0","tax_code":"S","tax_rate_percent":"19"})",
       "<missing field `net` at line 1 column 136>"},
      {"a decimal beyond 28 places", line_round_trip,
       line_head + R"("discount_percent":"0.00000000000000000000000000001","net":1,"tax_code":"S","tax_rate_percent":"19"})",
       "<invalid value: string \"0.00000000000000000000000000001\", expected a Decimal type representing a fixed-point "
       "number at line 1 column 126>"},
      {"a position beyond 32 bits", line_round_trip,
       R"({"position":4294967296,"description":"x","quantity":"1","unit_price":1,"discount_percent":"0","net":1,"tax_code":"S","tax_rate_percent":"19"})",
       "<invalid value: integer `4294967296`, expected u32 at line 1 column 22>"},
      {"a null description", line_round_trip,
       R"({"position":1,"description":null,"quantity":"1","unit_price":1,"discount_percent":"0","net":1,"tax_code":"S","tax_rate_percent":"19"})",
       "<invalid type: null, expected a string at line 1 column 32>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.trip(c.in), c.error) << c.what;
}

TEST(InvoiceCalculationJson, ThePreviewInDeclaredOrderAndTheValueFormSorted) {
  // The amounts are set by hand and nothing is calculated. The tax group names no treatment, so
  // the `taxable` expected below is the member's default.
  const DraftPreview preview{
      .lines = {{.position = 1,
                 .description = "Dach",
                 .quantity = *Decimal::parse("1.0"),
                 .unit = "Pauschal",
                 .unit_price = 1000,
                 .discount_percent = *Decimal::parse("0"),
                 .net = 1000,
                 .tax_code = "S19",
                 .tax_rate_percent = *Decimal::parse("19")}},
      .tax_groups = {{.code = "S19", .label = "USt 19 %", .rate_percent = *Decimal::parse("19"), .net = 1000, .tax = 190}},
      .totals = {1000, 190, 1190},
  };
  EXPECT_EQ(to_compact_text(testing::checked_value(preview)),
            R"({"lines":[{"position":1,"description":"Dach","quantity":"1.0","unit":"Pauschal","unit_price":1000,)"
            R"("discount_percent":"0","net":1000,"tax_code":"S19","tax_rate_percent":"19"}],)"
            R"("tax_groups":[{"code":"S19","label":"USt 19 %","treatment":"taxable","rate_percent":"19","net":1000,"tax":190}],)"
            R"("totals":{"net":1000,"tax":190,"gross":1190}})");
  // An empty preview writes empty arrays and zero totals, not nulls or absent keys.
  EXPECT_EQ(to_compact_text(OrderedJson(DraftPreview{})),
            R"({"lines":[],"tax_groups":[],"totals":{"net":0,"tax":0,"gross":0}})");

  // Converting the ordered value to `Json` sorts its keys, so `description` comes first here while
  // the ordered form starts with `position`. The values themselves stay the same.
  EXPECT_EQ(to_compact_text(Json(OrderedJson(preview.lines[0]))),
            R"({"description":"Dach","discount_percent":"0","net":1000,"position":1,"quantity":"1.0",)"
            R"("tax_code":"S19","tax_rate_percent":"19","unit":"Pauschal","unit_price":1000})");
  EXPECT_EQ(to_compact_text(Json(OrderedJson(preview.tax_groups[0]))),
            R"({"code":"S19","label":"USt 19 %","net":1000,"rate_percent":"19","tax":190,"treatment":"taxable"})");
  EXPECT_EQ(to_compact_text(Json(OrderedJson(preview.totals))), R"({"gross":1190,"net":1000,"tax":190})");

  // Lists read back element by element and must equal the original records, including the scale of
  // "1.0" as written.
  auto lines = from_json_text<std::vector<store::CalculatedLine>>(to_compact_text(OrderedJson(preview)["lines"]));
  ASSERT_TRUE(lines) << lines.error().text();
  EXPECT_EQ(*lines, preview.lines);
  // One bad element refuses the whole list. The second object is empty, so its first declared
  // field is reported as missing at column 85, its closing brace, counted from the start of the
  // list.
  auto bad_list = from_json_text<std::vector<store::TaxGroup>>(R"([{"code":"S","label":"l","treatment":"taxable","rate_percent":"1","net":1,"tax":0},{}])");
  ASSERT_FALSE(bad_list);
  EXPECT_EQ(bad_list.error().text(), "missing field `code` at line 1 column 85");
}

}  // namespace
}  // namespace korvanta::core::invoice
