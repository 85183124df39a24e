// The stored vehicle: a car the workshop repairs, optionally belonging to a customer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"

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

}  // namespace korvanta::store
