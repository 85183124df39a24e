// The sent-mail log: one entry per message the mail server accepted, written once by
// "email.record_sent" after the send and never changed. The log and the audit trail are the only
// record that a case document went out; the document itself is not touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "core/email/email_message.hpp"
#include "store/rows/connection.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::string_view kRecordSentAction = "email.record_sent";

struct EmailMessage {
  Identifier id{};
  Identifier organization_id{};
  std::optional<Identifier> job_id;  // none: a message outside any job, never listed
  EmailMessageData data;
  Timestamp sent_at{};
  RecordMeta meta;  // version 1, created and updated at sent_at, never archived
  friend bool operator==(const EmailMessage&, const EmailMessage&) = default;
};

// {id, organization_id, job_id, data, sent_at, then the six metadata keys}; no array form.
OrderedJson write_email_message(const EmailMessage& message);
std::string email_message_text(const EmailMessage& message);
// The action's stored result and the change payload are written from these.
inline void to_json(OrderedJson& json, const EmailMessage& message) { json = write_email_message(message); }
inline void to_json(Json& json, const EmailMessage& message) { json = Json(write_email_message(message)); }
JsonResult<EmailMessage> read_email_message(JsonReader& in);
std::string email_message_list_text(const std::vector<EmailMessage>& messages);

// The job's entries, newest first, ties by id ascending. The job is not looked up: an unknown one
// has no entries.
Result<std::vector<EmailMessage>> list_sent_emails(store::Connection connection, const Identifier& organization_id,
                                                   const Identifier& job_id);

// Checks the message again (the database may have changed since it was sent): the compose rules,
// the job if named ("job" NotFound), each attachment ("case_document" NotFound; another job than
// the message's: {attachments, invalid}). The request holds the data as received, so a retry of
// the same send answers the stored entry.
Result<EmailMessage> email_record_sent(store::Transaction& tx, const store::OperationContext& context,
                                       const Identifier& operation_id, const std::optional<Identifier>& job_id,
                                       const EmailMessageData& data);

// What an earlier send under this operation id recorded for the same message (the data as it is
// handed to email_record_sent, its Message-ID aside): a retried send answers it without
// connecting. None when the id is unused; another message under the id is the idempotency
// mismatch. The Message-ID is left out of the recording's request for this very look-up: a new
// one is made for every build.
Result<std::optional<EmailMessage>> find_recorded_send(store::Transaction& tx, const store::OperationContext& context,
                                                       const Identifier& operation_id,
                                                       const std::optional<Identifier>& job_id,
                                                       const EmailMessageData& data);

// What the page sends: the ids as texts, parsed by the command in their order.
struct SendEmailInput {
  std::optional<std::string> job_id;
  std::vector<std::string> document_ids;  // attached in this order; an id twice is attached twice
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::string subject;
  std::string body;
};

// Every member but job_id required, also the array of the six values.
JsonResult<SendEmailInput> read_send_email_input(JsonReader& in);

// A case document as a mail attachment needs it.
struct MailDocument {
  std::optional<Identifier> job_id;
  std::string file_name;
  std::string media_type;
  std::string bytes;  // checked against the stored hash
};

// NotFound "case_document" without such a document in the organization; the file's rules
// ("attachments_unavailable", "attachment_file_missing", "attachment_corrupt") as the file store
// gives them.
Result<MailDocument> load_mail_document(store::Store& store, const Identifier& organization_id,
                                        const Identifier& document_id);

}  // namespace korvanta::core

namespace korvanta {
template <>
struct JsonRead<core::EmailMessage> {
  static JsonResult<core::EmailMessage> read(JsonReader& in) { return core::read_email_message(in); }
};
}  // namespace korvanta
