// The server's side of an SMTP exchange, as the client saw it, and what a failed exchange means.
// Only the server's lines are kept: the client's carry the login.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/mail/mail_error.hpp"

namespace korvanta::desktop::mail {

struct SmtpReply {
  int code = 0;
  // The code and the text of every line, the lines joined by a blank: "550 5.1.1 no such user".
  std::string text;
};

// Fed with the server's lines as they arrive; keeps the last complete reply but a 221, which only
// answers the QUIT the client sends after a refusal it does not go on from. A line that does not
// begin with a three-digit code is no reply and forgets the one in progress.
class SmtpReplyLog {
 public:
  void add_line(std::string_view line);
  const std::optional<SmtpReply>& last() const { return last_; }

 private:
  std::optional<SmtpReply> last_;
  std::optional<SmtpReply> pending_;
};

// A failed exchange. The client stops at the first reply it cannot go on from, so a last reply
// (a 221 aside) of 4xx or 5xx is what ended it:
//   5xx whose text holds "535", or "auth" in any letter case   AuthFailed
//   other 5xx, and every 4xx                                    Rejected
// Anything else (no reply, an unreadable one, a failure of the connection, of TLS or on the
// client's side) is ConnectionFailed with the client's description.
MailError classify_smtp_failure(const std::optional<SmtpReply>& last_reply, std::string_view client_description);

}  // namespace korvanta::desktop::mail
