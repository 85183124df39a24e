// The workshop's price basis for dent repair (setting "pdr.settings", store/records/pdr_settings.hpp)
// as the calculation uses it.
#pragma once

#include <cstdint>

#include "store/records/pdr_settings.hpp"

namespace korvanta::core::pdr {

// The divisor that turns units times an hourly price into money.
inline std::int64_t units_per_hour(store::LabourUnit unit) {
  switch (unit) {
    case store::LabourUnit::hours: return 1;
    case store::LabourUnit::aw10: return 10;
    case store::LabourUnit::aw12: return 12;
  }
  return 1;
}

}  // namespace korvanta::core::pdr
