/*
 * Gives each panel its German display name by using the enumerator's number as an index into a
 * fixed table.
 */
#include "core/pdr/panel.hpp"

#include "base/enum_table.hpp"

namespace korvanta::core::pdr {

namespace {

// The order must follow the enumerators of store::Panel; a label moved or inserted elsewhere would
// give panels the wrong names.
constexpr auto kPanelLabels = text_table<store::Panel>(
    "Stoßfänger vorne",
    "Motorhaube",
    "Kotflügel vorne links",
    "Kotflügel vorne rechts",
    "A-Säule links",
    "A-Säule rechts",
    "Dach",
    "Dachholm links",
    "Dachholm rechts",
    "Tür vorne links",
    "Tür vorne rechts",
    "Tür hinten links",
    "Tür hinten rechts",
    "Schweller links",
    "Schweller rechts",
    "Seitenwand hinten links",
    "Seitenwand hinten rechts",
    "Heckklappe / Kofferraumdeckel",
    "Stoßfänger hinten");

}  // namespace

std::string_view panel_label(store::Panel panel) { return kPanelLabels[static_cast<std::size_t>(panel)]; }

}  // namespace korvanta::core::pdr
