#include "core/vehicle_rules.hpp"

#include <utility>

#include "base/date.hpp"
#include "core/text_rules.hpp"

namespace korvanta::core {

namespace {

constexpr std::size_t kTextLimit = 100;
constexpr std::size_t kPlateLimit = 20;
constexpr std::size_t kNotesLimit = 10000;

// Blanks and hyphens go wherever they stand; only a to z are upper-cased. Other white space stays,
// so a VIN holding a tab fails the check below.
std::string normalise_vin(std::string_view vin) {
  std::string out;
  out.reserve(vin.size());
  for (char c : vin) {
    if (c != ' ' && c != '-') out.push_back(c);
  }
  return ascii_uppercase(out);
}

// 17 characters from 0-9 and A-Z without I, O and Q (which read like 1 and 0).
bool is_valid_vin(std::string_view vin) {
  if (vin.size() != 17) return false;
  for (char c : vin) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'Q';
    if (!digit && !letter) return false;
  }
  return true;
}

store::VehicleData normalise(store::VehicleData d) {
  d.make = std::string(trim_unicode(d.make));
  d.model = trim_optional(std::move(d.model));
  d.variant = trim_optional(std::move(d.variant));
  d.color = trim_optional(std::move(d.color));
  d.notes = trim_optional(std::move(d.notes));
  d.registration_number = trim_optional(std::move(d.registration_number));
  if (d.registration_number) d.registration_number = unicode_uppercase(collapse_white_space(*d.registration_number));
  d.vin = trim_optional(std::move(d.vin));
  if (d.vin) d.vin = normalise_vin(*d.vin);
  return d;
}

}  // namespace

Result<store::VehicleData> validate_vehicle_data(store::VehicleData data) {
  store::VehicleData d = normalise(std::move(data));
  FieldErrors errors;
  if (d.make.empty()) push_field_error(errors, "make", "required");
  if (d.vin && !is_valid_vin(*d.vin)) push_field_error(errors, "vin", "invalid");
  check_text_length(errors, "make", d.make, kTextLimit);
  check_length(errors, "model", d.model, kTextLimit);
  check_length(errors, "variant", d.variant, kTextLimit);
  check_length(errors, "color", d.color, kTextLimit);
  check_length(errors, "registration_number", d.registration_number, kPlateLimit);
  check_length(errors, "notes", d.notes, kNotesLimit);
  TRY(into_validation_result(std::move(errors)));
  return d;
}

}  // namespace korvanta::core
