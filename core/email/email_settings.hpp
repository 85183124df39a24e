// The workshop's SMTP account: where its mail server is, how the connection is secured, who the
// messages come from. The password is no part of it; it lives in the credential store only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvanta::core {

// Neither value implies a port: the configured port is used as it is.
enum class SmtpSecurity : std::uint8_t {
  StartTls,  // "start_tls": a plain connection upgraded with STARTTLS; the upgrade is required
  Tls,       // "tls": TLS from the first byte
};

struct EmailSettings {
  std::string host;
  std::uint16_t port = 0;
  SmtpSecurity security = SmtpSecurity::StartTls;
  std::string username;
  std::string from_address;
  std::optional<std::string> from_name;
  std::optional<std::string> reply_to;
  // Each message also goes to from_address as a blind copy.
  bool bcc_self = false;
};

}  // namespace korvanta::core
