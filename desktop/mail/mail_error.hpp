// Why a message was not sent, chosen by what the user must do next: mend the message, the
// account's login, the message's content or recipients, or the connection settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvanta::desktop::mail {

struct MailError {
  enum class Kind : std::uint8_t {
    InvalidMessage,    // the message could not be built; nothing was sent
    AuthFailed,        // the server refused the login
    Rejected,          // the server refused the message or a recipient
    ConnectionFailed,  // no usable connection, or the exchange broke down
  };

  Kind kind;
  // Shown to the user: the server's reply (its code and text) or the client's description.
  std::string text;

  friend bool operator==(const MailError&, const MailError&) = default;
};

// "invalid_message", "smtp_auth_failed", "smtp_rejected", "smtp_connection_failed".
std::string_view mail_error_code(MailError::Kind kind);

}  // namespace korvanta::desktop::mail
