/*
 * These tests fix the behaviour of a work catalog of groups and priced items: how it is read from
 * JSON, how it is checked, and what the built-in starter catalog holds. The validation tests parse
 * a JSON text into a catalog, run it through the validator, and compare either the reported field
 * errors or the trimmed catalog written back as JSON. The starter tests compare the generated
 * catalog with two hand-written tables that run in the same group order, so a change to the
 * starter data has to be made in those tables too. The last test checks which starter groups
 * remain to be installed beside groups already stored.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/pdr/starter_catalog.hpp"
#include "core/pdr/work_catalog.hpp"
#include "core/tests/master_data_support.hpp"

namespace korvanta::core::pdr {
namespace {

using testing::field_errors_of;
using testing::repeated;

// Parses a catalog that the test expects to be readable. A parse failure throws with the parser's
// own text, so a typing mistake in a test's JSON shows up as that message instead of as a puzzling
// validation result. Texts that are meant to be refused call from_json_text directly.
store::WorkCatalog catalog_of(std::string_view text) {
  auto catalog = from_json_text<store::WorkCatalog>(text);
  if (!catalog) throw std::runtime_error(catalog.error().text());
  return std::move(*catalog);
}

// Comparing whole catalogs as text also pins the member names, their order and the explicit null
// for absent optionals, which comparing the structs would not show.
std::string catalog_text(const store::WorkCatalog& catalog) { return to_compact_text(OrderedJson(catalog)); }

// One group of one labour item, the item's members given as JSON text.
std::string one_item(std::string_view key, std::string_view code, std::string_view description,
                     std::string_view price = "0", std::string_view name = "\"Dach\"") {
  // The arguments are pasted in unquoted and unescaped, so a caller passes a complete JSON value:
  // a string brings its own quotes, as in "k" with them, while null and -1 go in bare. This is
  // what lets a test put a value of the wrong type in any of these places.
  return "{\"groups\":[{\"name\":" + std::string(name) +
         ",\"section\":\"labour\",\"panel\":null,\"items\":[{\"key\":" + std::string(key) +
         ",\"code\":" + std::string(code) + ",\"description\":" + std::string(description) +
         ",\"unit_price\":" + std::string(price) + "}]}]}";
}

// Each case lists the complete expected error list, so a missing, extra or reordered finding
// fails. Within an item the order is key, description, price, and a group's name comes before its
// items.
TEST(WorkCatalogValidation, FindingsInCatalogOrder) {
  // The length limit counts characters, not bytes: 500 times ä is 1000 bytes in UTF-8 and still
  // has to pass, while 501 plain letters are one too many.
  const std::string d500 = "\"" + repeated("ä", 500) + "\"";
  const std::string d501 = "\"" + repeated("a", 501) + "\"";
  // 502 characters as sent, 500 once the outer spaces are gone. It passes only if trimming happens
  // before the length is measured.
  const std::string d502_padded = "\" " + repeated("a", 500) + " \"";
  struct Case {
    std::string name;
    // JSON text of the whole catalog. It must parse, because only the validator's findings are
    // under test here.
    std::string catalog;
    // Pairs of field path and error code. The path carries no group or item index, so two items
    // with the same fault give two equal entries.
    FieldErrors errors;
  };
  // An empty or blank key is reported as duplicate, not as required, even when it is the only key.
  // Keys are compared across all groups, after trimming and with case kept: " st-mh-01 " clashes
  // with a later "st-mh-01", but "ST-MH-01" counts as a different key, so that case expects one
  // error and not two.
  const Case cases[] = {
      {"empty catalog", R"({"groups":[]})", {}},
      {"group without items", R"({"groups":[{"name":"Dach","section":"paint","items":[]}]})", {}},
      {"blank group name",
       R"({"groups":[{"name":"   ","section":"labour","items":[]}]})",
       {{"groups.name", "required"}}},
      {"empty key", one_item(R"("")", "null", R"("Antenne")"), {{"groups.items.key", "duplicate"}}},
      {"blank key", one_item(R"("   ")", "null", R"("Antenne")"), {{"groups.items.key", "duplicate"}}},
      {"description of 500 characters, each two bytes", one_item(R"("k")", "null", d500), {}},
      {"description of 501 characters", one_item(R"("k")", "null", d501), {{"groups.items.description", "too_long"}}},
      {"padded description trimmed to 500", one_item(R"("k")", "null", d502_padded), {}},
      {"price 0", one_item(R"("k")", "null", R"("x")", "0"), {}},
      {"price -1", one_item(R"("k")", "null", R"("x")", "-1"), {{"groups.items.unit_price", "must_not_be_negative"}}},
      {"empty description before negative price",
       one_item(R"("k")", "null", R"("  ")", "-5"),
       {{"groups.items.description", "required"}, {"groups.items.unit_price", "must_not_be_negative"}}},
      {"key repeated in a later group after trimming",
       R"({"groups":[{"name":"A","section":"labour","items":[{"key":" st-mh-01 ","description":"x","unit_price":0}]},)"
       R"({"name":"B","section":"parts","items":[{"key":"st-mh-01","description":"y","unit_price":0},)"
       R"({"key":"ST-MH-01","description":"z","unit_price":0}]}]})",
       {{"groups.items.key", "duplicate"}}},
      {"every fault of several items, positions not kept",
       R"({"groups":[{"name":"","section":"labour","items":[{"key":"a","description":"","unit_price":0},)"
       R"({"key":"a","description":"","unit_price":-1}]}]})",
       {{"groups.name", "required"},
        {"groups.items.description", "required"},
        {"groups.items.key", "duplicate"},
        {"groups.items.description", "required"},
        {"groups.items.unit_price", "must_not_be_negative"}}},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case name
    // tells which one failed.
    EXPECT_EQ(field_errors_of(validate_work_catalog(catalog_of(c.catalog))), c.errors) << c.name;
  }
}

// On success the validator hands back a catalog with its texts trimmed, and callers need to go on
// with that result, since the input still holds the padded texts.
TEST(WorkCatalogValidation, AnswersTheTrimmedCatalog) {
  // Group name, key, code and description are all padded here, so a field left out of the trimming
  // shows up in the text comparison below.
  const auto valid = validate_work_catalog(
      catalog_of(one_item(R"(" st-mh-01 ")", R"(" MH01 ")", R"(" Motorhaube aus-/einbauen ")", "0", R"(" Dach ")")));
  // The error is only asked for when the check fails, as the streamed part of a GoogleTest
  // assertion is not evaluated otherwise. ASSERT is needed because the next step dereferences the
  // result.
  ASSERT_TRUE(valid) << valid.error().message();
  EXPECT_EQ(catalog_text(*valid),
            R"({"groups":[{"name":"Dach","section":"labour","panel":null,"items":[{"key":"st-mh-01","code":"MH01",)"
            R"("description":"Motorhaube aus-/einbauen","unit_price":0}]}]})");

  // A code of nothing but spaces becomes an absent code, not an empty string and not an error.
  // This differs from a blank description, which is refused as required.
  const auto blank_code = validate_work_catalog(catalog_of(one_item(R"("k")", R"("  ")", R"("x")")));
  ASSERT_TRUE(blank_code);
  EXPECT_EQ(blank_code->groups[0].items[0].code, std::nullopt);
}

// Reading and validating are separate steps: the parser refuses wrong shapes, types and section
// names, while faults such as a blank name or a negative price get through it and are left to the
// validator.
TEST(WorkCatalogJson, ReadsBothFormsAndRefusesMalformedValues) {
  // Unknown keys are dropped, absent optionals read as none, the array forms have exact lengths.
  EXPECT_EQ(catalog_text(catalog_of(
                R"({"groups":[{"name":"Dach","section":"parts","colour":"red","items":[{"key":"k","description":"d",)"
                R"("unit_price":5,"extra":1}]}]})")),
            R"({"groups":[{"name":"Dach","section":"parts","panel":null,"items":[{"key":"k","code":null,)"
            R"("description":"d","unit_price":5}]}]})");
  // The array form gives values by position. From the outside in: the catalog holds one element,
  // its list of groups; a group is name, section, panel, items; an item is key, code, description,
  // price. Writing always gives the object form, whichever form was read.
  EXPECT_EQ(catalog_text(catalog_of(R"([[["Dach","parts","dach",[["k","T-1","d",7]]]]])")),
            R"({"groups":[{"name":"Dach","section":"parts","panel":"dach","items":[{"key":"k","code":"T-1",)"
            R"("description":"d","unit_price":7}]}]})");

  struct Case {
    // Text handed to the parser as it stands. The columns in the expected messages depend on its
    // exact length, so adding even a space moves them.
    std::string text;
    // Full message with its position, compared word for word.
    std::string error;
  };
  // Columns count from 1 and name the last character read when the fault was noticed. A missing
  // field shows only at the closing brace of its object: in the second case the opening takes 11
  // characters, the name member with its comma 12 and the section member 18, so the brace is
  // column 42. A wrong value is reported at its own last character, as with the final digit of 1.5
  // at column 124.
  const Case refused[] = {
      {R"({})", "missing field `groups` at line 1 column 2"},
      {R"({"groups":[{"name":"A","section":"labour"}]})", "missing field `items` at line 1 column 42"},
      {R"({"groups":[{"name":"A","name":"B","section":"labour","items":[]}]})",
       "duplicate field `name` at line 1 column 29"},
      {one_item(R"("k")", "null", R"("d")", "1.5"),
       "invalid type: floating point `1.5`, expected i64 at line 1 column 124"},
      {R"({"groups":[{"name":"A","section":"varnish","items":[]}]})",
       "unknown variant `varnish`, expected one of `labour`, `paint`, `parts`, `extras` at line 1 column 42"},
      {R"({"groups":[["A","labour",null]]})",
       "invalid length 3, expected struct CatalogGroup with 4 elements at line 1 column 30"},
  };
  for (const auto& c : refused) {
    auto read = from_json_text<store::WorkCatalog>(c.text);
    // Reading the error is only meaningful after a failed parse, so a text that is accepted by
    // mistake ends the test here.
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().text(), c.error) << c.text;
  }
}

// ---- Starter catalog --------------------------------------------------------------------------

struct StarterRow {
  // Not unique by itself: "Dach" stands once under labour and once under parts. Name and section
  // together tell the groups apart.
  std::string_view name;
  // Stored key of the section. The value "parts" also switches on the extra prefix in the expected
  // keys and codes.
  std::string_view section;
  std::string_view panel;  // "" for none
  // Upper-case stem of the item codes, and in lower case of the item keys. Labour and parts groups
  // for the same panel share it, so the parts prefix is what keeps their keys distinct.
  std::string_view code;
  // Number of items in the group. Item numbers run from 1 to this value without gaps.
  std::size_t entries;
};

// The groups as the workshop sees them, in order.
constexpr StarterRow kStarterRows[] = {
    {"Motorhaube", "labour", "motorhaube", "MH", 7},
    {"Dach", "labour", "dach", "DA", 10},
    {"Kotflügel vorne links", "labour", "kotfluegel_vl", "KVL", 6},
    {"Kotflügel vorne rechts", "labour", "kotfluegel_vr", "KVR", 6},
    {"Tür vorne links", "labour", "tuer_vl", "TVL", 8},
    {"Tür vorne rechts", "labour", "tuer_vr", "TVR", 8},
    {"Tür hinten links", "labour", "tuer_hl", "THL", 7},
    {"Tür hinten rechts", "labour", "tuer_hr", "THR", 7},
    {"Seitenwand hinten links", "labour", "seitenwand_hl", "SHL", 6},
    {"Seitenwand hinten rechts", "labour", "seitenwand_hr", "SHR", 5},
    {"Heckklappe / Kofferraumdeckel", "labour", "heckklappe", "HK", 6},
    {"Schweller links", "labour", "schweller_l", "SL", 2},
    {"Schweller rechts", "labour", "schweller_r", "SR", 2},
    {"A-Säule links", "labour", "a_saeule_l", "AL", 1},
    {"A-Säule rechts", "labour", "a_saeule_r", "AR", 1},
    {"Dachholm links", "labour", "dachholm_l", "HL", 2},
    {"Dachholm rechts", "labour", "dachholm_r", "HR", 2},
    {"Stoßfänger vorne", "labour", "stossfaenger_vorne", "SV", 3},
    {"Stoßfänger hinten", "labour", "stossfaenger_hinten", "SH", 2},
    {"Diagnose und Elektronik", "labour", "", "EL", 3},
    {"Dellenentfernung: Allgemein", "labour", "", "DE", 4},
    {"Zusatzarbeiten", "labour", "", "ZA", 7},
    {"Aus-/Einbau pauschal", "labour", "", "PA", 1},
    {"Motorhaube", "parts", "motorhaube", "MH", 5},
    {"Dach", "parts", "dach", "DA", 5},
    {"Heckklappe / Kofferraumdeckel", "parts", "heckklappe", "HK", 4},
    {"Dachholm links", "parts", "dachholm_l", "HL", 1},
    {"Dachholm rechts", "parts", "dachholm_r", "HR", 1},
    {"Kotflügel vorne links", "parts", "kotfluegel_vl", "KVL", 3},
    {"Kotflügel vorne rechts", "parts", "kotfluegel_vr", "KVR", 3},
    {"Tür vorne links", "parts", "tuer_vl", "TVL", 5},
    {"Tür vorne rechts", "parts", "tuer_vr", "TVR", 5},
    {"Tür hinten links", "parts", "tuer_hl", "THL", 5},
    {"Tür hinten rechts", "parts", "tuer_hr", "THR", 5},
    {"Seitenwand hinten links", "parts", "seitenwand_hl", "SHL", 3},
    {"Seitenwand hinten rechts", "parts", "seitenwand_hr", "SHR", 3},
    {"Schweller links", "parts", "schweller_l", "SL", 1},
    {"Schweller rechts", "parts", "schweller_r", "SR", 1},
    {"A-Säule links", "parts", "a_saeule_l", "AL", 1},
    {"A-Säule rechts", "parts", "a_saeule_r", "AR", 1},
    {"Stoßfänger vorne", "parts", "stossfaenger_vorne", "SV", 2},
    {"Stoßfänger hinten", "parts", "stossfaenger_hinten", "SH", 2},
    {"Verbrauchsmaterial", "parts", "", "VM", 3},
};

// Works byte by byte, which is enough for the plain ASCII codes it is given but would not turn Ü
// into ü. The cast to unsigned char is required because std::tolower is undefined for negative
// values, which bytes above 127 have where char is signed.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST(StarterCatalog, GroupsAndEntryNumbering) {
  const store::WorkCatalog catalog = default_work_catalog();
  // ASSERT, because the loop uses the same index for the catalog and the table and would read past
  // the shorter one if the sizes differed.
  ASSERT_EQ(catalog.groups.size(), std::size(kStarterRows));
  std::size_t entries = 0;
  for (std::size_t g = 0; g < catalog.groups.size(); ++g) {
    const auto& group = catalog.groups[g];
    const auto& row = kStarterRows[g];
    // Adds the group to every failure reported inside this pass of the loop, with the position
    // counted from 1.
    SCOPED_TRACE(fmt::format("group {} {}", g + 1, row.name));
    EXPECT_EQ(group.name, row.name);
    EXPECT_EQ(store::key_of(group.section), row.section);
    // A group without a panel is compared as an empty text, which matches the "" in the table.
    EXPECT_EQ(group.panel ? store::panel_key(*group.panel) : std::string_view(), row.panel);
    ASSERT_EQ(group.items.size(), row.entries);
    const bool parts = row.section == "parts";
    for (std::size_t i = 0; i < group.items.size(); ++i) {
      const auto& item = group.items[i];
      // The number is the item's place in its group, padded to two digits. The third labour item
      // of Dach is st-da-03 with code DA03, and the first parts item of Dach is st-t-da-01 with
      // code T-DA01. An entry inserted in the middle therefore renumbers every later one in that
      // group, while one added at the end leaves the existing keys alone.
      EXPECT_EQ(item.key, fmt::format("st-{}{}-{:02}", parts ? "t-" : "", lower(row.code), i + 1));
      EXPECT_EQ(item.code, fmt::format("{}{}{:02}", parts ? "T-" : "", row.code, i + 1));
      EXPECT_EQ(item.unit_price, 0);
      // Starter texts must already be free of outer spaces, otherwise validation would change them
      // and the equality check further down would fail.
      EXPECT_EQ(std::string(trim_unicode(item.description)), item.description);
      EXPECT_FALSE(item.description.empty());
    }
    entries += group.items.size();
  }
  // 106 labour entries and 59 parts entries. The total is written out separately so that an entry
  // added to both the catalog and the row table still has to be confirmed here.
  EXPECT_EQ(entries, 165u);

  // The starter catalog has to pass the same rules as an entered one and come out unchanged. This
  // also proves that its keys are unique across all groups, which the loop above does not check
  // directly.
  const auto validated = validate_work_catalog(catalog);
  ASSERT_TRUE(validated) << validated.error().message();
  EXPECT_EQ(*validated, catalog);
  // A second call must build an equal catalog, so nothing may carry over from one call to the
  // next.
  EXPECT_EQ(default_work_catalog(), catalog);
}

// Every entry's text, group by group in starter order: the workshop prints them unchanged, so a
// changed letter is a fault, not a style.
const std::vector<std::vector<std::string_view>> kStarterTexts = {
    {"Motorhaube aus-/einbauen", "Dämmmatte Motorhaube aus-/einbauen", "Dichtung Motorhaube aus-/einbauen",
     "Emblem Motorhaube aus-/einbauen", "Scheibenwaschdüsen aus-/einbauen", "Wasserkastenabdeckung aus-/einbauen",
     "Scheibenwischerarme aus-/einbauen"},
    {"Dachhimmel aus-/einbauen", "Dachhimmel teilweise lösen", "Dachreling links aus-/einbauen",
     "Dachreling rechts aus-/einbauen", "Dachzierleisten aus-/einbauen", "Antenne aus-/einbauen",
     "Innenleuchten und Haltegriffe aus-/einbauen", "Schiebedach aus-/einbauen", "Panoramadach aus-/einbauen",
     "Dachträger aus-/einbauen"},
    {"Radhausschale vorne links aus-/einbauen", "Rad vorne links ab-/anbauen", "Seitenblinker links aus-/einbauen",
     "Scheinwerfer links aus-/einbauen", "Zierleiste Kotflügel vorne links aus-/einbauen",
     "Kotflügel vorne links aus-/einbauen"},
    {"Radhausschale vorne rechts aus-/einbauen", "Rad vorne rechts ab-/anbauen", "Seitenblinker rechts aus-/einbauen",
     "Scheinwerfer rechts aus-/einbauen", "Zierleiste Kotflügel vorne rechts aus-/einbauen",
     "Kotflügel vorne rechts aus-/einbauen"},
    {"Türverkleidung vorne links aus-/einbauen", "Fensterschachtleiste außen vorne links aus-/einbauen",
     "Außenspiegel links aus-/einbauen", "Türgriff vorne links aus-/einbauen",
     "Türzierleiste vorne links aus-/einbauen", "Fensterscheibe vorne links aus-/einbauen",
     "Fensterheber vorne links aus-/einbauen", "Tür vorne links aus-/einbauen"},
    {"Türverkleidung vorne rechts aus-/einbauen", "Fensterschachtleiste außen vorne rechts aus-/einbauen",
     "Außenspiegel rechts aus-/einbauen", "Türgriff vorne rechts aus-/einbauen",
     "Türzierleiste vorne rechts aus-/einbauen", "Fensterscheibe vorne rechts aus-/einbauen",
     "Fensterheber vorne rechts aus-/einbauen", "Tür vorne rechts aus-/einbauen"},
    {"Türverkleidung hinten links aus-/einbauen", "Fensterschachtleiste außen hinten links aus-/einbauen",
     "Türgriff hinten links aus-/einbauen", "Türzierleiste hinten links aus-/einbauen",
     "Fensterscheibe hinten links aus-/einbauen", "Fensterheber hinten links aus-/einbauen",
     "Tür hinten links aus-/einbauen"},
    {"Türverkleidung hinten rechts aus-/einbauen", "Fensterschachtleiste außen hinten rechts aus-/einbauen",
     "Türgriff hinten rechts aus-/einbauen", "Türzierleiste hinten rechts aus-/einbauen",
     "Fensterscheibe hinten rechts aus-/einbauen", "Fensterheber hinten rechts aus-/einbauen",
     "Tür hinten rechts aus-/einbauen"},
    {"Radhausschale hinten links aus-/einbauen", "Rad hinten links ab-/anbauen",
     "Seitenverkleidung Kofferraum links aus-/einbauen", "Rückleuchte links aus-/einbauen",
     "Tankklappe aus-/einbauen", "Zierleiste C-Säule links aus-/einbauen"},
    {"Radhausschale hinten rechts aus-/einbauen", "Rad hinten rechts ab-/anbauen",
     "Seitenverkleidung Kofferraum rechts aus-/einbauen", "Rückleuchte rechts aus-/einbauen",
     "Zierleiste C-Säule rechts aus-/einbauen"},
    {"Verkleidung Heckklappe aus-/einbauen", "Heckspoiler aus-/einbauen", "Heckscheibenwischer aus-/einbauen",
     "Emblem und Schriftzug aus-/einbauen", "Griffleiste mit Kennzeichenleuchten aus-/einbauen",
     "Heckklappe aus-/einbauen"},
    {"Schwellerverkleidung links aus-/einbauen", "Einstiegsleisten links aus-/einbauen"},
    {"Schwellerverkleidung rechts aus-/einbauen", "Einstiegsleisten rechts aus-/einbauen"},
    {"Verkleidung A-Säule links aus-/einbauen"},
    {"Verkleidung A-Säule rechts aus-/einbauen"},
    {"Verkleidung Dachholm links aus-/einbauen", "Kopfairbag-Abdeckung links lösen"},
    {"Verkleidung Dachholm rechts aus-/einbauen", "Kopfairbag-Abdeckung rechts lösen"},
    {"Stoßfänger vorne aus-/einbauen", "Nebelscheinwerfer aus-/einbauen", "Parksensoren vorne aus-/einbauen"},
    {"Stoßfänger hinten aus-/einbauen", "Parksensoren hinten aus-/einbauen"},
    {"Fehlerspeicher auslesen und löschen", "Fahrerassistenzsysteme kalibrieren", "Batterie ab-/anklemmen"},
    {"Rüstzeit", "Rüstzeit Klebetechnik", "Finish / Politur", "Erschwerter Zugang"},
    {"Hol- und Bringservice", "Fahrzeugwäsche", "Innenreinigung", "Verbringungskosten", "Folie demontieren",
     "Folie montieren", "Ersatzfahrzeug / Leihwagen"},
    {"Diverse Aus-/Einbauarbeiten (pauschal)"},
    {"Clips Dämmmatte Motorhaube", "Dichtung Motorhaube", "Emblem Motorhaube", "Scheibenwaschdüse",
     "Gummipuffer Motorhaube"},
    {"Clips Dachhimmel", "Dachzierleiste links", "Dachzierleiste rechts", "Dichtung Antennenfuß",
     "Klebeband Dachreling"},
    {"Clips Verkleidung Heckklappe", "Emblem / Schriftzug", "Dichtung Heckklappe", "Klebeband Heckspoiler"},
    {"Clips Verkleidung Dachholm links"},
    {"Clips Verkleidung Dachholm rechts"},
    {"Clips Radhausschale vorne links", "Befestigungsschrauben Kotflügel links", "Dichtung Kotflügel vorne links"},
    {"Clips Radhausschale vorne rechts", "Befestigungsschrauben Kotflügel rechts", "Dichtung Kotflügel vorne rechts"},
    {"Clips Türverkleidung vorne links", "Feuchtigkeitsschutzfolie Tür vorne links",
     "Fensterschachtleiste außen vorne links", "Dichtung Türgriff vorne links", "Zierleiste Tür vorne links"},
    {"Clips Türverkleidung vorne rechts", "Feuchtigkeitsschutzfolie Tür vorne rechts",
     "Fensterschachtleiste außen vorne rechts", "Dichtung Türgriff vorne rechts", "Zierleiste Tür vorne rechts"},
    {"Clips Türverkleidung hinten links", "Feuchtigkeitsschutzfolie Tür hinten links",
     "Fensterschachtleiste außen hinten links", "Dichtung Türgriff hinten links", "Zierleiste Tür hinten links"},
    {"Clips Türverkleidung hinten rechts", "Feuchtigkeitsschutzfolie Tür hinten rechts",
     "Fensterschachtleiste außen hinten rechts", "Dichtung Türgriff hinten rechts", "Zierleiste Tür hinten rechts"},
    {"Clips Seitenverkleidung Kofferraum links", "Clips Radhausschale hinten links", "Dichtung Rückleuchte links"},
    {"Clips Seitenverkleidung Kofferraum rechts", "Clips Radhausschale hinten rechts", "Dichtung Rückleuchte rechts"},
    {"Clips Schwellerverkleidung links"},
    {"Clips Schwellerverkleidung rechts"},
    {"Clips Verkleidung A-Säule links"},
    {"Clips Verkleidung A-Säule rechts"},
    {"Clips Stoßfänger vorne", "Halter Stoßfänger vorne"},
    {"Clips Stoßfänger hinten", "Halter Stoßfänger hinten"},
    {"Doppelseitiges Klebeband", "Karosserieklebstoff", "Hohlraumkonservierung (Dose)"},
};

TEST(StarterCatalog, EveryEntryTextAsWritten) {
  const store::WorkCatalog catalog = default_work_catalog();
  // Guards the shared index into both lists, as the text table is matched to the groups by
  // position alone.
  ASSERT_EQ(catalog.groups.size(), kStarterTexts.size());
  for (std::size_t g = 0; g < catalog.groups.size(); ++g) {
    std::vector<std::string_view> texts;
    // The views point into the catalog's own strings, so the catalog has to outlive this list, as
    // it does here.
    for (const auto& item : catalog.groups[g].items) texts.push_back(item.description);
    // Comparing whole lists catches a missing, extra or moved entry as well as a changed letter.
    EXPECT_EQ(texts, kStarterTexts[g]) << "group " << g + 1 << " " << catalog.groups[g].name;
  }
}

// Looks entries up by key instead of by position, which ties particular keys to their texts: the
// position tests check numbering and wording separately, this one checks the two together.
TEST(StarterCatalog, EntryTexts) {
  const store::WorkCatalog catalog = default_work_catalog();
  std::map<std::string, std::string> by_key;
  for (const auto& group : catalog.groups) {
    for (const auto& item : group.items) by_key[item.key] = item.description;
  }
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"st-mh-01", "Motorhaube aus-/einbauen"},
      {"st-da-03", "Dachreling links aus-/einbauen"},
      {"st-da-10", "Dachträger aus-/einbauen"},
      {"st-tvl-01", "Türverkleidung vorne links aus-/einbauen"},
      {"st-tvl-03", "Außenspiegel links aus-/einbauen"},
      {"st-tvr-08", "Tür vorne rechts aus-/einbauen"},
      {"st-thl-03", "Türgriff hinten links aus-/einbauen"},
      {"st-thr-07", "Tür hinten rechts aus-/einbauen"},
      {"st-shr-05", "Zierleiste C-Säule rechts aus-/einbauen"},
      {"st-de-03", "Finish / Politur"},
      {"st-pa-01", "Diverse Aus-/Einbauarbeiten (pauschal)"},
      {"st-t-mh-01", "Clips Dämmmatte Motorhaube"},
      {"st-t-da-01", "Clips Dachhimmel"},
      {"st-t-tvl-05", "Zierleiste Tür vorne links"},
      {"st-t-thr-02", "Feuchtigkeitsschutzfolie Tür hinten rechts"},
      {"st-t-vm-03", "Hohlraumkonservierung (Dose)"},
  };
  // The index operator adds an empty text for an unknown key, so a missing entry fails as a
  // mismatch and does not throw.
  for (const auto& [key, text] : expected) EXPECT_EQ(by_key[std::string(key)], text) << key;

  // The second argument chooses the front doors; false gives the rear ones. The side word is
  // placed into each text as given.
  EXPECT_EQ(door_catalog_items("rechts", false),
            (std::vector<std::string>{
                "Türverkleidung hinten rechts aus-/einbauen", "Fensterschachtleiste außen hinten rechts aus-/einbauen",
                "Türgriff hinten rechts aus-/einbauen", "Türzierleiste hinten rechts aus-/einbauen",
                "Fensterscheibe hinten rechts aus-/einbauen", "Fensterheber hinten rechts aus-/einbauen",
                "Tür hinten rechts aus-/einbauen"}));
  // A front door has one entry more than a rear door, the exterior mirror: 8 against 7.
  EXPECT_EQ(door_catalog_items("links", true).size(), 8u);

  // The group of the catalog's own example, written as stored; panel-less groups write null.
  OrderedJson dach(catalog.groups[24]);
  // Cut down to the first item to keep the expected text short. Index 24 is the parts group Dach:
  // 23 labour groups take 0 to 22, and the parts groups begin with Motorhaube at 23.
  dach["items"] = OrderedJson::array({dach["items"][0]});
  EXPECT_EQ(to_compact_text(dach),
            R"({"name":"Dach","section":"parts","panel":"dach","items":[{"key":"st-t-da-01","code":"T-DA01",)"
            R"("description":"Clips Dachhimmel","unit_price":0}]})");
  // The last group, Verbrauchsmaterial, has no panel. The member must still be written, with null
  // as its value.
  EXPECT_TRUE(OrderedJson(catalog.groups[42])["panel"].is_null());
}

TEST(StarterCatalog, GroupsToInstallGoBySectionAlone) {
  const store::WorkCatalog starter = default_work_catalog();
  // The name matches no starter group, so a starter group can only be held back because of the
  // section.
  auto group = [](store::ItemSection section) { return store::CatalogGroup{.name = "Eigene", .section = section}; };
  struct Case {
    std::string name;
    std::vector<store::CatalogGroup> stored;
    // The starter has 23 labour and 20 parts groups. One stored group of a section holds back
    // every starter group of that section, which leaves 20, 23 or 0 of the 43. Stored paint or
    // extras groups hold back nothing, since the starter has none in those sections.
    std::size_t kept;
    // Section of the first group kept. It stays empty where nothing is kept, and is not looked at
    // then.
    std::string_view first;
  };
  const Case cases[] = {
      {"nothing stored", {}, 43, "labour"},
      {"only paint", {group(store::ItemSection::paint)}, 43, "labour"},
      {"labour stored", {group(store::ItemSection::labour), group(store::ItemSection::extras)}, 20, "parts"},
      {"parts stored", {group(store::ItemSection::parts)}, 23, "labour"},
      {"both stored", {group(store::ItemSection::parts), group(store::ItemSection::labour)}, 0, ""},
  };
  for (const auto& c : cases) {
    const auto kept = starter_groups_to_install(starter.groups, c.stored);
    // The exact count also keeps the index below within the starter list: with 20 kept groups the
    // highest is 23 + 19 = 42.
    ASSERT_EQ(kept.size(), c.kept) << c.name;
    std::set<store::ItemSection> sections;
    for (const auto& g : kept) sections.insert(g.section);
    // Everything kept means both sections are present, nothing kept means none, and any other
    // count must come from a single section.
    EXPECT_EQ(sections.size(), c.kept == 0 ? 0u : c.kept == 43 ? 2u : 1u) << c.name;
    if (!kept.empty()) {
      EXPECT_EQ(store::key_of(kept.front().section), c.first) << c.name;
      // Kept groups keep their starter order.
      const auto start = c.kept == 20 ? 23u : 0u;
      // The kept groups form one unbroken run of the starter list. With only parts left it starts
      // at index 23, behind the labour groups; in the other cases it starts at 0.
      for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], starter.groups[start + i]) << c.name;
    }
  }
}

}  // namespace
}  // namespace korvanta::core::pdr
