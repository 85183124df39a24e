// The stored employee: a member of the workshop's staff a job can be assigned to.
#pragma once

#include <optional>
#include <string>

#include "base/identifier.hpp"
#include "base/record_meta.hpp"

namespace korvanta::store {

// The editable fields, in declaration order.
struct EmployeeData {
  std::optional<std::string> first_name;
  std::string last_name;
  std::optional<std::string> role;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> notes;
  friend bool operator==(const EmployeeData&, const EmployeeData&) = default;
};

// `data` and `meta` are flattened into every JSON form and into the row.
struct Employee {
  Identifier id;
  Identifier organization_id;
  EmployeeData data;
  RecordMeta meta;
  friend bool operator==(const Employee&, const Employee&) = default;
};

}  // namespace korvanta::store
