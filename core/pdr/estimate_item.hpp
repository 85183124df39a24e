// One priced position of a calculation apart from the dent removal on the panels: a labour
// operation, paintwork, a spare part or an additional cost.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/decimal.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "core/pdr/panel.hpp"

namespace korvanta::core::pdr {

// Each enumeration's declaration order is the order of its reader's variant list; do not reorder.
enum class ItemSection : std::uint8_t { labour, paint, parts, extras };
enum class PaintKind : std::uint8_t { new_part, repair, surface, blend, spot_repair, other };
// Names the hourly price of the same name in `Rates`.
enum class RateKind : std::uint8_t { general_pdr, labour, paint, extra_work };

inline constexpr std::array<std::string_view, 4> kItemSectionKeys = {"labour", "paint", "parts", "extras"};
inline constexpr std::array<std::string_view, 6> kPaintKindKeys = {"new_part", "repair",      "surface",
                                                                   "blend",    "spot_repair", "other"};
inline constexpr std::array<std::string_view, 4> kRateKindKeys = {"general_pdr", "labour", "paint", "extra_work"};

inline std::string_view item_section_key(ItemSection v) { return kItemSectionKeys[static_cast<std::size_t>(v)]; }
inline std::string_view paint_kind_key(PaintKind v) { return kPaintKindKeys[static_cast<std::size_t>(v)]; }
inline std::string_view rate_kind_key(RateKind v) { return kRateKindKeys[static_cast<std::size_t>(v)]; }

// Whether a section admits a rate kind: labour takes general_pdr and labour, paint takes paint,
// extras take extra_work, parts none.
bool section_allows_rate(ItemSection section, RateKind rate);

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

// JSON. Read from an object (`code`, `panel`, `catalog_ref`, `paint_kind` and `rate` may be absent
// or null) or from an array of seven to nine values (`paint_kind` and `rate` may be left off at the
// end). Written with `code`, `panel` and `catalog_ref` always (null for none), `paint_kind` and
// `rate` only when present.
JsonResult<ItemSection> read_item_section(JsonReader& in);
JsonResult<PaintKind> read_paint_kind(JsonReader& in);
JsonResult<RateKind> read_rate_kind(JsonReader& in);
JsonResult<EstimateItem> read_estimate_item(JsonReader& in);
JsonResult<EstimateItem> parse_estimate_item(std::string_view text);
JsonResult<EstimateItem> parse_estimate_item(const Json& value);
OrderedJson write_estimate_item(const EstimateItem& item);

}  // namespace korvanta::core::pdr

namespace korvanta {
template <>
struct JsonRead<core::pdr::ItemSection> {
  static JsonResult<core::pdr::ItemSection> read(JsonReader& in) { return core::pdr::read_item_section(in); }
};
template <>
struct JsonRead<core::pdr::PaintKind> {
  static JsonResult<core::pdr::PaintKind> read(JsonReader& in) { return core::pdr::read_paint_kind(in); }
};
template <>
struct JsonRead<core::pdr::RateKind> {
  static JsonResult<core::pdr::RateKind> read(JsonReader& in) { return core::pdr::read_rate_kind(in); }
};
template <>
struct JsonRead<core::pdr::EstimateItem> {
  static JsonResult<core::pdr::EstimateItem> read(JsonReader& in) { return core::pdr::read_estimate_item(in); }
};
}  // namespace korvanta
