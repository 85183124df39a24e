// A message the mail server accepted, as the sent-mail log keeps it: written once after the send
// and never changed (the table refuses every update and delete), so it stays at version 1, created
// and updated at `sent_at`. Its content is one JSON column; the rules a message must pass are
// core's (core/email/email_message.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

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

struct EmailMessage {
  Identifier id{};
  Identifier organization_id{};
  std::optional<Identifier> job_id;  // none: a message outside any job, never listed
  EmailMessageData data;
  Timestamp sent_at{};
  RecordMeta meta;
  friend bool operator==(const EmailMessage&, const EmailMessage&) = default;
};

template <>
struct RecordFields<SentAttachment> {
  static constexpr std::string_view name = "SentAttachment";
  static constexpr std::tuple fields{
      member_field<&SentAttachment::document_id>("document_id"),
      member_field<&SentAttachment::file_name>("file_name"),
  };
};

// Every key written, message_id as null when none; read, every key but message_id is required.
template <>
struct RecordFields<EmailMessageData> {
  using D = EmailMessageData;
  static constexpr std::string_view name = "EmailMessageData";
  static constexpr std::tuple fields{
      member_field<&D::to>("to"),
      member_field<&D::cc>("cc"),
      member_field<&D::bcc>("bcc"),
      member_field<&D::subject>("subject"),
      member_field<&D::body>("body"),
      member_field<&D::attachments>("attachments"),
      member_field<&D::message_id>("message_id"),
  };
};

template <>
struct RecordFields<EmailMessage> {
  static constexpr std::string_view table = "email_message";
  static constexpr std::string_view name = "EmailMessage";
  static constexpr std::tuple fields{
      key_field<&EmailMessage::id>("id"),
      key_field<&EmailMessage::organization_id>("organization_id"),
      fixed_field<&EmailMessage::job_id>("job_id"),
      fixed_field<&EmailMessage::data>("data"),
      fixed_field<&EmailMessage::sent_at>("sent_at"),
  };
};

}  // namespace korvanta::store
