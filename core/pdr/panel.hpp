// The damage of one panel inside a calculation with its pricing; the panels themselves are the
// store's (store/records/panel.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/decimal.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "store/records/panel.hpp"

namespace korvanta::core::pdr {

using store::kPanelCount;
using store::kPanelKeys;
using store::Panel;
using store::panel_key;
using store::parse_panel;

// The German display name (UTF-8).
std::string_view panel_label(Panel panel);

// The two ways the dent removal on one panel is priced: a fixed price before surcharges, or labour
// units in the calculation's labour unit at its hourly rate.
struct PanelPrice {
  Money amount = 0;
};
struct PanelLabour {
  Decimal units{};
};

struct PanelPricing {
  using Price = PanelPrice;
  using Labour = PanelLabour;

  static PanelPricing price(Money amount) { return {Price{amount}}; }
  static PanelPricing labour(Decimal units) { return {Labour{units}}; }

  std::variant<Price, Labour> choice{};
};

struct PanelEntry {
  Panel panel = Panel::stossfaenger_vorne;
  bool aluminium = false;
  bool adhesive = false;
  // Shown on the estimate line; never enters a price.
  std::optional<std::uint32_t> dent_count{};
  PanelPricing pricing{};
  // Enters no price and no line.
  std::optional<std::string> note{};
};

// JSON. A panel is its key string. An entry is an object (or an array of exactly six values) with
// `dent_count` and `note` optional; it is written with all six keys, null for none. A pricing is an
// object tagged by `kind` wherever the tag stands (or an array [tag, value]); it is written with
// `kind` first.
JsonResult<Panel> read_panel(JsonReader& in);
JsonResult<PanelPricing> read_panel_pricing(JsonReader& in);
JsonResult<PanelEntry> read_panel_entry(JsonReader& in);
JsonResult<PanelEntry> parse_panel_entry(std::string_view text);
JsonResult<PanelEntry> parse_panel_entry(const Json& value);
JsonResult<PanelPricing> parse_panel_pricing(std::string_view text);
JsonResult<PanelPricing> parse_panel_pricing(const Json& value);
OrderedJson write_panel_pricing(const PanelPricing& pricing);
OrderedJson write_panel_entry(const PanelEntry& entry);

}  // namespace korvanta::core::pdr

namespace korvanta {
template <>
struct JsonRead<core::pdr::PanelPricing> {
  static JsonResult<core::pdr::PanelPricing> read(JsonReader& in) { return core::pdr::read_panel_pricing(in); }
};
template <>
struct JsonRead<core::pdr::PanelEntry> {
  static JsonResult<core::pdr::PanelEntry> read(JsonReader& in) { return core::pdr::read_panel_entry(in); }
};
}  // namespace korvanta
