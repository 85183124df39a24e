// The JSON form of a calculation's totals.
#pragma once

#include "base/json.hpp"
#include "core/pdr/totals.hpp"

namespace korvanta::core::pdr {

// The twelve keys in declaration order; panel lines as {panel, base, surcharge, total}. Written
// only: the program never reads totals back, it computes them again.
OrderedJson write_calculation_totals(const CalculationTotals& totals);

}  // namespace korvanta::core::pdr
