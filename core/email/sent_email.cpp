/*
 * Builds an outgoing message and, after it has gone out, logs it under the same operation id.
 * prepare_send comes first: it loads the attachments, checks the message and looks for an entry
 * that this id has already recorded. email_record_sent follows the send and writes that entry.
 * Both describe the message through record_request, and the two results must be equal for the same
 * message, or a retry would not find its entry.
 */
#include "core/email/sent_email.hpp"

#include "base/not_found.hpp"
#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/files/document_files.hpp"
#include "store/records/case_document.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core {

namespace {

// The recording's request: the message as handed over, without its Message-ID.
Json record_request(const std::optional<Identifier>& job_id, store::EmailMessageData data) {
  // `data` is a copy, so the caller's message keeps its Message-ID and email_record_sent can still
  // store it.
  data.message_id.reset();
  Json request = Json::object();
  request["job_id"] = job_id;
  request["data"] = data;
  return request;
}

// What an earlier send under the id recorded for the same message, if any.
Result<std::optional<store::EmailMessage>> find_recorded_send(store::Transaction& tx,
                                                              const store::OperationContext& context,
                                                              const Identifier& operation_id,
                                                              const std::optional<Identifier>& job_id,
                                                              const store::EmailMessageData& data) {
  // The action and the request must be the same as those email_record_sent gives to run_action; a
  // change to one needs the same change to the other.
  return find_replayed_result<store::EmailMessage>(tx, context, operation_id, kRecordSentAction,
                                                   record_request(job_id, data));
}

// A short summary for the change record: the attachments by name only, the `to` recipients without
// cc and bcc, and no body. The whole message is handed to the record beside it.
Json sent_details(const store::EmailMessageData& data) {
  Json names = Json::array();
  for (const auto& attachment : data.attachments) names.push_back(attachment.file_name);
  Json details = Json::object();
  details["to"] = data.to;
  details["subject"] = data.subject;
  details["attachments"] = std::move(names);
  return details;
}

}  // namespace

Result<store::EmailMessage> email_record_sent(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, const std::optional<Identifier>& job_id,
                                              const store::EmailMessageData& data) {
  // The request is made from `data` before the check below. The caller must therefore pass the
  // message just as prepare_send returned it, apart from the Message-ID; a changed subject or
  // recipient would make it another request.
  return run_action(tx, context, operation_id, kRecordSentAction, record_request(job_id, data),
                    [&](ActionScope& scope) -> Result<store::EmailMessage> {
                      store::EmailMessageData valid = TRY(validate_email_message(data));
                      // Loaded only to make sure that the job exists; the record itself is not
                      // used.
                      if (job_id) TRY(load_or_not_found<store::Job>(tx, context, *job_id));
                      for (const auto& attachment : valid.attachments) {
                        const auto document = TRY(load_or_not_found<store::CaseDocument>(tx, context, attachment.document_id));
                        // Both ids are optional, so a document without a job fits only a message
                        // without one. The return comes before the insert, with no entry written
                        // yet.
                        if (document.job_id != job_id) {
                          return std::unexpected(CoreError::validation({{"attachments", "invalid"}}));
                        }
                      }
                      // `valid` is moved from here, so everything after this has to read
                      // message.data. sent_at is the time of the operation's context, not a clock
                      // read at this point.
                      store::EmailMessage message{
                          .id = new_id(),
                          .organization_id = context.organization_id,
                          .job_id = job_id,
                          .data = std::move(valid),
                          .sent_at = context.at,
                          .meta = new_record_meta(context.at, context.actor_id),
                      };
                      TRY(store::insert_row(tx, message));
                      TRY(scope.record(entity_change(EntityType::email_message, message.id, 1, ChangeAction::sent,
                                                     json_value_of(message), sent_details(message.data))));
                      return message;
                    });
}

ServiceResult<MailToSend> load_mail_attachments(store::Store& store, const store::OperationContext& context,
                                                const SendEmailInput& input,
                                                const std::vector<Identifier>& document_ids,
                                                const std::optional<Identifier>& job_id,
                                                const store::EmailSettings& settings) {
  MailToSend mail;
  for (const auto& id : document_ids) {
    const auto document = TRY(found_or_not_found(
        store::find_record<store::CaseDocument>(store.connection, context.organization_id, id), "case_document"));
    if (document.job_id != job_id) {
      return std::unexpected(Refusal{RefusalKind::email, "attachment_mismatch", "document belongs to another job"});
    }
    std::string bytes = TRY(store::store_read_case_document_file(store, context.organization_id, id));
    // Both lists get one entry per document in the same step, which keeps the names to be recorded
    // in line with the files to be sent.
    mail.data.attachments.push_back({id, document.file_name});
    mail.files.push_back({document.file_name, std::string(store::key_of(document.file.media_type)), std::move(bytes)});
  }
  mail.data.to = input.to;
  mail.data.cc = input.cc;
  // The blind copy becomes part of the recorded request. If bcc_self or from_address changes
  // between a send and its retry, the retry counts as a different message.
  if (settings.bcc_self) mail.data.bcc = {settings.from_address};
  mail.data.subject = input.subject;
  mail.data.body = input.body;
  // From here on the checked form is the message: it is what prepare_send compares and what is
  // sent.
  mail.data = TRY(validate_email_message(std::move(mail.data)));
  return mail;
}

ServiceResult<std::variant<store::EmailMessage, MailToSend>> prepare_send(
    store::Store& store, const store::OperationContext& context, const Identifier& operation_id,
    const SendEmailInput& input, const std::vector<Identifier>& document_ids, const std::optional<Identifier>& job_id,
    const store::EmailSettings& settings) {
  // A retry has to load its documents too, because the request to compare holds their file names.
  // If one of them can no longer be loaded, the retry gets that error and not the stored entry.
  MailToSend mail = TRY(load_mail_attachments(store, context, input, document_ids, job_id, settings));
  if (auto earlier = TRY(store::read_transaction(store, [&](store::Transaction& tx) {
        return find_recorded_send(tx, context, operation_id, job_id, mail.data);
      }))) {
    return std::move(*earlier);
  }
  return mail;
}

}  // namespace korvanta::core
