// The checks the damage calculation relies on. Both collect every field error in one walk, in a
// fixed order, so the user sees all problems at once. Field paths carry no list position.
#pragma once

#include "base/error.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/settings.hpp"

namespace korvanta::core::pdr {

// Empty when the settings are valid.
FieldErrors validate_pdr_settings(const store::PdrSettings& settings);
// Appends the findings on one set of rates.
void validate_rates(const store::Rates& rates, FieldErrors& errors);
// Normalises first (trimmed texts, empty optional texts dropped, item quantities without trailing
// zeros), then checks the normalised value; answers it, or Validation with every finding.
Result<store::CalculationData> validate_calculation_data(store::CalculationData data);

}  // namespace korvanta::core::pdr
