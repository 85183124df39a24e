// The workshop's SMTP account (setting "email.settings"): where its mail server is, how the
// connection is secured, who the messages come from. The password is no part of it: it lives in
// the credential store only, under smtp_password_account, never in the database. Its check is
// core/email/email_settings.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// Neither value implies a port: the configured port is used as it is. Declaration order is the
// order of the keys; do not reorder.
enum class SmtpSecurity : std::uint8_t {
  start_tls,  // a plain connection upgraded with STARTTLS; the upgrade is required
  tls,        // TLS from the first byte
};

inline constexpr auto kSmtpSecurityKeys = key_table<SmtpSecurity>("start_tls", "tls");

template <>
struct EnumKeys<SmtpSecurity> {
  static constexpr const auto& keys = kSmtpSecurityKeys;
};

// JSON: the five first keys required, from_name and reply_to missing or null for none, a missing
// bcc_self false; written with all eight keys in declaration order.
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

template <>
struct RecordFields<EmailSettings> {
  using S = EmailSettings;
  static constexpr std::string_view name = "EmailSettings";
  static constexpr std::tuple fields{
      member_field<&S::host>("host"),
      member_field<&S::port>("port"),
      member_field<&S::security>("security"),
      member_field<&S::username>("username"),
      member_field<&S::from_address>("from_address"),
      member_field<&S::from_name>("from_name"),
      member_field<&S::reply_to>("reply_to"),
      defaulted_member_field<&S::bcc_self>("bcc_self"),
  };
};

}  // namespace korvanta::store
