#include "core/email/sent_email.hpp"

#include <fmt/format.h>

#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/records/case_document.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

namespace {

// The recording's request: the message as handed over, without its Message-ID.
Json record_request(const std::optional<Identifier>& job_id, store::EmailMessageData data) {
  data.message_id.reset();
  Json request = Json::object();
  request["job_id"] = job_id;
  request["data"] = data;
  return request;
}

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

Result<std::vector<store::EmailMessage>> list_sent_emails(store::Connection connection,
                                                          const Identifier& organization_id, const Identifier& job_id) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM email_message WHERE organization_id = ?1 AND job_id = ?2 ORDER BY sent_at DESC, id ASC",
      store::record_sql<store::EmailMessage>().columns);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  return store::read_all_records<store::EmailMessage>(stmt, store::record_from_row<store::EmailMessage>);
}

Result<store::EmailMessage> email_record_sent(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, const std::optional<Identifier>& job_id,
                                              const store::EmailMessageData& data) {
  return run_action(tx, context, operation_id, kRecordSentAction, record_request(job_id, data),
                    [&](ActionScope& scope) -> Result<store::EmailMessage> {
                      store::EmailMessageData valid = TRY(validate_email_message(data));
                      if (job_id) TRY(load_or_not_found<store::Job>(tx, context, *job_id));
                      for (const auto& attachment : valid.attachments) {
                        const auto document = TRY(load_or_not_found<store::CaseDocument>(tx, context, attachment.document_id));
                        if (document.job_id != job_id) {
                          return std::unexpected(CoreError::validation({{"attachments", "invalid"}}));
                        }
                      }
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

Result<std::optional<store::EmailMessage>> find_recorded_send(store::Transaction& tx,
                                                              const store::OperationContext& context,
                                                              const Identifier& operation_id,
                                                              const std::optional<Identifier>& job_id,
                                                              const store::EmailMessageData& data) {
  const std::string hash = request_hash(kRecordSentAction, record_request(job_id, data));
  auto stored = TRY(frame_detail::replayed_result(tx, context, operation_id, kRecordSentAction, hash));
  if (!stored) return std::nullopt;
  return TRY(ActionResultText<store::EmailMessage>::read(*stored));
}

}  // namespace korvanta::core
