// The workshop's price basis for dent repair (setting "pdr.settings"): hourly rate, labour unit,
// surcharge and consumables percentages, and the further rates of estimate items and incidentals.
// A calculation carries its own copy of these values; changing the settings never reprices a saved
// calculation. The rules that price with them are core/pdr's.
#pragma once

#include <string_view>
#include <tuple>

#include "base/decimal.hpp"
#include "base/money.hpp"
#include "store/records/field_table.hpp"
#include "store/records/rates.hpp"

namespace korvanta::store {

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

// JSON (its field list, and that of the rates, store/records/rates.hpp): read from the object form
// (exact keys, unknown keys skipped) or the positional array; written with every key in list order,
// `rates` always with all seven. The settings need their first five keys, a missing `rates` is all
// zero.
template <>
struct RecordFields<PdrSettings> {
  using V = PdrSettings;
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
