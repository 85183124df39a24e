// What is done to an employee's data outside the database: normalisation and validation, the
// making of a new record, the display name, and the JSON forms an employee travels in.
//
//   form                          writer / reader                 key order
//   `data` argument               read_employee_data              object (any order) or array of 6
//   canonical data value          employee_data_to_value          sorted
//   record text (results, log)    employee_to_json_text           declared: id, organization_id,
//                                 parse_employee                    the 6 data keys, the metadata
//   change payload                employee_to_json                sorted
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "store/records/employee.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

void to_json(OrderedJson& json, const Employee& employee);

}  // namespace korvanta::store

namespace korvanta {

// The record text; keys in any order, unknown keys ignored, a key given twice refused.
template <>
struct JsonRead<store::Employee> {
  static JsonResult<store::Employee> read(JsonReader& in);
};

}  // namespace korvanta

namespace korvanta::core {

Result<store::EmployeeData> validate_employee_data(store::EmployeeData data);

Result<store::Employee> new_employee(const store::OperationContext& context, store::EmployeeData data);

// First name, one blank and last name; the last name alone without a first name. Taken as stored.
std::string employee_display_name(const store::EmployeeData& data);

// The `data` argument of create_employee and update_employee, taken exactly as sent.
JsonResult<store::EmployeeData> read_employee_data(JsonReader& in);

Json employee_data_to_value(const store::EmployeeData& data);

std::string employee_to_json_text(const store::Employee& employee);
Result<std::string> encode_employee(const store::Employee& employee);
Result<store::Employee> parse_employee(std::string_view text);
Json employee_to_json(const store::Employee& employee);

}  // namespace korvanta::core
