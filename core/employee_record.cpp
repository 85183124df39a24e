/*
 * Cleans and checks employee data, builds new records and carries employees to and from JSON.
 * Incoming data passes through normalise and then the checks of validate_employee_data;
 * new_employee wraps the result with an id, the caller's organization and fresh metadata. Both
 * readers share the field table employee_data_fields, which binds keys to the members of a local
 * object that the read then fills. The record text and the change payload both start from to_json,
 * while employee_data_to_value lists its keys itself, so a new data member has to be added in each
 * of these places.
 */
#include "core/employee_record.hpp"

#include <array>
#include <utility>
#include <vector>

#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "core/text_rules.hpp"

namespace korvanta::store {

// Building OrderedJson(employee) finds this function by argument-dependent lookup, which is why it
// stands in the namespace of Employee. The order of the assignments is the key order of the record
// text.
void to_json(OrderedJson& json, const Employee& employee) {
  const EmployeeData& d = employee.data;
  json = OrderedJson::object();
  json["id"] = uuid_string(employee.id);
  json["organization_id"] = uuid_string(employee.organization_id);
  json["first_name"] = d.first_name;
  json["last_name"] = d.last_name;
  json["role"] = d.role;
  json["email"] = d.email;
  json["phone"] = d.phone;
  json["notes"] = d.notes;
  write_record_meta(employee.meta, json);
}

}  // namespace korvanta::store

namespace korvanta {

namespace {

// The six data members in declaration order: the object keys and the array positions.
std::array<JsonField, 6> employee_data_fields(store::EmployeeData& d) {
  // Each field fills a member of `d`, so the object must outlive the array.
  return {
      json_field("first_name", d.first_name),
      json_field("last_name", d.last_name),
      json_field("role", d.role),
      json_field("email", d.email),
      json_field("phone", d.phone),
      json_field("notes", d.notes),
  };
}

}  // namespace

JsonResult<store::Employee> JsonRead<store::Employee>::read(JsonReader& in) {
  store::Employee employee;
  std::vector<JsonField> fields{json_field("id", employee.id), json_field("organization_id", employee.organization_id)};
  // The data fields sit beside the ids at the top level, matching the flat object that to_json
  // writes.
  for (auto& field : employee_data_fields(employee.data)) fields.push_back(std::move(field));
  auto ok = read_record_with_meta(in, "Employee", fields, employee.meta);
  if (!ok) return std::unexpected(std::move(ok).error());
  return employee;
}

}  // namespace korvanta

namespace korvanta::core {

namespace {

constexpr std::size_t kTextLimit = 200;
constexpr std::size_t kNotesLimit = 10000;

// Runs before any check, so the checks see the text that will be kept.
store::EmployeeData normalise(store::EmployeeData d) {
  d.first_name = trim_optional(std::move(d.first_name));
  // The last name is a plain string, so blank input ends up empty here and is caught as "required"
  // later. The explicit std::string completes the trimmed text before its source is assigned over.
  d.last_name = std::string(trim_unicode(d.last_name));
  d.role = trim_optional(std::move(d.role));
  d.email = normalise_email(std::move(d.email));
  d.phone = trim_optional(std::move(d.phone));
  d.notes = trim_optional(std::move(d.notes));
  return d;
}

}  // namespace

Result<store::EmployeeData> validate_employee_data(store::EmployeeData data) {
  store::EmployeeData d = normalise(std::move(data));
  // Failures are gathered rather than returned one by one: an overlong email of the wrong form is
  // reported under both checks.
  FieldErrors errors;
  if (d.last_name.empty()) push_field_error(errors, "last_name", "required");
  // An absent email passes; only a present one has its form checked.
  if (d.email && !is_plausible_email(*d.email)) push_field_error(errors, "email", "invalid");
  check_length(errors, "first_name", d.first_name, kTextLimit);
  check_text_length(errors, "last_name", d.last_name, kTextLimit);
  check_length(errors, "role", d.role, kTextLimit);
  check_length(errors, "email", d.email, kTextLimit);
  check_length(errors, "phone", d.phone, kTextLimit);
  check_length(errors, "notes", d.notes, kNotesLimit);
  TRY(into_validation_result(std::move(errors)));
  return d;
}

Result<store::Employee> new_employee(const store::OperationContext& context, store::EmployeeData data) {
  // Validation comes first, so rejected data returns before an id is made.
  auto valid = TRY(validate_employee_data(std::move(data)));
  return store::Employee{
      .id = new_id(),
      .organization_id = context.organization_id,
      .data = std::move(valid),
      .meta = new_record_meta(context.at, context.actor_id),
  };
}

std::string employee_display_name(const store::EmployeeData& data) {
  // Tests for presence, not emptiness: a first name that is present but empty still leaves the
  // blank before the last name.
  if (!data.first_name) return data.last_name;
  return *data.first_name + " " + data.last_name;
}

JsonResult<store::EmployeeData> read_employee_data(JsonReader& in) {
  store::EmployeeData data;
  auto fields = employee_data_fields(data);
  auto ok = in.read_record({.name = "EmployeeData"}, fields);
  if (!ok) return std::unexpected(std::move(ok).error());
  return data;
}

// Json sorts its keys, so unlike in to_json the order of these assignments has no effect on the
// output.
Json employee_data_to_value(const store::EmployeeData& d) {
  Json value = Json::object();
  value["first_name"] = d.first_name;
  value["last_name"] = d.last_name;
  value["role"] = d.role;
  value["email"] = d.email;
  value["phone"] = d.phone;
  value["notes"] = d.notes;
  return value;
}

std::string employee_to_json_text(const store::Employee& employee) {
  return to_compact_text(OrderedJson(employee));
}

Result<std::string> encode_employee(const store::Employee& employee) {
  std::string text;
  // Only a starting capacity; longer text grows the string as usual.
  text.reserve(128);
  text += employee_to_json_text(employee);
  return text;
}

Result<store::Employee> parse_employee(std::string_view text) {
  auto employee = from_json_text<store::Employee>(text);
  // Turns the JSON reader's error into the core error type, so callers handle one kind of failure.
  if (!employee) return std::unexpected(serialization_error(employee.error()));
  return std::move(*employee);
}

// Goes through the ordered form, so the payload has the same members as the record text and
// differs only in key order.
Json employee_to_json(const store::Employee& employee) { return Json(OrderedJson(employee)); }

}  // namespace korvanta::core
