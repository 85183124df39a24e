// The saved calculation of one job: its identity, the job, the calculation input as last saved
// and the record metadata. At most one per job; every save raises its version by one and leaves
// one revision behind.
//
// Its row, its record text (`store::record_text`, `OrderedJson(calculation)`: `id`,
// `organization_id`, `job_id`, `data`, then the six metadata keys) and its reader (`read_json`:
// an object only, keys in any order, the four own keys required, unknown keys ignored) are those
// of the calculation's field list (store/rows/calculation_rows.hpp), with the data kept in its
// column as its compact text. Data text that no longer reads fails the row as a column that does
// not convert does (Storage), never as "no calculation".
#pragma once

#include "core/pdr/estimate_item.hpp"
#include "core/pdr/panel.hpp"
#include "core/pdr/settings.hpp"
#include "store/records/calculation_data.hpp"
#include "store/rows/calculation_rows.hpp"

namespace korvanta::core::pdr {

using store::CalculationData;
using store::Incidentals;
using JobCalculation = store::CalculationRecord<CalculationData>;

}  // namespace korvanta::core::pdr
