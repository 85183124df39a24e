/*
 * Normalises the data of a mail account and checks it in one pass, collecting every bad field
 * before it answers. validate_email_settings has to trim first, because is_valid_email_address
 * refuses white space anywhere in its text. The caller must go on with the returned copy, not with
 * what it passed in.
 */
#include "core/email/email_settings.hpp"

#include "core/text_rules.hpp"

namespace korvanta::core {

namespace {

constexpr std::size_t max_address_bytes = 254;
constexpr std::size_t max_from_name_chars = 100;

}  // namespace

bool is_valid_email_address(std::string_view text) {
  const auto at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view domain = text.substr(at + 1);
  if (domain.empty() || domain.front() == '.' || domain.find('.') == std::string_view::npos ||
      domain.find('@') != std::string_view::npos) {
    return false;
  }
  // back() needs a text that is not empty, which the "@" found above guarantees.
  if (text.back() == '.' || text.size() > max_address_bytes) return false;
  if (contains_white_space(text) || contains_control_character(text)) return false;
  return text.find_first_of("\",;<>") == std::string_view::npos;
}

Result<store::EmailSettings> validate_email_settings(store::EmailSettings s) {
  s.host = ascii_lowercase(trim_unicode(s.host));
  s.username = std::string(trim_unicode(s.username));
  s.from_address = std::string(trim_unicode(s.from_address));
  s.from_name = trim_optional(std::move(s.from_name));
  s.reply_to = trim_optional(std::move(s.reply_to));

  FieldErrors errors;
  if (s.host.empty() || contains_white_space(s.host) || s.host.find('/') != std::string::npos) {
    push_field_error(errors, "host", "invalid");
  }
  if (s.port == 0) push_field_error(errors, "port", "out_of_range");
  if (s.username.empty()) push_field_error(errors, "username", "required");
  if (!is_valid_email_address(s.from_address)) push_field_error(errors, "from_address", "invalid");
  // A reply_to of blanks has become absent by now, so it counts as none given and not as a
  // malformed address.
  if (s.reply_to && !is_valid_email_address(*s.reply_to)) push_field_error(errors, "reply_to", "invalid");
  if (s.from_name && contains_control_character(*s.from_name)) push_field_error(errors, "from_name", "invalid");
  check_length(errors, "from_name", s.from_name, max_from_name_chars);
  TRY(into_validation_result(std::move(errors)));
  return s;
}

}  // namespace korvanta::core
