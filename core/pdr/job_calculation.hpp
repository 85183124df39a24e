// The saved calculation of one job and its data are the store's (store/records/job_calculation.hpp,
// store/records/calculation_data.hpp); the domain names them here, beside the rest of the
// calculation's names (panel.hpp, estimate_item.hpp, settings.hpp).
#pragma once

#include "core/pdr/estimate_item.hpp"
#include "core/pdr/panel.hpp"
#include "core/pdr/settings.hpp"
#include "store/records/calculation_data.hpp"
#include "store/records/job_calculation.hpp"

namespace korvanta::core::pdr {

using store::CalculationData;
using store::Incidentals;
using store::JobCalculation;

}  // namespace korvanta::core::pdr
