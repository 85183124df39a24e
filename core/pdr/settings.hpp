// The workshop's price basis for dent repair (setting "pdr.settings"): hourly rate, labour unit,
// surcharge and consumables percentages, and the further rates of estimate items and incidentals.
// A calculation carries its own copy of these values; changing the settings never reprices a saved
// calculation.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/decimal.hpp"
#include "base/json.hpp"
#include "base/money.hpp"

namespace korvanta::core::pdr {

// Declaration order is the order of the JSON reader's variant list; do not reorder.
enum class LabourUnit : std::uint8_t { hours, aw10, aw12 };

inline constexpr std::array<std::string_view, 3> kLabourUnitKeys = {"hours", "aw10", "aw12"};

inline std::string_view labour_unit_key(LabourUnit unit) { return kLabourUnitKeys[static_cast<std::size_t>(unit)]; }

// The divisor that turns units times an hourly price into money.
inline std::int64_t units_per_hour(LabourUnit unit) {
  switch (unit) {
    case LabourUnit::hours: return 1;
    case LabourUnit::aw10: return 10;
    case LabourUnit::aw12: return 12;
  }
  return 1;
}

// Hourly prices in cents, and the paint material percentage. Every member defaults to zero, which
// is also what a missing JSON key reads as.
struct Rates {
  Money general_pdr = 0;
  Money labour = 0;
  Money paint = 0;
  Decimal paint_material_percent{};
  Money extra_work = 0;
  Money incidentals = 0;
  Money rental_car_per_day = 0;
};

// Default-constructed, this is the value that stands in while no setting is stored: everything
// zero, labour counted in hours.
struct PdrSettings {
  Money hourly_rate = 0;
  LabourUnit labour_unit = LabourUnit::hours;
  Decimal aluminium_surcharge_percent{};
  Decimal adhesive_surcharge_percent{};
  Decimal consumables_percent{};
  Rates rates{};
};

// JSON. Readers take the object form (exact keys, unknown keys skipped) or the positional array;
// writers give every key in declaration order, `rates` always with all seven.
JsonResult<LabourUnit> read_labour_unit(JsonReader& in);
// Every key optional, a missing one reads as 0; at most seven positional values.
JsonResult<Rates> read_rates(JsonReader& in);
// Five keys required; a missing `rates` is all zero.
JsonResult<PdrSettings> read_pdr_settings(JsonReader& in);
OrderedJson write_rates(const Rates& rates);
OrderedJson write_pdr_settings(const PdrSettings& settings);

}  // namespace korvanta::core::pdr

namespace korvanta {
template <>
struct JsonRead<core::pdr::LabourUnit> {
  static JsonResult<core::pdr::LabourUnit> read(JsonReader& in) { return core::pdr::read_labour_unit(in); }
};
template <>
struct JsonRead<core::pdr::Rates> {
  static JsonResult<core::pdr::Rates> read(JsonReader& in) { return core::pdr::read_rates(in); }
};
template <>
struct JsonRead<core::pdr::PdrSettings> {
  static JsonResult<core::pdr::PdrSettings> read(JsonReader& in) { return core::pdr::read_pdr_settings(in); }
};
}  // namespace korvanta
