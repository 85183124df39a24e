// The proposal the mail dialog opens with for one case document: the customer as recipient, the
// template of the document's kind filled, the document itself and the job's other documents to
// choose from. It only reads; whatever the user then sends is checked again by send_email.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/email/email_templates.hpp"
#include "store/records/case_document.hpp"
#include "store/records/field_table.hpp"
#include "store/store.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

struct EmailAttachmentOption {
  std::string id;
  std::string file_name;
  std::string title;
  friend bool operator==(const EmailAttachmentOption&, const EmailAttachmentOption&) = default;
};

struct PreparedEmail {
  std::optional<std::string> job_id;
  std::vector<std::string> to;  // the customer's address as stored, or nothing
  std::string subject;
  std::string body;
  EmailAttachmentOption attachment;
  std::vector<EmailAttachmentOption> other_documents;  // of the job, not archived, newest first
  friend bool operator==(const PreparedEmail&, const PreparedEmail&) = default;
};

// "{dokument}" of a document: the kind's label; a reminder has none of its own and is named by its
// title, every trailing `number` cut off, then trimmed.
std::string email_document_label(const store::CaseDocument& document, std::string_view number);

// Every read for the context's organization, on the store the caller holds. None without such a
// case document; a missing job, issued document, customer or vehicle only leaves its values empty.
Result<std::optional<PreparedEmail>> prepare_email(store::Store& store, const store::OperationContext& context,
                                                   const Identifier& document_id);

// {job_id, to, subject, body, attachment: {id, file_name, title}, other_documents}: the field
// lists below.
std::string prepared_email_text(const PreparedEmail& prepared);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<core::EmailAttachmentOption> {
  using V = core::EmailAttachmentOption;
  static constexpr std::string_view name = "DocumentRef";
  static constexpr std::tuple fields{member_field<&V::id>("id"), member_field<&V::file_name>("file_name"),
                                     member_field<&V::title>("title")};
};

template <>
struct RecordFields<core::PreparedEmail> {
  using V = core::PreparedEmail;
  static constexpr std::string_view name = "PreparedEmail";
  static constexpr std::tuple fields{member_field<&V::job_id>("job_id"),
                                     member_field<&V::to>("to"),
                                     member_field<&V::subject>("subject"),
                                     member_field<&V::body>("body"),
                                     member_field<&V::attachment>("attachment"),
                                     member_field<&V::other_documents>("other_documents")};
};

}  // namespace korvanta::store
