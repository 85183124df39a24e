// Registering the documents of a damage case and archiving them, inside the caller's write
// transaction under the operation frame:
//
//   action                        change                   details of the change
//   case_document.register        "added"                  {kind, sha256, title}
//   case_document.set_archived    "archived"/"restored"    {kind, sha256, title}
//
// Registration never looks into the file store: that the file named by the input is stored is the
// caller's duty. The payment reminder writes its letter's record itself, inside its own action:
// it calls validate_case_document, inserts the record and records case_document_change_details
// with "added"; the job, issued-document and kind checks of registration do not apply to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/services/change_record.hpp"
#include "store/records/case_document.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::string_view kRegisterCaseDocumentAction = "case_document.register";
inline constexpr std::string_view kSetCaseDocumentArchivedAction = "case_document.set_archived";

inline constexpr std::size_t max_case_document_title_chars = 200;
inline constexpr std::size_t max_case_document_file_name_chars = 200;

// What a producer hands to registration: title and file name as it has them (the file name may
// still carry a folder), the stored file, and its own account of how the document came about.
struct NewCaseDocument {
  std::optional<Identifier> job_id;
  std::optional<Identifier> issued_document_id;
  store::CaseDocumentKind kind = store::CaseDocumentKind::upload;
  std::string title;
  std::string file_name;
  store::DocumentFile file;
  Json source = Json::object();
};

// The German name of a kind, in titles and file names: "Kostenvoranschlag", "Rechnung", ...
std::string_view case_document_kind_label(store::CaseDocumentKind kind);

// "{label}_{number}_{YYYY-MM-DD}.pdf", every character that is neither a Unicode letter or digit
// nor "-" turned into "_" (umlauts stay).
std::string document_file_name(std::string_view label, std::string_view number, Date date);

// The sorted value of the input, exactly as given: the request of a registration.
Json new_case_document_to_value(const NewCaseDocument& input);

// The sorted value of the record: the payload of its changes.
Result<Json> case_document_to_value(const store::CaseDocument& document);

// The change of a document: its record as payload, details {kind, sha256, title}.
Result<ChangeRecord> case_document_change_details(const store::CaseDocument& document, ChangeAction action);

// The record a registration would write, not yet stored: the title trimmed, the file name cut to
// its last component without control characters and 200 characters at most ("dokument" when
// nothing remains), a fresh id, version 1. Field errors, in this order: title required or
// too_long, sha256 invalid (only its length is checked), job_id required when neither a job nor
// an issued document is named. Reads and writes nothing.
Result<store::CaseDocument> validate_case_document(const store::OperationContext& context,
                                                   const NewCaseDocument& input);

// Checks in this order, the first failure deciding: the job exists (archived is fine); the issued
// document exists and has the input's kind and job ("document_source_mismatch" otherwise);
// without an issued document the kinds invoice, cancellation and reminder are
// "document_source_mismatch"; then validate_case_document.
Result<store::CaseDocument> case_document_register(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id, const NewCaseDocument& input);

// Archives or restores whatever the current state (each call is a new version). A document that
// names an issued document cannot be archived: "invoice_pdf_cannot_be_hidden".
Result<store::CaseDocument> case_document_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                                       const Identifier& operation_id, const Identifier& id,
                                                       std::uint64_t expected_version, bool archived);

}  // namespace korvanta::core
