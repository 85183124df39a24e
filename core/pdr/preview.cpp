/*
 * Validates a calculation, prices the validated copy and writes its totals as JSON; an error in
 * either step ends the run before the next begins.
 */
#include "core/pdr/preview.hpp"

#include "core/pdr/calculation_rules.hpp"
#include "core/pdr/totals.hpp"
#include "core/pdr/totals_json.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::pdr {

Result<OrderedJson> preview_calculation(const store::CalculationData& data) {
  const store::CalculationData valid = TRY(validate_calculation_data(data));
  const CalculationTotals totals = TRY(calculate_totals(valid));
  return write_calculation_totals(totals);
}

}  // namespace korvanta::core::pdr
