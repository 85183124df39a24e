// The panels and the damage of one panel inside a calculation are the store's
// (store/records/panel.hpp, store/records/panel_entry.hpp); their display names are the domain's.
#pragma once

#include <string_view>

#include "store/records/panel.hpp"
#include "store/records/panel_entry.hpp"

namespace korvanta::core::pdr {

using store::kPanelCount;
using store::kPanelKeys;
using store::kPricingFields;
using store::kPricingKinds;
using store::Panel;
using store::panel_key;
using store::PanelEntry;
using store::PanelLabour;
using store::PanelPrice;
using store::PanelPricing;

// The German display name (UTF-8).
std::string_view panel_label(Panel panel);

}  // namespace korvanta::core::pdr
