/*
 * Gives each kind of mail failure a fixed text code.
 */
#include "desktop/mail/mail_error.hpp"

namespace korvanta::desktop::mail {

std::string_view mail_error_code(MailError::Kind kind) {
  switch (kind) {
    case MailError::Kind::InvalidMessage: return "invalid_message";
    case MailError::Kind::AuthFailed: return "smtp_auth_failed";
    case MailError::Kind::Rejected: return "smtp_rejected";
    case MailError::Kind::ConnectionFailed: return "smtp_connection_failed";
  }
  // Reached only by a value outside the enumerators, which then counts as a connection failure.
  return "smtp_connection_failed";
}

}  // namespace korvanta::desktop::mail
