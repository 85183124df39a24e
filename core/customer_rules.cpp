/*
 * Cleans up a customer's data and decides whether it may be kept. validate_customer_data passes
 * its input through normalise, runs each rule on the cleaned copy while gathering field errors,
 * and returns either those errors or the copy. The helpers keep no state, and the checks rely on
 * normalise having run first, because they accept only upper-case letters in codes.
 */
#include "core/customer_rules.hpp"

#include <utility>

#include "core/text_rules.hpp"

namespace korvanta::core {

namespace {

bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_alnum(char c) { return is_ascii_upper(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Removes inner spaces, which trimming leaves; other white space stays and fails the VAT id check.
std::string without_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

store::CustomerData normalise(store::CustomerData d) {
  d.country_code = ascii_uppercase(trim_unicode(d.country_code));
  d.company_name = trim_optional(std::move(d.company_name));
  d.first_name = trim_optional(std::move(d.first_name));
  d.last_name = trim_optional(std::move(d.last_name));
  d.street = trim_optional(std::move(d.street));
  d.postal_code = trim_optional(std::move(d.postal_code));
  d.city = trim_optional(std::move(d.city));
  // Follows the trimming, so both "" and "  " become "DE".
  if (d.country_code.empty()) d.country_code = "DE";
  d.email = normalise_email(std::move(d.email));
  d.phone = trim_optional(std::move(d.phone));
  d.vat_id = trim_optional(std::move(d.vat_id));
  if (d.vat_id) d.vat_id = ascii_uppercase(without_blanks(*d.vat_id));
  d.notes = trim_optional(std::move(d.notes));
  return d;
}

bool is_valid_country_code(std::string_view code) {
  return code.size() == 2 && is_ascii_upper(code[0]) && is_ascii_upper(code[1]);
}

// "DE123456789" passes with 11 characters; "D1234" fails on its second character. The length test
// must stay first, since it makes the two index reads valid.
bool is_valid_vat_id(std::string_view vat) {
  const std::size_t length = char_count(vat);
  if (length < 4 || length > 14) return false;
  if (!is_ascii_upper(vat[0]) || !is_ascii_upper(vat[1])) return false;
  for (char c : vat) {
    if (!is_ascii_alnum(c)) return false;
  }
  return true;
}

constexpr std::size_t kNameLimit = 200;
constexpr std::size_t kPostalCodeLimit = 20;
constexpr std::size_t kNotesLimit = 10000;

}  // namespace

// Callers should keep the returned data, not their input, because only the result is normalised.
Result<store::CustomerData> validate_customer_data(store::CustomerData data) {
  store::CustomerData d = normalise(std::move(data));
  FieldErrors errors;
  if (d.kind == store::CustomerKind::business && !d.company_name) push_field_error(errors, "company_name", "required");
  if (d.kind == store::CustomerKind::individual && !d.last_name) push_field_error(errors, "last_name", "required");
  if (!is_valid_country_code(d.country_code)) push_field_error(errors, "country_code", "invalid");
  if (d.email && !is_plausible_email(*d.email)) push_field_error(errors, "email", "invalid");
  // Bounds the length as well, from 4 to 14 characters, so vat_id needs no check_length.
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
  // Returning only here lets one call report errors from several fields together.
  TRY(into_validation_result(std::move(errors)));
  return d;
}

}  // namespace korvanta::core
