/*
 * Converts the totals to JSON through their RecordFields lists, nested panel lines included.
 */
#include "core/pdr/totals.hpp"
#include "core/pdr/totals_json.hpp"

#include "store/records/record_json.hpp"

namespace korvanta::core::pdr {

OrderedJson write_calculation_totals(const CalculationTotals& totals) { return OrderedJson(totals); }

}  // namespace korvanta::core::pdr
