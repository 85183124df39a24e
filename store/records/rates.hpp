// The labour unit and the hourly prices a calculation carries as its own copy of the workshop's
// price basis (the setting "pdr.settings" holds the same values), so that changing the settings
// never reprices a saved calculation.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/decimal.hpp"
#include "base/enum_table.hpp"
#include "base/money.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// Declaration order is the order of the JSON reader's variant list; do not reorder.
enum class LabourUnit : std::uint8_t { hours, aw10, aw12 };

inline constexpr auto kLabourUnitKeys = key_table<LabourUnit>("hours", "aw10", "aw12");

template <>
struct EnumKeys<LabourUnit> {
  static constexpr const auto& keys = kLabourUnitKeys;
};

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

// JSON (its field list): read from the object form (exact keys, unknown keys skipped) or the
// positional array; written with all seven keys in list order. Every rate may be absent (0), so at
// most seven positional values.
template <>
struct RecordFields<Rates> {
  using V = Rates;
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

}  // namespace korvanta::store
