// The workshop's price basis for dent repair (setting "pdr.settings"): hourly rate, labour unit,
// surcharge and consumables percentages, and the further rates of estimate items and incidentals.
// A calculation carries its own copy of these values; changing the settings never reprices a saved
// calculation.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/decimal.hpp"
#include "base/enum_table.hpp"
#include "base/money.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::core::pdr {

// Declaration order is the order of the JSON reader's variant list; do not reorder.
enum class LabourUnit : std::uint8_t { hours, aw10, aw12 };

inline constexpr auto kLabourUnitKeys = key_table<LabourUnit>("hours", "aw10", "aw12");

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

}  // namespace korvanta::core::pdr

// JSON (field lists): read from the object form (exact keys, unknown keys skipped) or the
// positional array; written with every key in list order, `rates` always with all seven. Every
// rate may be absent (0), so at most seven positional values; the settings need their first five
// keys, a missing `rates` is all zero.
namespace korvanta::store {

template <>
struct EnumKeys<core::pdr::LabourUnit> {
  static constexpr const auto& keys = core::pdr::kLabourUnitKeys;
};

template <>
struct RecordFields<core::pdr::Rates> {
  using V = core::pdr::Rates;
  static constexpr std::string_view name = "Rates";
  static constexpr std::tuple fields{
      defaulted_member_field<&V::general_pdr>("general_pdr"),
      defaulted_member_field<&V::labour>("labour"),
      defaulted_member_field<&V::paint>("paint"),
      defaulted_member_field<&V::paint_material_percent>("paint_material_percent"),
      defaulted_member_field<&V::extra_work>("extra_work"),
      defaulted_member_field<&V::incidentals>("incidentals"),
      defaulted_member_field<&V::rental_car_per_day>("rental_car_per_day"),
  };
};

template <>
struct RecordFields<core::pdr::PdrSettings> {
  using V = core::pdr::PdrSettings;
  static constexpr std::string_view name = "PdrSettings";
  static constexpr std::tuple fields{
      member_field<&V::hourly_rate>("hourly_rate"),
      member_field<&V::labour_unit>("labour_unit"),
      member_field<&V::aluminium_surcharge_percent>("aluminium_surcharge_percent"),
      member_field<&V::adhesive_surcharge_percent>("adhesive_surcharge_percent"),
      member_field<&V::consumables_percent>("consumables_percent"),
      defaulted_member_field<&V::rates>("rates"),
  };
};

}  // namespace korvanta::store
