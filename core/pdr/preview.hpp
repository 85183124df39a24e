// Totals for a calculation that has not been saved: validated and priced, nothing stored, nothing
// logged, no store and no lock, so it answers while no database is open. The same data always
// gives the same answer.
#pragma once

#include "base/error.hpp"
#include "base/json.hpp"
#include "core/pdr/job_calculation.hpp"

namespace korvanta::core::pdr {

// Validation's field errors, or "amount_out_of_range" from the totals; otherwise the totals of
// the normalised data in their JSON form.
Result<OrderedJson> preview_calculation(const store::CalculationData& data);

}  // namespace korvanta::core::pdr
