/*
 * Gathers the server's reply lines into whole replies and turns the last one into the error for a
 * failed exchange. Lines collect in pending_ until one closes the reply, which then moves to
 * last_; classify_smtp_failure works on that value alone and falls back to the client's
 * description.
 */
#include "desktop/mail/smtp_reply.hpp"

#include "core/text_rules.hpp"

namespace korvanta::desktop::mail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void SmtpReplyLog::add_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const bool coded = line.size() >= 3 && is_digit(line[0]) && is_digit(line[1]) && is_digit(line[2]) &&
                     (line.size() == 3 || line[3] == ' ' || line[3] == '-');
  if (!coded) {
    pending_.reset();
    return;
  }
  const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  const std::string_view text = line.size() > 4 ? line.substr(4) : std::string_view();
  // A code other than the pending one starts afresh: "250-a" followed by "550 b" leaves just "550
  // b".
  if (!pending_ || pending_->code != code) pending_ = SmtpReply{code, std::string(line.substr(0, 3))};
  if (!text.empty()) pending_->text.append(" ").append(text);
  // "250-..." continues the reply, "250 ..." (or the bare code) ends it.
  if (line.size() == 3 || line[3] == ' ') {
    if (code != 221) last_ = std::move(pending_);
    // A moved-from optional still holds a value, so without the reset the next reply with the same
    // code would be appended to its remains.
    pending_.reset();
  }
}

MailError classify_smtp_failure(const std::optional<SmtpReply>& last_reply, std::string_view client_description) {
  if (last_reply && last_reply->code >= 500 && last_reply->code <= 599) {
    const std::string& text = last_reply->text;
    const bool auth = text.find("535") != std::string::npos || core::ascii_lowercase(text).find("auth") != std::string::npos;
    return MailError{auth ? MailError::Kind::AuthFailed : MailError::Kind::Rejected, text};
  }
  if (last_reply && last_reply->code >= 400 && last_reply->code <= 499) {
    return MailError{MailError::Kind::Rejected, last_reply->text};
  }
  return MailError{MailError::Kind::ConnectionFailed, std::string(client_description)};
}

}  // namespace korvanta::desktop::mail
