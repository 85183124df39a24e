/*
 * Builds the starter work catalog, a fixed set of German work and parts texts grouped by car
 * panel, and picks which of its groups an existing catalog still needs. Each group goes through
 * one helper that derives the keys and codes of its entries from a short group code and their
 * position in the list. The four doors share text generators, because their entries differ only in
 * side and position; the other groups spell out their texts. Labour groups come first, then parts
 * groups.
 */
#include "core/pdr/starter_catalog.hpp"

#include <fmt/format.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <set>
#include <utility>

namespace korvanta::core::pdr {

namespace {

// What sets one door apart from another: its group name, panel and code, plus the two values the
// text generators need. The views point at string literals, so they stay valid for the whole run.
struct Door {
  std::string_view name;
  store::Panel panel;
  std::string_view code;
  std::string_view side;
  bool front;
};

// Both door loops in default_work_catalog walk this table, so its order is the order of the door
// groups in either section, and one code serves a door's labour and its parts.
constexpr std::array<Door, 4> kDoors{{
    {"Tür vorne links", store::Panel::tuer_vl, "TVL", "links", true},
    {"Tür vorne rechts", store::Panel::tuer_vr, "TVR", "rechts", true},
    {"Tür hinten links", store::Panel::tuer_hl, "THL", "links", false},
    {"Tür hinten rechts", store::Panel::tuer_hr, "THR", "rechts", false},
}};

std::string_view position_word(bool front) { return front ? "vorne" : "hinten"; }

// Parts texts for one door. Front and rear doors get the same five parts, so a number means the
// same part on every door: entry 04 is always the door handle seal.
std::vector<std::string> door_part_texts(std::string_view side, bool front) {
  const std::string_view position = position_word(front);
  std::vector<std::string> texts;
  for (std::string_view part : {"Clips Türverkleidung", "Feuchtigkeitsschutzfolie Tür", "Fensterschachtleiste außen",
                                "Dichtung Türgriff", "Zierleiste Tür"}) {
    // For the front left door the first text becomes "Clips Türverkleidung vorne links".
    texts.push_back(fmt::format("{} {} {}", part, position, side));
  }
  return texts;
}

// Changes only the letters A to Z, independent of the locale. The bytes of UTF-8 umlauts pass
// through unchanged.
std::string ascii_lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Entry n of a labour group is "st-{code}-nn" / "{CODE}nn", of a parts group "st-t-{code}-nn" /
// "T-{CODE}nn": labour and parts groups may share a group code without their entries clashing.
void add_group(store::WorkCatalog& catalog, std::string_view name, store::ItemSection section, std::optional<store::Panel> panel,
               std::string_view code, const std::vector<std::string>& texts) {
  const bool parts = section == store::ItemSection::parts;
  // The dash after the t matters: parts code HL gives "st-t-hl", while the labour group of the
  // rear left door, code THL, gives "st-thl". Without it the two would share their keys. The code
  // stem follows the same pattern with "T-HL" and "THL".
  const std::string key_stem = fmt::format("st-{}{}", parts ? "t-" : "", ascii_lowercase(code));
  const std::string code_stem = fmt::format("{}{}", parts ? "T-" : "", code);
  store::CatalogGroup group{.name = std::string(name), .section = section, .panel = panel, .items = {}};
  // Numbers come from the position, starting at 1 and padded to two digits: the third labour text
  // of group MH gets key "st-mh-03" and code "MH03". Inserting or removing a text in the middle
  // renumbers all that follow, while adding one at the end leaves the others as they are.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    group.items.push_back(store::CatalogItem{
        .key = fmt::format("{}-{:02}", key_stem, i + 1),
        .code = fmt::format("{}{:02}", code_stem, i + 1),
        .description = texts[i],
        .unit_price = 0,
    });
  }
  catalog.groups.push_back(std::move(group));
}

}  // namespace

// Labour texts for one door, in the order that add_group turns into entry numbers.
std::vector<std::string> door_catalog_items(std::string_view side, bool front) {
  const std::string_view position = position_word(front);
  std::vector<std::string> texts;
  // Adds position, side and the common ending, so "Türgriff" for the rear right door becomes
  // "Türgriff hinten rechts aus-/einbauen".
  auto add = [&](std::string_view part) {
    texts.push_back(fmt::format("{} {} {} aus-/einbauen", part, position, side));
  };
  add("Türverkleidung");
  add("Fensterschachtleiste außen");
  // Only a front door carries the mirror; its text names the side alone.
  if (front) texts.push_back(fmt::format("Außenspiegel {} aus-/einbauen", side));
  // From here on front and rear numbering differ by one because of the mirror: the handle is TVL04
  // on the front left door but THL03 on the rear left one. A front door ends up with eight
  // entries, a rear door with seven.
  add("Türgriff");
  add("Türzierleiste");
  add("Fensterscheibe");
  add("Fensterheber");
  add("Tür");
  return texts;
}

// Builds a new catalog on each call. Within a section every group needs a code of its own, since
// keys are made from section, code and position alone; a code used twice in one section would
// produce equal keys.
store::WorkCatalog default_work_catalog() {
  store::WorkCatalog catalog;
  add_group(catalog, "Motorhaube", store::ItemSection::labour, store::Panel::motorhaube, "MH",
            {"Motorhaube aus-/einbauen", "Dämmmatte Motorhaube aus-/einbauen", "Dichtung Motorhaube aus-/einbauen",
             "Emblem Motorhaube aus-/einbauen", "Scheibenwaschdüsen aus-/einbauen",
             "Wasserkastenabdeckung aus-/einbauen", "Scheibenwischerarme aus-/einbauen"});
  add_group(catalog, "Dach", store::ItemSection::labour, store::Panel::dach, "DA",
            {"Dachhimmel aus-/einbauen", "Dachhimmel teilweise lösen", "Dachreling links aus-/einbauen",
             "Dachreling rechts aus-/einbauen", "Dachzierleisten aus-/einbauen", "Antenne aus-/einbauen",
             "Innenleuchten und Haltegriffe aus-/einbauen", "Schiebedach aus-/einbauen", "Panoramadach aus-/einbauen",
             "Dachträger aus-/einbauen"});
  add_group(catalog, "Kotflügel vorne links", store::ItemSection::labour, store::Panel::kotfluegel_vl, "KVL",
            {"Radhausschale vorne links aus-/einbauen", "Rad vorne links ab-/anbauen",
             "Seitenblinker links aus-/einbauen", "Scheinwerfer links aus-/einbauen",
             "Zierleiste Kotflügel vorne links aus-/einbauen", "Kotflügel vorne links aus-/einbauen"});
  add_group(catalog, "Kotflügel vorne rechts", store::ItemSection::labour, store::Panel::kotfluegel_vr, "KVR",
            {"Radhausschale vorne rechts aus-/einbauen", "Rad vorne rechts ab-/anbauen",
             "Seitenblinker rechts aus-/einbauen", "Scheinwerfer rechts aus-/einbauen",
             "Zierleiste Kotflügel vorne rechts aus-/einbauen", "Kotflügel vorne rechts aus-/einbauen"});
  // Adds four labour groups, in the order front left, front right, rear left, rear right.
  for (const auto& door : kDoors) {
    add_group(catalog, door.name, store::ItemSection::labour, door.panel, door.code,
              door_catalog_items(door.side, door.front));
  }
  // The left side has one entry more than the right, the fuel flap at SHL05. The C-pillar trim is
  // therefore SHL06 here but SHR05 in the next group, so the two lists cannot be matched by
  // number.
  add_group(catalog, "Seitenwand hinten links", store::ItemSection::labour, store::Panel::seitenwand_hl, "SHL",
            {"Radhausschale hinten links aus-/einbauen", "Rad hinten links ab-/anbauen",
             "Seitenverkleidung Kofferraum links aus-/einbauen", "Rückleuchte links aus-/einbauen",
             "Tankklappe aus-/einbauen", "Zierleiste C-Säule links aus-/einbauen"});
  add_group(catalog, "Seitenwand hinten rechts", store::ItemSection::labour, store::Panel::seitenwand_hr, "SHR",
            {"Radhausschale hinten rechts aus-/einbauen", "Rad hinten rechts ab-/anbauen",
             "Seitenverkleidung Kofferraum rechts aus-/einbauen", "Rückleuchte rechts aus-/einbauen",
             "Zierleiste C-Säule rechts aus-/einbauen"});
  add_group(catalog, "Heckklappe / Kofferraumdeckel", store::ItemSection::labour, store::Panel::heckklappe, "HK",
            {"Verkleidung Heckklappe aus-/einbauen", "Heckspoiler aus-/einbauen", "Heckscheibenwischer aus-/einbauen",
             "Emblem und Schriftzug aus-/einbauen", "Griffleiste mit Kennzeichenleuchten aus-/einbauen",
             "Heckklappe aus-/einbauen"});
  add_group(catalog, "Schweller links", store::ItemSection::labour, store::Panel::schweller_l, "SL",
            {"Schwellerverkleidung links aus-/einbauen", "Einstiegsleisten links aus-/einbauen"});
  add_group(catalog, "Schweller rechts", store::ItemSection::labour, store::Panel::schweller_r, "SR",
            {"Schwellerverkleidung rechts aus-/einbauen", "Einstiegsleisten rechts aus-/einbauen"});
  add_group(catalog, "A-Säule links", store::ItemSection::labour, store::Panel::a_saeule_l, "AL",
            {"Verkleidung A-Säule links aus-/einbauen"});
  add_group(catalog, "A-Säule rechts", store::ItemSection::labour, store::Panel::a_saeule_r, "AR",
            {"Verkleidung A-Säule rechts aus-/einbauen"});
  add_group(catalog, "Dachholm links", store::ItemSection::labour, store::Panel::dachholm_l, "HL",
            {"Verkleidung Dachholm links aus-/einbauen", "Kopfairbag-Abdeckung links lösen"});
  add_group(catalog, "Dachholm rechts", store::ItemSection::labour, store::Panel::dachholm_r, "HR",
            {"Verkleidung Dachholm rechts aus-/einbauen", "Kopfairbag-Abdeckung rechts lösen"});
  add_group(catalog, "Stoßfänger vorne", store::ItemSection::labour, store::Panel::stossfaenger_vorne, "SV",
            {"Stoßfänger vorne aus-/einbauen", "Nebelscheinwerfer aus-/einbauen", "Parksensoren vorne aus-/einbauen"});
  add_group(catalog, "Stoßfänger hinten", store::ItemSection::labour, store::Panel::stossfaenger_hinten, "SH",
            {"Stoßfänger hinten aus-/einbauen", "Parksensoren hinten aus-/einbauen"});
  // This group and the three after it belong to no single panel, hence the empty panel.
  add_group(catalog, "Diagnose und Elektronik", store::ItemSection::labour, std::nullopt, "EL",
            {"Fehlerspeicher auslesen und löschen", "Fahrerassistenzsysteme kalibrieren", "Batterie ab-/anklemmen"});
  add_group(catalog, "Dellenentfernung: Allgemein", store::ItemSection::labour, std::nullopt, "DE",
            {"Rüstzeit", "Rüstzeit Klebetechnik", "Finish / Politur", "Erschwerter Zugang"});
  add_group(catalog, "Zusatzarbeiten", store::ItemSection::labour, std::nullopt, "ZA",
            {"Hol- und Bringservice", "Fahrzeugwäsche", "Innenreinigung", "Verbringungskosten", "Folie demontieren",
             "Folie montieren", "Ersatzfahrzeug / Leihwagen"});
  add_group(catalog, "Aus-/Einbau pauschal", store::ItemSection::labour, std::nullopt, "PA",
            {"Diverse Aus-/Einbauarbeiten (pauschal)"});
  // The parts section starts here. It reuses the names and codes of the labour groups, and the
  // section passed along keeps the entries apart: the first one here is "T-MH01", not "MH01".
  add_group(catalog, "Motorhaube", store::ItemSection::parts, store::Panel::motorhaube, "MH",
            {"Clips Dämmmatte Motorhaube", "Dichtung Motorhaube", "Emblem Motorhaube", "Scheibenwaschdüse",
             "Gummipuffer Motorhaube"});
  add_group(catalog, "Dach", store::ItemSection::parts, store::Panel::dach, "DA",
            {"Clips Dachhimmel", "Dachzierleiste links", "Dachzierleiste rechts", "Dichtung Antennenfuß",
             "Klebeband Dachreling"});
  add_group(catalog, "Heckklappe / Kofferraumdeckel", store::ItemSection::parts, store::Panel::heckklappe, "HK",
            {"Clips Verkleidung Heckklappe", "Emblem / Schriftzug", "Dichtung Heckklappe", "Klebeband Heckspoiler"});
  add_group(catalog, "Dachholm links", store::ItemSection::parts, store::Panel::dachholm_l, "HL",
            {"Clips Verkleidung Dachholm links"});
  add_group(catalog, "Dachholm rechts", store::ItemSection::parts, store::Panel::dachholm_r, "HR",
            {"Clips Verkleidung Dachholm rechts"});
  add_group(
      catalog, "Kotflügel vorne links", store::ItemSection::parts, store::Panel::kotfluegel_vl, "KVL",
      {"Clips Radhausschale vorne links", "Befestigungsschrauben Kotflügel links", "Dichtung Kotflügel vorne links"});
  add_group(catalog, "Kotflügel vorne rechts", store::ItemSection::parts, store::Panel::kotfluegel_vr, "KVR",
            {"Clips Radhausschale vorne rechts", "Befestigungsschrauben Kotflügel rechts",
             "Dichtung Kotflügel vorne rechts"});
  // The same table again, now with the parts texts, giving codes such as "T-TVL01".
  for (const auto& door : kDoors) {
    add_group(catalog, door.name, store::ItemSection::parts, door.panel, door.code, door_part_texts(door.side, door.front));
  }
  add_group(
      catalog, "Seitenwand hinten links", store::ItemSection::parts, store::Panel::seitenwand_hl, "SHL",
      {"Clips Seitenverkleidung Kofferraum links", "Clips Radhausschale hinten links", "Dichtung Rückleuchte links"});
  add_group(catalog, "Seitenwand hinten rechts", store::ItemSection::parts, store::Panel::seitenwand_hr, "SHR",
            {"Clips Seitenverkleidung Kofferraum rechts", "Clips Radhausschale hinten rechts",
             "Dichtung Rückleuchte rechts"});
  add_group(catalog, "Schweller links", store::ItemSection::parts, store::Panel::schweller_l, "SL",
            {"Clips Schwellerverkleidung links"});
  add_group(catalog, "Schweller rechts", store::ItemSection::parts, store::Panel::schweller_r, "SR",
            {"Clips Schwellerverkleidung rechts"});
  add_group(catalog, "A-Säule links", store::ItemSection::parts, store::Panel::a_saeule_l, "AL", {"Clips Verkleidung A-Säule links"});
  add_group(catalog, "A-Säule rechts", store::ItemSection::parts, store::Panel::a_saeule_r, "AR",
            {"Clips Verkleidung A-Säule rechts"});
  add_group(catalog, "Stoßfänger vorne", store::ItemSection::parts, store::Panel::stossfaenger_vorne, "SV",
            {"Clips Stoßfänger vorne", "Halter Stoßfänger vorne"});
  add_group(catalog, "Stoßfänger hinten", store::ItemSection::parts, store::Panel::stossfaenger_hinten, "SH",
            {"Clips Stoßfänger hinten", "Halter Stoßfänger hinten"});
  // The one parts group without a panel. With it, the catalog has 23 labour groups and 20 parts
  // groups: one per panel in each section, plus four general labour groups and this one.
  add_group(catalog, "Verbrauchsmaterial", store::ItemSection::parts, std::nullopt, "VM",
            {"Doppelseitiges Klebeband", "Karosserieklebstoff", "Hohlraumkonservierung (Dose)"});
  return catalog;
}

// Decides by whole section, never by single group. If the stored catalog has just one labour
// group, all starter labour is held back and all 20 parts groups are returned; a labour group the
// workshop has removed does not come back while another remains. An empty stored catalog receives
// everything.
std::vector<store::CatalogGroup> starter_groups_to_install(const std::vector<store::CatalogGroup>& starter,
                                                           const std::vector<store::CatalogGroup>& stored) {
  std::set<store::ItemSection> present;
  // Only the section counts, so a stored group blocks its section even if it has no entries.
  for (const auto& group : stored) present.insert(group.section);
  std::vector<store::CatalogGroup> kept;
  for (const auto& group : starter) {
    // Groups are copied, which leaves the starter list untouched, and they keep its order.
    if (!present.contains(group.section)) kept.push_back(group);
  }
  return kept;
}

}  // namespace korvanta::core::pdr
