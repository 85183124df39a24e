// The stored vehicle: a car the workshop repairs, optionally belonging to a customer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The editable fields, in declaration order.
struct VehicleData {
  std::optional<Identifier> customer_id;
  std::string make;
  std::optional<std::string> model;
  std::optional<std::string> variant;
  std::optional<std::string> registration_number;
  std::optional<std::string> vin;
  std::optional<Date> first_registration;
  std::optional<std::string> color;
  std::optional<std::uint32_t> mileage_km;
  std::optional<std::string> notes;
  friend bool operator==(const VehicleData&, const VehicleData&) = default;
};

// `data` and `meta` are flattened into every JSON form and into the row.
struct Vehicle {
  Identifier id;
  Identifier organization_id;
  VehicleData data;
  RecordMeta meta;
  friend bool operator==(const Vehicle&, const Vehicle&) = default;
};

template <>
struct RecordFields<Vehicle> {
  static constexpr std::string_view table = "vehicle";
  static constexpr std::string_view name = "Vehicle";
  static constexpr auto data = &Vehicle::data;
  static constexpr std::string_view data_name = "VehicleData";
  static constexpr std::tuple fields{
      key_field<&Vehicle::id>("id"),
      key_field<&Vehicle::organization_id>("organization_id"),
      data_field<&VehicleData::customer_id>("customer_id"),
      data_field<&VehicleData::make>("make"),
      data_field<&VehicleData::model>("model"),
      data_field<&VehicleData::variant>("variant"),
      data_field<&VehicleData::registration_number>("registration_number"),
      data_field<&VehicleData::vin>("vin"),
      data_field<&VehicleData::first_registration>("first_registration"),
      data_field<&VehicleData::color>("color"),
      // Taken first and narrowed in turn: a value of the wrong storage class is named before any other
      // column, one out of range only at its own place.
      data_field<&VehicleData::mileage_km>("mileage_km", read_first),
      data_field<&VehicleData::notes>("notes"),
  };
};

}  // namespace korvanta::store
