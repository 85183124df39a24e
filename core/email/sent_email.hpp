// The sent-mail log: one entry per message the mail server accepted, written once by
// "email.record_sent" after the send and never changed. The log and the audit trail are the only
// record that a case document went out; the document itself is not touched.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "core/email/email_message.hpp"
#include "core/email/email_settings.hpp"
#include "core/services/refusal.hpp"
#include "store/rows/connection.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::string_view kRecordSentAction = "email.record_sent";

// Checks the message again (the database may have changed since it was sent): the compose rules,
// the job if named ("job" NotFound), each attachment ("case_document" NotFound; another job than
// the message's: {attachments, invalid}). The request holds the data as received, so a retry of
// the same send answers the stored entry.
Result<store::EmailMessage> email_record_sent(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, const std::optional<Identifier>& job_id,
                                              const store::EmailMessageData& data);

// What the page sends: the ids as texts, parsed by the command in their order. Every member but
// job_id required, also as the array of the six values.
struct SendEmailInput {
  std::optional<std::string> job_id;
  std::vector<std::string> document_ids;  // attached in this order; an id twice is attached twice
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::string subject;
  std::string body;
};

// A file that goes with a message, as the mail server is handed it.
struct MailFile {
  std::string file_name;     // the case document's, shown to the recipient
  std::string content_type;  // its media type's text
  std::string bytes;
};

// The message as it is to be sent and recorded, and the files that go with it.
struct MailToSend {
  store::EmailMessageData data;  // the Message-ID still none
  std::vector<MailFile> files;
};

// Under the caller's hold of the store: each document in the given order (an id given twice is
// attached twice) found in the organization ("case_document not found"), of the message's job,
// where no job equals no job ({email, "attachment_mismatch", "document belongs to another job"},
// judged before its file is read, whatever state the file is in), and its file read
// hash-checked; then the message checked with the sender's blind copy among its recipients when
// the settings ask for one.
ServiceResult<MailToSend> load_mail_attachments(store::Store& store, const store::OperationContext& context,
                                                const SendEmailInput& input,
                                                const std::vector<Identifier>& document_ids,
                                                const std::optional<Identifier>& job_id,
                                                const store::EmailSettings& settings);

// Under the caller's hold of the store: the message to send as load_mail_attachments makes it,
// or what an earlier send under this operation id recorded for the same message (the data as it
// is handed to email_record_sent, its Message-ID aside), which a retried send answers without
// connecting; another message under the id is the idempotency mismatch. The Message-ID is left
// out of the recording's request for this very look-up: a new one is made for every build.
ServiceResult<std::variant<store::EmailMessage, MailToSend>> prepare_send(
    store::Store& store, const store::OperationContext& context, const Identifier& operation_id,
    const SendEmailInput& input, const std::vector<Identifier>& document_ids, const std::optional<Identifier>& job_id,
    const store::EmailSettings& settings);

}  // namespace korvanta::core

namespace korvanta::store {
template <>
struct RecordFields<core::SendEmailInput> {
  using I = core::SendEmailInput;
  static constexpr std::string_view name = "SendEmailInput";
  static constexpr std::tuple fields{
      member_field<&I::job_id>("job_id"), member_field<&I::document_ids>("document_ids"),
      member_field<&I::to>("to"),         member_field<&I::cc>("cc"),
      member_field<&I::subject>("subject"), member_field<&I::body>("body"),
  };
};
}  // namespace korvanta::store
