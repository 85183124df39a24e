/*
 * Normalises an employee's data and then checks the outcome. The caller gets back the normalised
 * copy, so that copy, not the input, is what should be stored. Failures of all checks are
 * collected and returned together.
 */
#include "core/employee_rules.hpp"

#include <utility>

#include "core/text_rules.hpp"

namespace korvanta::core {

namespace {

constexpr std::size_t kTextLimit = 200;
constexpr std::size_t kNotesLimit = 10000;

store::EmployeeData normalise(store::EmployeeData d) {
  d.first_name = trim_optional(std::move(d.first_name));
  // A last name of blanks only becomes empty here, which the "required" check then reports.
  d.last_name = std::string(trim_unicode(d.last_name));
  d.role = trim_optional(std::move(d.role));
  d.email = normalise_email(std::move(d.email));
  d.phone = trim_optional(std::move(d.phone));
  d.notes = trim_optional(std::move(d.notes));
  return d;
}

}  // namespace

Result<store::EmployeeData> validate_employee_data(store::EmployeeData data) {
  // Must precede the checks: a 200-character name with a trailing blank is measured after trimming
  // and passes.
  store::EmployeeData d = normalise(std::move(data));
  FieldErrors errors;
  if (d.last_name.empty()) push_field_error(errors, "last_name", "required");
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

}  // namespace korvanta::core
