// One priced position of a calculation apart from the dent removal on the panels: a labour
// operation, paintwork, a spare part or an additional cost.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/decimal.hpp"
#include "base/enum_table.hpp"
#include "base/money.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/records/panel.hpp"

namespace korvanta::store {

// Each enumeration's declaration order is the order of its reader's variant list; do not reorder.
enum class ItemSection : std::uint8_t { labour, paint, parts, extras };
enum class PaintKind : std::uint8_t { new_part, repair, surface, blend, spot_repair, other };
// Names the hourly price of the same name in `Rates`.
enum class RateKind : std::uint8_t { general_pdr, labour, paint, extra_work };

inline constexpr auto kItemSectionKeys = key_table<ItemSection>("labour", "paint", "parts", "extras");
inline constexpr auto kPaintKindKeys = key_table<PaintKind>("new_part", "repair",      "surface",
                                                            "blend",    "spot_repair", "other");
inline constexpr auto kRateKindKeys = key_table<RateKind>("general_pdr", "labour", "paint", "extra_work");

template <>
struct EnumKeys<ItemSection> {
  static constexpr const auto& keys = kItemSectionKeys;
};
template <>
struct EnumKeys<PaintKind> {
  static constexpr const auto& keys = kPaintKindKeys;
};
template <>
struct EnumKeys<RateKind> {
  static constexpr const auto& keys = kRateKindKeys;
};

struct EstimateItem {
  ItemSection section = ItemSection::labour;
  std::optional<std::string> code{};
  std::string description{};
  // Informative only: no amount or line depends on it.
  std::optional<Panel> panel{};
  // Fixed-price item: number of units; rate-bearing item: working time in the labour unit.
  Decimal quantity{};
  // A rate-bearing item keeps it, but its amount does not use it.
  Money unit_price = 0;
  // The key of the catalog item it was taken from; never looked up.
  std::optional<std::string> catalog_ref{};
  std::optional<PaintKind> paint_kind{};
  // None: a fixed-price item.
  std::optional<RateKind> rate{};
};

// JSON (its field list): read from an object (`code`, `panel`, `catalog_ref`, `paint_kind` and
// `rate` may be absent or null) or from an array of seven to nine values (`paint_kind` and `rate`
// may be left off at the end). Written with `code`, `panel` and `catalog_ref` always (null for
// none), `paint_kind` and `rate` only when present.
template <>
struct RecordFields<EstimateItem> {
  using V = EstimateItem;
  static constexpr std::string_view name = "EstimateItem";
  static constexpr std::tuple fields{
      member_field<&V::section>("section"),
      member_field<&V::code>("code"),
      member_field<&V::description>("description"),
      member_field<&V::panel>("panel"),
      member_field<&V::quantity>("quantity"),
      member_field<&V::unit_price>("unit_price"),
      member_field<&V::catalog_ref>("catalog_ref"),
      omitted_member_field<&V::paint_kind>("paint_kind"),
      omitted_member_field<&V::rate>("rate"),
  };
};

}  // namespace korvanta::store
