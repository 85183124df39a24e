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

#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/document_settings.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/services/change_record.hpp"
#include "core/services/file_step.hpp"
#include "core/services/refusal.hpp"
#include "store/records/attachment.hpp"
#include "store/records/case_document.hpp"
#include "store/records/customer.hpp"
#include "store/records/field_table.hpp"
#include "store/records/invoicing_config.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/store.hpp"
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

// ---- Making the documents -------------------------------------------------------------------
// The producers below run on the command layer's file-then-write frame (core/services/file_step.hpp):
// each loads and decides in its `prepare_*`, the command makes the file from the plan, and its
// `register_*` registers it with case_document.register. None takes its file back: a PDF or an
// upload whose registration is refused stays in the file store, named by no case document.

// The options of the cost estimate; the other kinds read none of them. Each may be missing or
// null; the array of the two values in this order is taken too (its field list below).
struct GenerateOptions {
  std::optional<std::string> tax_code;
  std::optional<std::string> note;
};
JsonResult<GenerateOptions> read_generate_options(JsonReader& in);

// The photo report prints each photo from its thumbnail of this size.
inline constexpr std::uint32_t kReportPhotoSize = 1400;

struct ReportPhotoFile {
  store::Attachment photo;
  std::string image;  // the JPEG thumbnail
};

// What the builder of a generated document is handed, and the document it is registered as, its
// file still empty.
struct CaseDocumentPlan {
  store::CaseDocumentKind kind = store::CaseDocumentKind::acceptance;
  store::InvoicingConfig config;
  store::Customer customer;
  store::Job job;
  std::optional<store::Vehicle> vehicle;
  std::optional<LogoImage> logo;
  Date date{};  // the UTC date of the operation's instant
  std::optional<store::JobCalculation> calculation;
  // The cost estimate's: the tax code its lines are priced under, and the note it prints.
  std::string tax_code;
  std::optional<std::string> note;
  // The repair order's.
  std::optional<std::string> repair_order_terms;
  // The photo report's: the job's photos that are not archived, oldest first.
  std::vector<ReportPhotoFile> photos;
  NewCaseDocument document;
};

// One of the five documents a job prints, from the job's current data.
//
// Everything is loaded before the kind is looked at, in this order, the first failure deciding:
// the job ("job not found"), its customer ("customer not found"), its vehicle (one that is not
// found is left out), the invoicing configuration ("invoicing_not_configured"), the document
// settings, their logo, the job's calculation. Then the kind: an estimate needs a calculation
// ("calculation_missing") and then a tax code ("tax_code_required"; an empty one passes), and
// prints the options' note when it holds more than white space, the settings' estimate note
// otherwise; a photo report reads the thumbnails of its photos; the kinds made elsewhere are
// "document_source_mismatch" ("not generated here"). Titled "{label} {job number}", the
// estimate with " (Kalkulation V{version})"; named by document_file_name on the operation's date.
ServiceResult<Prepared<store::CaseDocument, CaseDocumentPlan>> prepare_generated_document(
    store::Store& store, const store::OperationContext& context, const Identifier& job_id,
    store::CaseDocumentKind kind, const GenerateOptions& options);
// Registered under the command's operation id, so a repeat with the same PDF answers the record.
Result<store::CaseDocument> register_generated_document(store::Transaction& tx, const store::OperationContext& context,
                                                        const Identifier& operation_id, const CaseDocumentPlan& plan,
                                                        const store::DocumentFile& file);

// The PDF of an issued invoice or cancellation, made the first time it is asked for, from the
// frozen snapshot and the logo of now.
struct IssuedDocumentPdfPlan {
  store::IssuedDocument issued;
  std::optional<LogoImage> logo;
  NewCaseDocument document;
};

// The PDF registered before answers at once, archived or not, before the issued document is even
// read. Then the issued document ("issued_document not found"), the document settings and their
// logo. Kind invoice or cancellation by the document's kind; titled "{label} {number}", named by
// document_file_name on the snapshot's issue date; its source the snapshot's hash.
ServiceResult<Prepared<store::CaseDocument, IssuedDocumentPdfPlan>> prepare_issued_document_pdf(
    store::Store& store, const store::OperationContext& context, const Identifier& issued_document_id);
// Registered under an operation id of its own: the command takes none.
Result<store::CaseDocument> register_issued_document_pdf(store::Transaction& tx, const store::OperationContext& context,
                                                         const IssuedDocumentPdfPlan& plan,
                                                         const store::DocumentFile& file);

// A file the user added to a job (`name` the chosen file's name), titled by its name up to the
// last "." (the whole name without one) and named by it. Reads nothing: the job is checked by the
// registration.
Result<Prepared<store::CaseDocument, NewCaseDocument>> prepare_upload(const Identifier& job_id,
                                                                      const std::string& name);
// Registered under an operation id of its own, the document named and titled by the name.
Result<store::CaseDocument> register_upload(store::Transaction& tx, const store::OperationContext& context,
                                            const NewCaseDocument& plan, const store::DocumentFile& file);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<core::GenerateOptions> {
  using V = core::GenerateOptions;
  static constexpr std::string_view name = "GenerateOptions";
  static constexpr std::tuple fields{member_field<&V::tax_code>("tax_code"), member_field<&V::note>("note")};
};

}  // namespace korvanta::store
