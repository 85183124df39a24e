// The JSON form of a calculation's totals.
#pragma once

#include "base/json.hpp"
#include "core/pdr/totals.hpp"

namespace korvanta::core::pdr {

// The twelve keys of the field list (totals.hpp); panel lines as {panel, base, surcharge, total}.
OrderedJson write_calculation_totals(const CalculationTotals& totals);

}  // namespace korvanta::core::pdr
