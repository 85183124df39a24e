/*
 * Pins the JSON form of a damaged panel: its keys and German labels, what the reader accepts, the
 * exact wording of its refusals, and the form written back. Accepted inputs go through both
 * readers, the one working on text and the one working on a parsed value, and must give the same
 * output. OrderedJson writes fields in declaration order and Json sorts them by key, so the reader
 * has to cope with either order.
 */
#include "core/pdr/panel.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"

#include <gtest/gtest.h>

namespace korvanta::core::pdr {
namespace {

// Gives the compact JSON of a read entry, or the error in angle brackets. A refused input
// therefore shows its reason in the failed comparison instead of needing a separate check before
// the dereference.
std::string written(const JsonResult<store::PanelEntry>& e) {
  return e ? to_compact_text(OrderedJson(*e)) : "<error: " + e.error().message + ">";
}

TEST(Panels, KeysLabelsAndOrder) {
  const std::pair<const char*, const char*> expected[] = {
      {"stossfaenger_vorne", "Stoßfänger vorne"},
      {"motorhaube", "Motorhaube"},
      {"kotfluegel_vl", "Kotflügel vorne links"},
      {"kotfluegel_vr", "Kotflügel vorne rechts"},
      {"a_saeule_l", "A-Säule links"},
      {"a_saeule_r", "A-Säule rechts"},
      {"dach", "Dach"},
      {"dachholm_l", "Dachholm links"},
      {"dachholm_r", "Dachholm rechts"},
      {"tuer_vl", "Tür vorne links"},
      {"tuer_vr", "Tür vorne rechts"},
      {"tuer_hl", "Tür hinten links"},
      {"tuer_hr", "Tür hinten rechts"},
      {"schweller_l", "Schweller links"},
      {"schweller_r", "Schweller rechts"},
      {"seitenwand_hl", "Seitenwand hinten links"},
      {"seitenwand_hr", "Seitenwand hinten rechts"},
      {"heckklappe", "Heckklappe / Kofferraumdeckel"},
      {"stossfaenger_hinten", "Stoßfänger hinten"},
  };
  // Ties the table to the enum: a new panel without a row here stops the build, and the loop below
  // cannot run past the table.
  static_assert(std::size(expected) == store::kPanelCount);
  for (std::size_t i = 0; i < store::kPanelCount; ++i) {
    // The table is read by enum value, so its rows must stand in enum order. Moving an enumerator
    // breaks this test even if its key and label stay the same.
    auto panel = static_cast<store::Panel>(i);
    EXPECT_EQ(store::panel_key(panel), expected[i].first);
    EXPECT_EQ(panel_label(panel), expected[i].second);
    EXPECT_EQ(store::from_key<store::Panel>(expected[i].first), panel);
  }
  // Spells the umlaut as its two UTF-8 bytes, so the check does not depend on how this source file
  // is encoded. The escape ends before the "r" because that is not a hex digit.
  EXPECT_EQ(panel_label(store::Panel::tuer_vl), "T\xc3\xbcr vorne links");
  // Keys match exactly: no folding of case, no trimming of blanks or a line break, and an empty
  // key is no panel.
  for (const char* key : {"Dach", " dach", "dach ", "", "tuer_vl\n"}) EXPECT_EQ(store::from_key<store::Panel>(key), std::nullopt) << key;
}

TEST(PanelEntryJson, ReadsAndWritesBack) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  // The inputs show where the reader is lenient and the outputs show the one form written back.
  // Absent optional fields become null, and the pricing tag moves to the front. 4294967295 is the
  // largest 32-bit count and still passes. Units are kept as decimal text, so "2.50" keeps its
  // zero, whereas "1e1" comes back as "10".
  const Case cases[] = {
      {"optional keys absent are written as null",
       R"({"panel":"dach","aluminium":false,"adhesive":true,"pricing":{"kind":"price","amount":15000}})",
       R"({"panel":"dach","aluminium":false,"adhesive":true,"dent_count":null,"pricing":{"kind":"price","amount":15000},"note":null})"},
      {"an unknown key is dropped",
       R"({"label":"x","panel":"dach","aluminium":false,"adhesive":false,"dent_count":0,"note":"n","pricing":{"kind":"price","amount":1}})",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":0,"pricing":{"kind":"price","amount":1},"note":"n"})"},
      {"the tag after the field; units keep their digits",
       R"({"panel":"tuer_vl","aluminium":true,"adhesive":false,"dent_count":4294967295,"pricing":{"units":"2.50","kind":"labour"}})",
       R"({"panel":"tuer_vl","aluminium":true,"adhesive":false,"dent_count":4294967295,"pricing":{"kind":"labour","units":"2.50"},"note":null})"},
      {"the other variant's field is skipped",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price","units":"2","amount":100}})",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":null,"pricing":{"kind":"price","amount":100},"note":null})"},
      {"a negative amount is read; validation refuses it",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":-100}})",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":null,"pricing":{"kind":"price","amount":-100},"note":null})"},
      {"positional forms",
       R"(["motorhaube",false,false,null,["labour","1e1"],null])",
       R"({"panel":"motorhaube","aluminium":false,"adhesive":false,"dent_count":null,"pricing":{"kind":"labour","units":"10"},"note":null})"},
      {"panel as a one-key object",
       R"({"panel":{"dach":null},"aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":1}})",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":null,"pricing":{"kind":"price","amount":1},"note":null})"},
  };
  for (const auto& c : cases) {
    // Reads straight from the text; the lines below repeat the case from a parsed value, because
    // the two readers could drift apart.
    EXPECT_EQ(written(from_json_text<store::PanelEntry>(c.in)), c.out) << c.what;
    auto value = parse_json(c.in);
    // Stops the test here, since the next line dereferences the value.
    ASSERT_TRUE(value) << c.what;
    EXPECT_EQ(written(from_json_value<store::PanelEntry>(*value)), c.out) << c.what;
  }
}

TEST(PanelEntryJson, Refusals) {
  struct Case {
    const char* what;
    const char* in;
    const char* error;
  };
  // Messages are compared whole, so a change in wording or in the listed variants shows up here.
  // The first input lacks both aluminium and pricing, and the error names aluminium because it is
  // declared earlier. The count 4294967296 is one more than 32 bits hold. Arrays are judged by
  // length: pricing needs a tag and one value, the entry needs six values. An entry that is too
  // short reports its length, one that is too long reports trailing characters, and an empty
  // pricing array counts as a missing tag.
  const Case cases[] = {
      {"first missing field in declaration order", R"({"panel":"dach","adhesive":true})", "missing field `aluminium`"},
      {"duplicate key in text",
       R"({"panel":"dach","aluminium":false,"adhesive":true,"adhesive":false,"pricing":{"kind":"price","amount":1}})",
       "duplicate field `adhesive`"},
      {"panel in capitals",
       R"({"panel":"Dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":1}})",
       "unknown variant `Dach`, expected one of `stossfaenger_vorne`, `motorhaube`, `kotfluegel_vl`, "
       "`kotfluegel_vr`, `a_saeule_l`, `a_saeule_r`, `dach`, `dachholm_l`, `dachholm_r`, `tuer_vl`, `tuer_vr`, "
       "`tuer_hl`, `tuer_hr`, `schweller_l`, `schweller_r`, `seitenwand_hl`, `seitenwand_hr`, `heckklappe`, "
       "`stossfaenger_hinten`"},
      {"panel with a blank",
       R"({"panel":"dach ","aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":1}})",
       "unknown variant `dach `, expected one of `stossfaenger_vorne`, `motorhaube`, `kotfluegel_vl`, "
       "`kotfluegel_vr`, `a_saeule_l`, `a_saeule_r`, `dach`, `dachholm_l`, `dachholm_r`, `tuer_vl`, `tuer_vr`, "
       "`tuer_hl`, `tuer_hr`, `schweller_l`, `schweller_r`, `seitenwand_hl`, `seitenwand_hr`, `heckklappe`, "
       "`stossfaenger_hinten`"},
      {"negative dent count",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":-1,"pricing":{"kind":"price","amount":1}})",
       "invalid value: integer `-1`, expected u32"},
      {"fractional dent count",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":3.5,"pricing":{"kind":"price","amount":1}})",
       "invalid type: floating point `3.5`, expected u32"},
      {"dent count beyond 32 bits",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":4294967296,"pricing":{"kind":"price","amount":1}})",
       "invalid value: integer `4294967296`, expected u32"},
      {"dent count as a string",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"dent_count":"3","pricing":{"kind":"price","amount":1}})",
       "invalid type: string \"3\", expected u32"},
      {"units as a JSON number",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"labour","units":2.5}})",
       "invalid type: floating point `2.5`, expected a Decimal type representing a fixed-point number"},
      {"tag in capitals",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"Labour","units":"2"}})",
       "unknown variant `Labour`, expected `price` or `labour`"},
      {"tag missing", R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"units":"2"}})",
       "missing field `kind`"},
      {"tag twice in text",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price","kind":"price","amount":1}})",
       "duplicate field `kind`"},
      {"tag of the wrong type",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":1,"amount":1}})",
       "invalid type: integer `1`, expected variant identifier"},
      {"field missing", R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price"}})",
       "missing field `amount`"},
      {"fractional amount",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":150.5}})",
       "invalid type: floating point `150.5`, expected i64"},
      {"amount as a string",
       R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":"150"}})",
       "invalid type: string \"150\", expected i64"},
      {"pricing of the wrong type", R"({"panel":"dach","aluminium":false,"adhesive":false,"pricing":"price"})",
       "invalid type: string \"price\", expected internally tagged enum PanelPricing"},
      {"empty positional pricing", R"(["dach",false,false,null,[],null])", "missing field `kind`"},
      {"positional pricing without its value", R"(["dach",false,false,null,["price"],null])",
       "invalid length 1, expected tuple of a tag and one field"},
      {"positional pricing too long", R"(["dach",false,false,null,["price",1,2],null])",
       "invalid length 3, expected tuple of a tag and one field"},
      {"five positional values", R"(["dach",false,false,null,["price",1]])",
       "invalid length 5, expected struct PanelEntry with 6 elements"},
      {"seven positional values", R"(["dach",false,false,null,["price",1],null,1])", "trailing characters"},
      {"not an object", "3", "invalid type: integer `3`, expected struct PanelEntry"},
  };
  for (const auto& c : cases) {
    auto e = from_json_text<store::PanelEntry>(c.in);
    // Ends the test at the first input that is accepted after all, because there would be no error
    // to read on the next line.
    ASSERT_FALSE(e) << c.what;
    EXPECT_EQ(e.error().message, c.error) << c.what;
  }
  // A null panel is refused too.
  EXPECT_FALSE(from_json_text<store::PanelEntry>(
      R"({"panel":null,"aluminium":false,"adhesive":false,"pricing":{"kind":"price","amount":1}})"));
}

TEST(PanelEntryJson, SortedValueFormReadsBackTheSame) {
  // Sets aluminium by omission, so the default false must also appear in the output.
  store::PanelEntry entry{.panel = store::Panel::a_saeule_r, .adhesive = true, .dent_count = 7,
                          .pricing = store::PanelPricing::labour(Decimal::parse("2.50").value()), .note = "Ecke"};
  // Conversion to Json sorts the keys, in the nested pricing as well. Reading that text back and
  // writing it through OrderedJson must restore the declaration order without losing a field or
  // the zero in "2.50".
  const Json sorted(entry);
  EXPECT_EQ(to_compact_text(sorted),
            R"({"adhesive":true,"aluminium":false,"dent_count":7,"note":"Ecke","panel":"a_saeule_r",)"
            R"("pricing":{"kind":"labour","units":"2.50"}})");
  auto back = from_json_text<store::PanelEntry>(to_compact_text(sorted));
  ASSERT_TRUE(back);
  EXPECT_EQ(to_compact_text(OrderedJson(*back)),
            R"({"panel":"a_saeule_r","aluminium":false,"adhesive":true,"dent_count":7,)"
            R"("pricing":{"kind":"labour","units":"2.50"},"note":"Ecke"})");
  // Sorting puts "amount" before "kind", so for a price the tag comes after its field. That is why
  // the reader must not insist on seeing the tag first.
  EXPECT_EQ(to_compact_text(Json(store::PanelPricing::price(5))), R"({"amount":5,"kind":"price"})");
}

}  // namespace
}  // namespace korvanta::core::pdr
