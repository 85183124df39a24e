// The workshop's SMTP account (setting "email.settings"): where its mail server is, how the
// connection is secured, who the messages come from. The password is no part of it: it lives in
// the credential store only, under smtp_password_account, never in the database.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"

namespace korvanta::core {

inline constexpr std::string_view kEmailSettingsKey = "email.settings";
inline constexpr std::string_view kUpdateEmailSettingsAction = "email_settings.update";

// Neither value implies a port: the configured port is used as it is. Declaration order is the
// order of the keys; do not reorder.
enum class SmtpSecurity : std::uint8_t {
  start_tls,  // a plain connection upgraded with STARTTLS; the upgrade is required
  tls,        // TLS from the first byte
};

inline constexpr std::array<std::string_view, 2> kSmtpSecurityKeys{"start_tls", "tls"};

struct EmailSettings {
  // Stored trimmed and in ASCII lower case.
  std::string host;
  std::uint16_t port = 0;
  SmtpSecurity security = SmtpSecurity::start_tls;
  std::string username;
  std::string from_address;
  std::optional<std::string> from_name;
  std::optional<std::string> reply_to;
  // Each message also goes to from_address as a blind copy.
  bool bcc_self = false;
  friend bool operator==(const EmailSettings&, const EmailSettings&) = default;
};

// JSON: the five first keys required, from_name and reply_to missing or null for none, a missing
// bcc_self false; written with all eight keys in declaration order.
JsonResult<EmailSettings> read_email_settings(JsonReader& in);
OrderedJson write_email_settings(const EmailSettings& settings);

// The one address rule of the program (sender, Reply-To, every recipient), on a trimmed text: an
// "@" with something before it; after the first "@" a domain that holds a ".", does not begin with
// one and holds no further "@"; no "." at the end; at most 254 bytes; no white space, no control
// character and none of `"` `,` `;` `<` `>`.
bool is_valid_email_address(std::string_view text);

// The settings normalised (texts trimmed, the host in ASCII lower case, empty optional texts
// absent) when they pass every check, else the validation error with all field errors in the
// order host, port, username, from_address, reply_to, from_name.
Result<EmailSettings> validate_email_settings(EmailSettings settings);

}  // namespace korvanta::core

namespace korvanta {
template <>
struct JsonRead<core::SmtpSecurity> {
  static JsonResult<core::SmtpSecurity> read(JsonReader& in) {
    return read_json_enum<core::SmtpSecurity>(in, core::kSmtpSecurityKeys);
  }
};
template <>
struct JsonRead<core::EmailSettings> {
  static JsonResult<core::EmailSettings> read(JsonReader& in) { return core::read_email_settings(in); }
};
}  // namespace korvanta
