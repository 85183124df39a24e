// The rules every message must pass, checked before it is sent and again when it is recorded. The
// message itself (recipients, texts, the case documents attached, the Message-ID it went out with)
// is the sent-mail log's record, store/records/email_message.hpp.
#pragma once

#include "base/error.hpp"
#include "store/records/email_message.hpp"

namespace korvanta::core {

// Normalises, then checks, collecting every error in this order:
//   normalising: each of to, cc and bcc trimmed entry by entry, empty entries dropped, runs of
//   adjacent equal entries shrunk to one; the subject trimmed;
//   checks: "to" "required" (none left), "to" / "cc" / "bcc" "invalid" (the first entry of each
//   list that is no address), "to" "too_many" (more than 20 in the three lists together),
//   "subject" "invalid" (a line break), "subject" "too_long" (over 200 characters), "body"
//   "too_long" (over 20,000 characters).
Result<store::EmailMessageData> validate_email_message(store::EmailMessageData data);

}  // namespace korvanta::core
