// What is done to a vehicle's data outside the database: normalisation and validation (the plate
// and VIN rules among them). Its JSON forms come from its field list
// (store/records/vehicle.hpp, record_json.hpp).
#pragma once

#include "base/error.hpp"
#include "store/records/vehicle.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

Result<store::VehicleData> validate_vehicle_data(store::VehicleData data);

}  // namespace korvanta::core
