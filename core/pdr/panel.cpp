#include "core/pdr/panel.hpp"

namespace korvanta::core::pdr {

const std::array<std::string_view, kPanelCount> kPanelKeys = {
    "stossfaenger_vorne", "motorhaube",  "kotfluegel_vl", "kotfluegel_vr", "a_saeule_l",
    "a_saeule_r",         "dach",        "dachholm_l",    "dachholm_r",    "tuer_vl",
    "tuer_vr",            "tuer_hl",     "tuer_hr",       "schweller_l",   "schweller_r",
    "seitenwand_hl",      "seitenwand_hr", "heckklappe",  "stossfaenger_hinten",
};

namespace {

constexpr std::array<std::string_view, kPanelCount> kPanelLabels = {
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
    "Stoßfänger hinten",
};

}  // namespace

std::string_view panel_key(Panel panel) { return kPanelKeys[static_cast<std::size_t>(panel)]; }

std::string_view panel_label(Panel panel) { return kPanelLabels[static_cast<std::size_t>(panel)]; }

std::optional<Panel> parse_panel(std::string_view key) {
  for (std::size_t i = 0; i < kPanelKeys.size(); ++i) {
    if (kPanelKeys[i] == key) return static_cast<Panel>(i);
  }
  return std::nullopt;
}

}  // namespace korvanta::core::pdr
