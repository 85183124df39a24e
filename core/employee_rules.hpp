// What is done to an employee's data outside the database: normalisation and validation, and the
// display name. Its JSON forms come from its field list
// (store/records/employee.hpp, record_json.hpp).
#pragma once

#include <string>

#include "base/error.hpp"
#include "store/records/employee.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

Result<store::EmployeeData> validate_employee_data(store::EmployeeData data);

// First name, one blank and last name; the last name alone without a first name. Taken as stored.
// Of an employee's data or of the joined name columns (store::EmployeeName, or its views).
template <class Name>
std::string employee_display_name(const Name& data) {
  if (!data.first_name) return std::string(data.last_name);
  std::string name(*data.first_name);
  name += ' ';
  name += data.last_name;
  return name;
}

}  // namespace korvanta::core
