// A message as it is sent and kept in the sent-mail log: its recipients, texts, the case documents
// attached, and the Message-ID it went out with; and the rules every message must pass, checked
// before it is sent and again when it is recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"

namespace korvanta::core {

struct SentAttachment {
  Identifier document_id;
  // The name the attachment carried in the message.
  std::string file_name;
  friend bool operator==(const SentAttachment&, const SentAttachment&) = default;
};

struct EmailMessageData {
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::string body;
  // In the order they were attached; a document may stand twice.
  std::vector<SentAttachment> attachments;
  // "<uuid@domain>"; none when unknown.
  std::optional<std::string> message_id;
  friend bool operator==(const EmailMessageData&, const EmailMessageData&) = default;
};

// JSON: every key written, message_id null when none; reading requires all but message_id.
JsonResult<SentAttachment> read_sent_attachment(JsonReader& in);
JsonResult<EmailMessageData> read_email_message_data(JsonReader& in);
OrderedJson write_sent_attachment(const SentAttachment& attachment);
OrderedJson write_email_message_data(const EmailMessageData& data);

// Normalises, then checks, collecting every error in this order:
//   normalising: each of to, cc and bcc trimmed entry by entry, empty entries dropped, runs of
//   adjacent equal entries shrunk to one; the subject trimmed;
//   checks: "to" "required" (none left), "to" / "cc" / "bcc" "invalid" (the first entry of each
//   list that is no address), "to" "too_many" (more than 20 in the three lists together),
//   "subject" "invalid" (a line break), "subject" "too_long" (over 200 characters), "body"
//   "too_long" (over 20,000 characters).
Result<EmailMessageData> validate_email_message(EmailMessageData data);

}  // namespace korvanta::core

namespace korvanta {
template <>
struct JsonRead<core::SentAttachment> {
  static JsonResult<core::SentAttachment> read(JsonReader& in) { return core::read_sent_attachment(in); }
};
template <>
struct JsonRead<core::EmailMessageData> {
  static JsonResult<core::EmailMessageData> read(JsonReader& in) { return core::read_email_message_data(in); }
};
}  // namespace korvanta
