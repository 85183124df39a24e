#include "core/email/sent_email.hpp"

#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/column.hpp"
#include "store/files/file_store.hpp"
#include "store/records/case_document.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

namespace {

constexpr std::string_view message_columns =
    "SELECT id, organization_id, job_id, data, sent_at, version, created_at, updated_at, created_by, updated_by, "
    "archived_at FROM email_message ";

store::ColumnResult<EmailMessage> read_message_row(const store::Row& row) {
  EmailMessage m;
  m.id = TRY(store::id_column(row, "id"));
  m.organization_id = TRY(store::id_column(row, "organization_id"));
  m.job_id = TRY(store::optional_id_column(row, "job_id"));
  m.data = TRY(store::json_document_column<EmailMessageData>(row, "data", read_email_message_data));
  m.sent_at = TRY(store::timestamp_column(row, "sent_at"));
  m.meta = TRY(store::record_meta_columns(row));
  return m;
}

Result<void> insert_email_message_row(store::Transaction& tx, const EmailMessage& m) {
  auto stmt = TRY(tx.prepare(
      "INSERT INTO email_message (id, organization_id, job_id, data, sent_at, version, created_at, updated_at, "
      "created_by, updated_by, archived_at) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?8, ?9, NULL)"));
  TRY(stmt.bind(1, uuid_string(m.id)));
  TRY(stmt.bind(2, uuid_string(m.organization_id)));
  TRY(stmt.bind(3, m.job_id ? std::optional(uuid_string(*m.job_id)) : std::nullopt));
  TRY(stmt.bind(4, to_compact_text(write_email_message_data(m.data))));
  TRY(stmt.bind(5, fmt_timestamp(m.sent_at)));
  TRY(stmt.bind(6, fmt_timestamp(m.meta.created_at)));
  TRY(stmt.bind(7, fmt_timestamp(m.meta.updated_at)));
  TRY(stmt.bind(8, uuid_string(m.meta.created_by)));
  TRY(stmt.bind(9, uuid_string(m.meta.updated_by)));
  return stmt.run();
}

// The recording's request: the message as handed over, without its Message-ID.
Json record_request(const std::optional<Identifier>& job_id, EmailMessageData data) {
  data.message_id.reset();
  Json request = Json::object();
  request["job_id"] = job_id ? Json(uuid_string(*job_id)) : Json(nullptr);
  request["data"] = Json(write_email_message_data(data));
  return request;
}

Json sent_details(const EmailMessageData& data) {
  Json names = Json::array();
  for (const auto& attachment : data.attachments) names.push_back(attachment.file_name);
  Json details = Json::object();
  details["to"] = data.to;
  details["subject"] = data.subject;
  details["attachments"] = std::move(names);
  return details;
}

}  // namespace

OrderedJson write_email_message(const EmailMessage& m) {
  OrderedJson json = OrderedJson::object();
  json["id"] = uuid_string(m.id);
  json["organization_id"] = uuid_string(m.organization_id);
  json["job_id"] = m.job_id ? OrderedJson(uuid_string(*m.job_id)) : OrderedJson(nullptr);
  json["data"] = write_email_message_data(m.data);
  json["sent_at"] = fmt_timestamp(m.sent_at);
  write_record_meta(m.meta, json);
  return json;
}

std::string email_message_text(const EmailMessage& message) { return to_compact_text(write_email_message(message)); }

std::string email_message_list_text(const std::vector<EmailMessage>& messages) {
  OrderedJson list = OrderedJson::array();
  for (const auto& message : messages) list.push_back(write_email_message(message));
  return to_compact_text(list);
}

JsonResult<EmailMessage> read_email_message(JsonReader& in) {
  EmailMessage m;
  auto done = read_record_with_meta(in, "EmailMessage",
                                    {
                                        json_field("id", m.id),
                                        json_field("organization_id", m.organization_id),
                                        json_field("job_id", m.job_id),
                                        json_field("data", m.data),
                                        json_field("sent_at", m.sent_at),
                                    },
                                    m.meta);
  if (!done) return std::unexpected(std::move(done).error());
  return m;
}

Result<std::vector<EmailMessage>> list_sent_emails(store::Connection connection, const Identifier& organization_id,
                                                   const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(std::string(message_columns) +
                                     "WHERE organization_id = ?1 AND job_id = ?2 ORDER BY sent_at DESC, id ASC"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  std::vector<EmailMessage> messages;
  while (TRY(stmt.step())) {
    auto message = read_message_row(store::Row(stmt));
    if (!message) return std::unexpected(CoreError(std::move(message).error()));
    messages.push_back(std::move(*message));
  }
  return messages;
}

Result<EmailMessage> email_record_sent(store::Transaction& tx, const store::OperationContext& context,
                                       const Identifier& operation_id, const std::optional<Identifier>& job_id,
                                       const EmailMessageData& data) {
  return run_action(tx, context, operation_id, kRecordSentAction, record_request(job_id, data),
                    [&](ActionScope& scope) -> Result<EmailMessage> {
                      EmailMessageData valid = TRY(validate_email_message(data));
                      if (job_id) TRY(load_or_not_found<store::Job>(tx, context, *job_id));
                      for (const auto& attachment : valid.attachments) {
                        const auto document = TRY(load_or_not_found<store::CaseDocument>(tx, context, attachment.document_id));
                        if (document.job_id != job_id) {
                          return std::unexpected(CoreError::validation({{"attachments", "invalid"}}));
                        }
                      }
                      EmailMessage message{
                          .id = new_id(),
                          .organization_id = context.organization_id,
                          .job_id = job_id,
                          .data = std::move(valid),
                          .sent_at = context.at,
                          .meta = new_record_meta(context.at, context.actor_id),
                      };
                      TRY(insert_email_message_row(tx, message));
                      TRY(scope.record(entity_change(EntityType::email_message, message.id, 1, ChangeAction::sent,
                                                     json_value_of(message), sent_details(message.data))));
                      return message;
                    });
}

JsonResult<SendEmailInput> read_send_email_input(JsonReader& in) {
  SendEmailInput input;
  auto done = in.read_record({"SendEmailInput"}, {
                                                     json_field("job_id", input.job_id),
                                                     json_field("document_ids", input.document_ids),
                                                     json_field("to", input.to),
                                                     json_field("cc", input.cc),
                                                     json_field("subject", input.subject),
                                                     json_field("body", input.body),
                                                 });
  if (!done) return std::unexpected(std::move(done).error());
  return input;
}

Result<std::optional<EmailMessage>> find_recorded_send(store::Transaction& tx, const store::OperationContext& context,
                                                       const Identifier& operation_id,
                                                       const std::optional<Identifier>& job_id,
                                                       const EmailMessageData& data) {
  const std::string hash = request_hash(kRecordSentAction, record_request(job_id, data));
  auto stored = TRY(frame_detail::replayed_result(tx, context, operation_id, kRecordSentAction, hash));
  if (!stored) return std::nullopt;
  return TRY(ActionResultText<EmailMessage>::read(*stored));
}

Result<MailDocument> load_mail_document(store::Store& store, const Identifier& organization_id,
                                        const Identifier& document_id) {
  auto document = TRY(store::find_record<store::CaseDocument>(store.connection, organization_id, document_id));
  if (!document) return std::unexpected(not_found_error("case_document", document_id));
  if (!store.files_root) return std::unexpected(CoreError::rule("attachments_unavailable"));
  return MailDocument{
      .job_id = document->job_id,
      .file_name = std::move(document->file_name),
      .media_type = std::string(store::key_of(document->file.media_type)),
      .bytes = TRY(store::read_stored_file(*store.files_root, document->file.sha256)),
  };
}

}  // namespace korvanta::core
