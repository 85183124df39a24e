// The damage of one panel inside a calculation with its pricing; the panels themselves are in
// panel.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/decimal.hpp"
#include "base/money.hpp"
#include "store/records/field_table.hpp"
#include "store/records/panel.hpp"

namespace korvanta::store {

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

// JSON. A panel is its key string. A pricing is an object tagged by `kind` wherever the tag
// stands (or an array [tag, value]); it is written with `kind` first, then its one field
// (panel_pricing_json.hpp).
inline constexpr std::array<std::string_view, 2> kPricingKinds = {"price", "labour"};
inline constexpr std::array<std::string_view, 2> kPricingFields = {"amount", "units"};
static_assert(kPricingKinds.size() == std::variant_size_v<decltype(PanelPricing::choice)> &&
                  kPricingFields.size() == kPricingKinds.size(),
              "one tag and one field per way of pricing, in the variant's order");

template <>
struct JsonShape<PanelPricing> {
  static constexpr std::string_view name = "PanelPricing";
  static void members(auto& shape) {
    shape.alternative().literal("kind", kPricingKinds[0]).member(kPricingFields[0], shape_type<Money>);
    shape.alternative().literal("kind", kPricingKinds[1]).member(kPricingFields[1], shape_type<Decimal>);
  }
};

// An entry (its field list) is an object (or an array of exactly six values) with `dent_count` and
// `note` optional; it is written with all six keys, null for none.
template <>
struct RecordFields<PanelEntry> {
  using V = PanelEntry;
  static constexpr std::string_view name = "PanelEntry";
  static constexpr std::tuple fields{
      member_field<&V::panel>("panel"),
      member_field<&V::aluminium>("aluminium"),
      member_field<&V::adhesive>("adhesive"),
      member_field<&V::dent_count>("dent_count"),
      member_field<&V::pricing>("pricing"),
      member_field<&V::note>("note"),
  };
};

}  // namespace korvanta::store
