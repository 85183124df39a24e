// The saved calculation of one job in one include: its records are the store's
// (store/records/job_calculation.hpp, store/records/calculation_data.hpp), the rules on their parts
// are the domain's (panel.hpp, estimate_item.hpp, settings.hpp).
#pragma once

#include "core/pdr/estimate_item.hpp"
#include "core/pdr/panel.hpp"
#include "core/pdr/settings.hpp"
#include "store/records/calculation_data.hpp"
#include "store/records/job_calculation.hpp"
