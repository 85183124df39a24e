// Handing a built message to the workshop's mail server. The application holds one transport for
// the life of the process, beside its store mutex and never under it: sending takes no lock of
// the application, and several messages may be in flight at once, each over its own connection.
#pragma once

#include <string_view>

#include "base/expected.hpp"
#include "core/email/email_settings.hpp"
#include "desktop/mail/mail_error.hpp"
#include "desktop/mail/mail_message.hpp"

namespace korvanta::desktop::mail {

class MailTransport {
 public:
  virtual ~MailTransport() = default;

  // Connects, secures the connection as `settings` say, logs in with the account's user name and
  // `password`, submits `mail` and closes; blocks the calling thread until the server has
  // accepted the message or the exchange failed. Nothing is kept from one message to the next
  // and nothing is retried. Callable from any thread.
  virtual Expected<void, MailError> send(const store::EmailSettings& settings, std::string_view password,
                                         const BuiltMail& mail) const = 0;
};

}  // namespace korvanta::desktop::mail
