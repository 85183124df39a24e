// The panels and the damage of one panel inside a calculation are the store's
// (store/records/panel.hpp, store/records/panel_entry.hpp); their display names are the domain's.
#pragma once

#include <string_view>

#include "store/records/panel.hpp"
#include "store/records/panel_entry.hpp"

namespace korvanta::core::pdr {

// The German display name (UTF-8).
std::string_view panel_label(store::Panel panel);

}  // namespace korvanta::core::pdr
