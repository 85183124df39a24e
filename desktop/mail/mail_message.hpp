// One outgoing message as the text handed to the mail server, with its envelope.
//
// What the built text guarantees, whatever the data:
//   1. Lines end in CRLF and none is longer than 998 octets; header fields hold printable ASCII
//      only (text outside it travels as encoded words or extended parameters).
//   2. It is multipart/mixed, also without attachments: the text/plain part (utf-8) first, then
//      one part per attachment in order, each with its media type and file name.
//   3. There is no Bcc field: blind copies are envelope recipients only.
//   4. No address carries a character that could end its field or the SMTP command it goes into
//      (the SMTP client writes an address's CR or LF to the wire as it is): the build refuses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "base/timestamp.hpp"
#include "core/email/email_settings.hpp"
#include "desktop/mail/mail_error.hpp"

namespace korvanta::desktop::mail {

struct MailAttachment {
  // Shown to the recipient.
  std::string file_name;
  // "application/pdf", "image/jpeg", "image/png" or "image/webp".
  std::string content_type;
  std::vector<std::uint8_t> data;
};

// Addresses are bare (no display names); the subject is one line.
struct OutgoingMail {
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::string body;
  std::vector<MailAttachment> attachments;
};

struct BuiltMail {
  // "<uuid@domain>", angle brackets included.
  std::string message_id;
  std::string envelope_from;
  // Every To, Cc and Bcc address in that order; the sender's own copy last.
  std::vector<std::string> envelope_to;
  std::string text;
};

// The Message-ID domain: what follows the last "@" of the sender's address, "localhost" when it
// has none.
std::string_view message_id_domain(std::string_view from_address);

// Why an address cannot go into a header field and an SMTP command, or none when it can.
std::optional<std::string> address_fault(std::string_view address);

// With bcc_self, the sender's address is added as the last blind copy unless one of `bcc` is
// byte for byte that address. `at` is the Date of the message. Fails only with InvalidMessage:
// "{address}: {reason}" for the first address that is refused (sender, Reply-To, To, Cc, Bcc in
// that order), or the fault of a media type or of the envelope.
Expected<BuiltMail, MailError> build_mail_message(const store::EmailSettings& settings, const OutgoingMail& mail,
                                                  Timestamp at);

}  // namespace korvanta::desktop::mail
