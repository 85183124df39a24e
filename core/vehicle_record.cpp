/*
 * Normalises and checks vehicle data, makes new records from it and turns vehicles into JSON and
 * back. The whole-record writers all build an OrderedJson through to_json, while the record reader
 * and read_vehicle_data share the field table of vehicle_data_fields. The readers do not validate;
 * only validate_vehicle_data, which new_vehicle calls, normalises and checks. The data keys are
 * spelled out in to_json, vehicle_data_fields and vehicle_data_to_value, so a new member has to be
 * added to all three.
 */
#include "core/vehicle_record.hpp"

#include <array>
#include <utility>
#include <vector>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "core/text_rules.hpp"

namespace korvanta::store {

// The order of the assignments is the key order of the record text, so moving a line changes the
// bytes written. The metadata has to come last.
void to_json(OrderedJson& json, const Vehicle& vehicle) {
  const VehicleData& d = vehicle.data;
  json = OrderedJson::object();
  json["id"] = uuid_string(vehicle.id);
  json["organization_id"] = uuid_string(vehicle.organization_id);
  json["customer_id"] = d.customer_id;
  json["make"] = d.make;
  json["model"] = d.model;
  json["variant"] = d.variant;
  json["registration_number"] = d.registration_number;
  json["vin"] = d.vin;
  json["first_registration"] = d.first_registration;
  json["color"] = d.color;
  json["mileage_km"] = d.mileage_km;
  json["notes"] = d.notes;
  write_record_meta(vehicle.meta, json);
}

}  // namespace korvanta::store

namespace korvanta {

namespace {

// The ten data members in declaration order: the object keys and the array positions.
std::array<JsonField, 10> vehicle_data_fields(store::VehicleData& d) {
  // Each field refers to a member of d, which must outlive the array. The order matters beyond the
  // names, because an array argument is read by position: the ninth value goes to mileage_km, the
  // tenth to notes.
  return {
      json_field("customer_id", d.customer_id),
      json_field("make", d.make),
      json_field("model", d.model),
      json_field("variant", d.variant),
      json_field("registration_number", d.registration_number),
      json_field("vin", d.vin),
      json_field("first_registration", d.first_registration),
      json_field("color", d.color),
      json_field("mileage_km", d.mileage_km),
      json_field("notes", d.notes),
  };
}

}  // namespace

JsonResult<store::Vehicle> JsonRead<store::Vehicle>::read(JsonReader& in) {
  store::Vehicle vehicle;
  std::vector<JsonField> fields{json_field("id", vehicle.id), json_field("organization_id", vehicle.organization_id)};
  // Joins the ten data fields to the two ids, so that the record is read as one flat object
  // although the data sits in a nested struct.
  for (auto& field : vehicle_data_fields(vehicle.data)) fields.push_back(std::move(field));
  auto ok = read_record_with_meta(in, "Vehicle", fields, vehicle.meta);
  if (!ok) return std::unexpected(std::move(ok).error());
  return vehicle;
}

}  // namespace korvanta

namespace korvanta::core {

namespace {

// The limits are compared with the normalised text, so blanks trimmed off the ends do not count.
constexpr std::size_t kTextLimit = 100;
constexpr std::size_t kPlateLimit = 20;
constexpr std::size_t kNotesLimit = 10000;

// Blanks and hyphens go wherever they stand; only a to z are upper-cased. Other white space stays,
// so a VIN holding a tab fails the check below.
std::string normalise_vin(std::string_view vin) {
  std::string out;
  out.reserve(vin.size());
  // For example, "wba 12-3x" leaves the loop as "wba123x" and is returned as "WBA123X".
  for (char c : vin) {
    if (c != ' ' && c != '-') out.push_back(c);
  }
  return ascii_uppercase(out);
}

// 17 characters from 0-9 and A-Z without I, O and Q (which read like 1 and 0).
bool is_valid_vin(std::string_view vin) {
  // size() counts bytes, which is the same as characters here: the loop accepts ASCII only, so any
  // byte of a longer UTF-8 character is refused.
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
  // Unlike the VIN, the plate keeps its hyphens; only its white space and case are evened out.
  if (d.registration_number) d.registration_number = unicode_uppercase(collapse_white_space(*d.registration_number));
  d.vin = trim_optional(std::move(d.vin));
  // A VIN of nothing but hyphens, such as "--", becomes an empty string that is still present, so
  // it is reported as invalid and not taken as missing.
  if (d.vin) d.vin = normalise_vin(*d.vin);
  return d;
}

}  // namespace

// Returns the normalised data, not the data as given, so callers must go on with the result. All
// checks run before the first return, which lets one answer name every field at fault.
Result<store::VehicleData> validate_vehicle_data(store::VehicleData data) {
  store::VehicleData d = normalise(std::move(data));
  FieldErrors errors;
  if (d.make.empty()) push_field_error(errors, "make", "required");
  // A missing VIN is accepted. One that is present needs no length check further down, since
  // is_valid_vin already demands exactly 17 characters.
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

Result<store::Vehicle> new_vehicle(const store::OperationContext& context, store::VehicleData data) {
  const Identifier id = new_id();
  auto valid = TRY(validate_vehicle_data(std::move(data)));
  // The organization, the instant and the actor come from the context, so the data cannot place a
  // vehicle in another organization.
  return store::Vehicle{
      .id = id,
      .organization_id = context.organization_id,
      .data = std::move(valid),
      .meta = new_record_meta(context.at, context.actor_id),
  };
}

JsonResult<store::VehicleData> read_vehicle_data(JsonReader& in) {
  store::VehicleData data;
  auto fields = vehicle_data_fields(data);
  auto ok = in.read_record({.name = "VehicleData"}, fields);
  if (!ok) return std::unexpected(std::move(ok).error());
  return data;
}

// Holds the data alone, without ids or metadata. Json sorts its keys, so the order of these lines
// has no effect, unlike in to_json.
Json vehicle_data_to_value(const store::VehicleData& d) {
  Json value = Json::object();
  value["customer_id"] = d.customer_id;
  value["make"] = d.make;
  value["model"] = d.model;
  value["variant"] = d.variant;
  value["registration_number"] = d.registration_number;
  value["vin"] = d.vin;
  value["first_registration"] = d.first_registration;
  value["color"] = d.color;
  value["mileage_km"] = d.mileage_km;
  value["notes"] = d.notes;
  return value;
}

std::string vehicle_to_json_text(const store::Vehicle& vehicle) { return to_compact_text(OrderedJson(vehicle)); }

Result<std::string> encode_vehicle(const store::Vehicle& vehicle) {
  std::string text;
  text.reserve(128);
  text += vehicle_to_json_text(vehicle);
  return text;
}

// Turns a reading failure into a serialization error. The values are taken as they stand in the
// text, without the checks of validate_vehicle_data.
Result<store::Vehicle> parse_vehicle(std::string_view text) {
  auto vehicle = from_json_text<store::Vehicle>(text);
  if (!vehicle) return std::unexpected(serialization_error(vehicle.error()));
  return std::move(*vehicle);
}

// The members are those of the record text; the step from OrderedJson to Json is what sorts the
// keys.
Json vehicle_to_json(const store::Vehicle& vehicle) { return Json(OrderedJson(vehicle)); }

}  // namespace korvanta::core
