// The stored employee: a member of the workshop's staff a job can be assigned to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/records/field_table.hpp"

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

template <>
struct RecordFields<Employee> {
  static constexpr std::string_view table = "employee";
  static constexpr std::string_view name = "Employee";
  static constexpr auto data = &Employee::data;
  static constexpr std::string_view data_name = "EmployeeData";
  static constexpr std::tuple fields{
      key_field<&Employee::id>("id"),
      key_field<&Employee::organization_id>("organization_id"),
      data_field<&EmployeeData::first_name>("first_name"),
      data_field<&EmployeeData::last_name>("last_name"),
      data_field<&EmployeeData::role>("role"),
      data_field<&EmployeeData::email>("email"),
      data_field<&EmployeeData::phone>("phone"),
      data_field<&EmployeeData::notes>("notes"),
  };
};

}  // namespace korvanta::store
