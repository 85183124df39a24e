/*
 * Carries a customer between its JSON forms and its checked in-memory record. Incoming data is
 * read by read_customer_data without any rule applied, and new_customer then sends it through
 * validate_customer_data, which normalises before it checks. Stored text goes out through to_json
 * and comes back through JsonRead, which rebuilds the record without running the rules again. Both
 * readers share customer_data_fields, while the two writers list the keys themselves, so a new
 * data member has to be added in all three places.
 */
#include "core/customer_record.hpp"

#include <array>
#include <utility>
#include <vector>

#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "core/text_rules.hpp"

namespace korvanta::store {

// Writes the kind as its key string; without this overload nlohmann would write an enum as its
// number.
void to_json(OrderedJson& json, CustomerKind kind) { json = std::string(customer_kind_key(kind)); }

// OrderedJson keeps insertion order, so the order of these assignments is the key order of the
// record text.
void to_json(OrderedJson& json, const Customer& customer) {
  const CustomerData& d = customer.data;
  json = OrderedJson::object();
  json["id"] = uuid_string(customer.id);
  json["organization_id"] = uuid_string(customer.organization_id);
  json["kind"] = d.kind;
  json["company_name"] = d.company_name;
  json["first_name"] = d.first_name;
  json["last_name"] = d.last_name;
  json["street"] = d.street;
  json["postal_code"] = d.postal_code;
  json["city"] = d.city;
  json["country_code"] = d.country_code;
  json["email"] = d.email;
  json["phone"] = d.phone;
  json["vat_id"] = d.vat_id;
  json["notes"] = d.notes;
  // Adds the metadata to the same object, after the data keys, rather than nesting it.
  write_record_meta(customer.meta, json);
}

}  // namespace korvanta::store

namespace korvanta {

namespace {

// The twelve data members in declaration order: the object keys and the array positions.
std::array<JsonField, 12> customer_data_fields(store::CustomerData& d) {
  // The fields refer to the members of d, so d must outlive the array. Reordering the entries
  // would change which member an array position fills in read_customer_data.
  return {
      json_field("kind", d.kind),
      json_field("company_name", d.company_name),
      json_field("first_name", d.first_name),
      json_field("last_name", d.last_name),
      json_field("street", d.street),
      json_field("postal_code", d.postal_code),
      json_field("city", d.city),
      json_field("country_code", d.country_code),
      json_field("email", d.email),
      json_field("phone", d.phone),
      json_field("vat_id", d.vat_id),
      json_field("notes", d.notes),
  };
}

}  // namespace

JsonResult<store::CustomerKind> JsonRead<store::CustomerKind>::read(JsonReader& in) {
  // Reads against the key table of the kinds, the counterpart of the key written by to_json.
  return read_json_enum<store::CustomerKind>(in, store::kCustomerKindKeys);
}

JsonResult<store::Customer> JsonRead<store::Customer>::read(JsonReader& in) {
  store::Customer customer;
  std::vector<JsonField> fields{json_field("id", customer.id), json_field("organization_id", customer.organization_id)};
  // Appends the 12 data fields to the two ids, giving 14; the metadata is handled by
  // read_record_with_meta.
  for (auto& field : customer_data_fields(customer.data)) fields.push_back(std::move(field));
  auto ok = read_record_with_meta(in, "Customer", fields, customer.meta);
  if (!ok) return std::unexpected(std::move(ok).error());
  return customer;
}

}  // namespace korvanta

namespace korvanta::core {

namespace {

// Plain range comparisons do not depend on the locale, and bytes of multi-byte UTF-8 characters
// never match.
bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_alnum(char c) { return is_ascii_upper(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Drops the space character only; a tab inside the text stays and later fails the VAT id check.
std::string without_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// Brings the input into the form the rules expect: " de " becomes "DE", so lower-case entry passes
// the country check.
store::CustomerData normalise(store::CustomerData d) {
  d.country_code = ascii_uppercase(trim_unicode(d.country_code));
  d.company_name = trim_optional(std::move(d.company_name));
  d.first_name = trim_optional(std::move(d.first_name));
  d.last_name = trim_optional(std::move(d.last_name));
  d.street = trim_optional(std::move(d.street));
  d.postal_code = trim_optional(std::move(d.postal_code));
  d.city = trim_optional(std::move(d.city));
  // Tested after trimming, so a country code of blanks also falls back to "DE".
  if (d.country_code.empty()) d.country_code = "DE";
  d.email = normalise_email(std::move(d.email));
  d.phone = trim_optional(std::move(d.phone));
  d.vat_id = trim_optional(std::move(d.vat_id));
  // Trimming leaves inner spaces, which are removed here: "de 123 456 789" becomes "DE123456789".
  if (d.vat_id) d.vat_id = ascii_uppercase(without_blanks(*d.vat_id));
  d.notes = trim_optional(std::move(d.notes));
  return d;
}

// Checks the shape only and consults no country list, so "XX" passes.
bool is_valid_country_code(std::string_view code) {
  return code.size() == 2 && is_ascii_upper(code[0]) && is_ascii_upper(code[1]);
}

bool is_valid_vat_id(std::string_view vat) {
  const std::size_t length = char_count(vat);
  // Checked before the indexing below: at least 4 characters guarantee that vat[0] and vat[1]
  // exist.
  if (length < 4 || length > 14) return false;
  if (!is_ascii_upper(vat[0]) || !is_ascii_upper(vat[1])) return false;
  for (char c : vat) {
    if (!is_ascii_alnum(c)) return false;
  }
  return true;
}

// The name limit also covers street, city, email and phone.
constexpr std::size_t kNameLimit = 200;
constexpr std::size_t kPostalCodeLimit = 20;
constexpr std::size_t kNotesLimit = 10000;

}  // namespace

// The rules see the normalised copy, and that copy is what the caller gets back. One field can
// collect two errors, such as an email that is both implausible and too long.
Result<store::CustomerData> validate_customer_data(store::CustomerData data) {
  store::CustomerData d = normalise(std::move(data));
  FieldErrors errors;
  if (d.kind == store::CustomerKind::business && !d.company_name) push_field_error(errors, "company_name", "required");
  // A first name alone is not enough for an individual.
  if (d.kind == store::CustomerKind::individual && !d.last_name) push_field_error(errors, "last_name", "required");
  if (!is_valid_country_code(d.country_code)) push_field_error(errors, "country_code", "invalid");
  if (d.email && !is_plausible_email(*d.email)) push_field_error(errors, "email", "invalid");
  // vat_id is missing from the length checks below because this rule already caps it at 14
  // characters.
  if (d.vat_id && !is_valid_vat_id(*d.vat_id)) push_field_error(errors, "vat_id", "invalid");
  check_length(errors, "company_name", d.company_name, kNameLimit);
  check_length(errors, "first_name", d.first_name, kNameLimit);
  check_length(errors, "last_name", d.last_name, kNameLimit);
  check_length(errors, "street", d.street, kNameLimit);
  check_length(errors, "city", d.city, kNameLimit);
  check_length(errors, "email", d.email, kNameLimit);
  check_length(errors, "phone", d.phone, kNameLimit);
  check_length(errors, "postal_code", d.postal_code, kPostalCodeLimit);
  check_length(errors, "notes", d.notes, kNotesLimit);
  // Leaves with the collected errors, if there are any, only after the last rule has run.
  TRY(into_validation_result(std::move(errors)));
  return d;
}

Result<store::Customer> new_customer(const store::OperationContext& context, store::CustomerData data) {
  // Validation comes first, so refused data never gets an id.
  auto valid = TRY(validate_customer_data(std::move(data)));
  return store::Customer{
      .id = new_id(),
      .organization_id = context.organization_id,
      .data = std::move(valid),
      .meta = new_record_meta(context.at, context.actor_id),
  };
}

// A business without a company name gives an empty string and does not fall back to the person's
// names. For an individual the space is added only between two parts, so a last name alone has no
// leading space.
std::string customer_display_name(const store::CustomerData& data) {
  if (data.kind == store::CustomerKind::business) return data.company_name.value_or("");
  std::string name = data.first_name.value_or("");
  if (data.last_name) {
    if (!name.empty()) name.push_back(' ');
    name += *data.last_name;
  }
  return name;
}

JsonResult<store::CustomerData> read_customer_data(JsonReader& in) {
  store::CustomerData data;
  // The fields write straight into data, which is why it can be returned once the read succeeds.
  auto fields = customer_data_fields(data);
  auto ok = in.read_record({.name = "CustomerData"}, fields);
  if (!ok) return std::unexpected(std::move(ok).error());
  return data;
}

// Json sorts its keys, so unlike in to_json the order of these lines has no effect on the output.
Json customer_data_to_value(const store::CustomerData& d) {
  Json value = Json::object();
  value["kind"] = std::string(store::customer_kind_key(d.kind));
  value["company_name"] = d.company_name;
  value["first_name"] = d.first_name;
  value["last_name"] = d.last_name;
  value["street"] = d.street;
  value["postal_code"] = d.postal_code;
  value["city"] = d.city;
  value["country_code"] = d.country_code;
  value["email"] = d.email;
  value["phone"] = d.phone;
  value["vat_id"] = d.vat_id;
  value["notes"] = d.notes;
  return value;
}

std::string customer_to_json_text(const store::Customer& customer) { return to_compact_text(OrderedJson(customer)); }

Result<std::string> encode_customer(const store::Customer& customer) {
  std::string text;
  text.reserve(128);
  text += customer_to_json_text(customer);
  return text;
}

// Turns a JSON read failure into the serialization error that callers of Result expect.
Result<store::Customer> parse_customer(std::string_view text) {
  auto customer = from_json_text<store::Customer>(text);
  if (!customer) return std::unexpected(serialization_error(customer.error()));
  return std::move(*customer);
}

// Goes through OrderedJson to reuse to_json; the conversion to Json then sorts the keys.
Json customer_to_json(const store::Customer& customer) { return Json(OrderedJson(customer)); }

}  // namespace korvanta::core
