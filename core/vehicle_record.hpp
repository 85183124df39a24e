// What is done to a vehicle's data outside the database: normalisation and validation (the plate
// and VIN rules among them), the making of a new record, and the JSON forms a vehicle travels in.
//
//   form                          writer / reader                 key order
//   `data` argument               read_vehicle_data               object (any order) or array of 10
//   canonical data value          vehicle_data_to_value           sorted
//   record text (results, log)    vehicle_to_json_text            declared: id, organization_id,
//                                 parse_vehicle                     the 10 data keys, the metadata
//   change payload                vehicle_to_json                 sorted
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "store/records/vehicle.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

void to_json(OrderedJson& json, const Vehicle& vehicle);

}  // namespace korvanta::store

namespace korvanta {

// The record text; keys in any order, unknown keys ignored, a key given twice refused.
template <>
struct JsonRead<store::Vehicle> {
  static JsonResult<store::Vehicle> read(JsonReader& in);
};

}  // namespace korvanta

namespace korvanta::core {

Result<store::VehicleData> validate_vehicle_data(store::VehicleData data);

// Draws the id first, then validates; a failure drops the id.
Result<store::Vehicle> new_vehicle(const store::OperationContext& context, store::VehicleData data);

// The `data` argument of create_vehicle and update_vehicle, taken exactly as sent.
JsonResult<store::VehicleData> read_vehicle_data(JsonReader& in);

Json vehicle_data_to_value(const store::VehicleData& data);

std::string vehicle_to_json_text(const store::Vehicle& vehicle);
Result<std::string> encode_vehicle(const store::Vehicle& vehicle);
Result<store::Vehicle> parse_vehicle(std::string_view text);
Json vehicle_to_json(const store::Vehicle& vehicle);

}  // namespace korvanta::core
