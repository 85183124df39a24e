/*
 * Files documents under a job or an issued document in two stages. A prepare function gathers what
 * the document needs and returns a plan whose file is still empty; the matching register function
 * adds the file and stores the row. Generated documents, PDFs of issued documents and uploads all
 * end in case_document_register, which checks the source and the fields and records the change in
 * the caller's transaction. Archiving and restoring work on a stored row and its expected version.
 */
#include "core/case_documents.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

#include <fmt/format.h>

#include "base/not_found.hpp"
#include "base/enum_table.hpp"
#include "base/timestamp.hpp"
#include "core/invoice/settings_service.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/text_rules.hpp"
#include "store/files/document_files.hpp"
#include "store/queries/case_document_list.hpp"
#include "store/queries/photo_list.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core {

namespace {

using store::CaseDocumentKind;

// case_document_kind_label indexes this table by the enumerator's number, so the labels must stay
// in the order of CaseDocumentKind. They also go into the titles and file names of new documents.
constexpr auto kKindLabels = text_table<CaseDocumentKind>(
    "Kostenvoranschlag", "Reparaturauftrag",   "Rechnung",          "Stornorechnung", "Fotobericht",
    "Abnahmebestätigung", "Übergabeprotokoll", "Mahnung",           "Datei");

// Letters of any script pass, and so do number characters beyond the decimal digits, such as "²"
// or "Ⅳ".
bool is_alphanumeric(UChar32 cp) {
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

Json optional_id_value(const std::optional<Identifier>& id) { return id ? Json(uuid_string(*id)) : Json(nullptr); }

// Takes the document by value, so the plan it is copied from keeps its empty file.
NewCaseDocument with_file(NewCaseDocument document, const store::DocumentFile& file) {
  document.file = file;
  return document;
}

// The photos of the report with their thumbnails, in the order of the photo list; the first
// thumbnail that cannot be made fails the report.
Result<std::vector<ReportPhotoFile>> report_photos(store::Store& store, const Identifier& organization_id,
                                                   const Identifier& job_id) {
  auto listed = TRY(store::store_list_attachments(store.connection, organization_id, job_id, false));
  std::vector<ReportPhotoFile> photos;
  photos.reserve(listed.size());
  for (auto& photo : listed) {
    // The thumbnail is rendered before the photo is moved into the list, because rendering still
    // needs photo.file.
    std::string image = TRY(store::store_render_thumbnail(store, photo.file, kReportPhotoSize));
    photos.push_back({std::move(photo), std::move(image)});
  }
  return photos;
}

// The title of an upload: its name up to the last ".", the whole name without one.
std::string upload_title(std::string_view name) {
  // "front.left.jpg" gives "front.left". A name such as ".jpg" gives an empty title, which
  // validate_case_document refuses as required.
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Ties the kind to its source. With an issued document, the kind must be that document's own and
// the job must be the same; without one, the kinds invoice, cancellation and reminder are refused.
// A reminder matches neither kind of issued document, so it is refused in both branches.
Result<void> check_source(store::Transaction& tx, const store::OperationContext& context,
                          const NewCaseDocument& input) {
  if (input.job_id) TRY(load_or_not_found<store::Job>(tx, context, *input.job_id));
  const auto kind = input.kind;
  if (input.issued_document_id) {
    auto issued = TRY(store::find_record<store::IssuedDocument>(tx, context.organization_id, *input.issued_document_id));
    if (!issued) return std::unexpected(not_found_error("issued_document", *input.issued_document_id));
    const bool same_kind = (issued->kind == store::DocumentKind::invoice && kind == CaseDocumentKind::invoice) ||
                           (issued->kind == store::DocumentKind::cancellation &&
                            kind == CaseDocumentKind::cancellation);
    // Both job ids are optional and compared as such: two unset ids match, one set and one unset
    // do not.
    if (!same_kind || issued->job_id != input.job_id) {
      return std::unexpected(CoreError::rule("document_source_mismatch"));
    }
  } else if (kind == CaseDocumentKind::invoice || kind == CaseDocumentKind::cancellation ||
             kind == CaseDocumentKind::reminder) {
    return std::unexpected(CoreError::rule("document_source_mismatch"));
  }
  return {};
}

}  // namespace

std::string_view case_document_kind_label(CaseDocumentKind kind) {
  return kKindLabels[static_cast<std::size_t>(kind)];
}

// Keeps letters, digits and "-" and turns every other character into "_", so a number like "R
// 12/3" becomes "R_12_3". Slashes and dots from the label or number cannot reach the name, and the
// dot of ".pdf" is the only one.
std::string document_file_name(std::string_view label, std::string_view number, Date date) {
  const std::string joined = fmt::format("{}_{}_{}", label, number, fmt_date(date));
  std::string out;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(joined.size());) {
    const std::int32_t start = i;
    UChar32 cp = 0;
    // U8_NEXT moves `i` past the whole character, so start to i covers all its bytes and "Ü" is
    // copied as two. Malformed bytes give a negative cp, which must be ruled out before the
    // character lookup and ends as "_".
    U8_NEXT(joined.data(), i, static_cast<std::int32_t>(joined.size()), cp);
    if (cp == '-' || (cp >= 0 && is_alphanumeric(cp))) {
      out.append(joined, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    } else {
      out.push_back('_');
    }
  }
  return out + ".pdf";
}

// The request value that case_document_register passes on with the operation id. An unset id is
// written as null rather than left out, so the keys are the same for each input.
Json new_case_document_to_value(const NewCaseDocument& input) {
  return {{"file", file_reference_value(input.file)},
          {"file_name", input.file_name},
          {"issued_document_id", optional_id_value(input.issued_document_id)},
          {"job_id", optional_id_value(input.job_id)},
          {"kind", store::key_of(input.kind)},
          {"source", input.source},
          {"title", input.title}};
}

Result<Json> case_document_to_value(const store::CaseDocument& document) { return json_value_of(document); }

// Takes the version from the document itself, so on a change it must be called with the document
// already moved to its next version.
Result<ChangeRecord> case_document_change_details(const store::CaseDocument& document, ChangeAction action) {
  Json details = {{"kind", store::key_of(document.kind)}, {"sha256", document.file.sha256}, {"title", document.title}};
  return entity_change(EntityType::case_document, document.id, document.meta.version, action,
                       case_document_to_value(document), std::move(details));
}

// Collects the field errors and returns them together, so one answer names every field at fault.
// The title is trimmed first, and the trimmed text is what gets measured and stored; a title of
// blanks is therefore missing. The file name is cleaned rather than refused.
Result<store::CaseDocument> validate_case_document(const store::OperationContext& context,
                                                   const NewCaseDocument& input) {
  const std::string_view title = trim_unicode(input.title);
  FieldErrors errors;
  if (title.empty()) push_field_error(errors, "title", "required");
  check_text_length(errors, "title", title, max_case_document_title_chars);
  // Checks the length alone, the 64 characters of a SHA-256 in hexadecimal.
  if (input.file.sha256.size() != 64) push_field_error(errors, "sha256", "invalid");
  // A document needs at least one anchor, a job or an issued document; the error is reported on
  // job_id.
  if (!input.job_id && !input.issued_document_id) push_field_error(errors, "job_id", "required");
  TRY(into_validation_result(std::move(errors)));

  return store::CaseDocument{
      .id = new_id(),
      .organization_id = context.organization_id,
      .job_id = input.job_id,
      .issued_document_id = input.issued_document_id,
      .kind = input.kind,
      .title = std::string(title),
      .file_name = clean_file_name(input.file_name, max_case_document_file_name_chars, "dokument"),
      .file = input.file,
      .source = input.source,
      .meta = new_record_meta(context.at, context.actor_id),
  };
}

// The common end of all three register functions. The row and its change record are written in one
// action scope, and an error at any step leaves through the Result before the steps after it run.
Result<store::CaseDocument> case_document_register(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id, const NewCaseDocument& input) {
  const Json request = {{"input", new_case_document_to_value(input)}};
  return run_action(tx, context, operation_id, kRegisterCaseDocumentAction, request,
                    [&](ActionScope& scope) -> Result<store::CaseDocument> {
                      // The source is checked before the fields, so an unknown job or a mismatched
                      // document is reported ahead of a bad title.
                      TRY(check_source(scope.tx(), scope.context(), input));
                      store::CaseDocument document = TRY(validate_case_document(scope.context(), input));
                      TRY(store::insert_row(scope.tx(), document));
                      TRY(scope.record(case_document_change_details(document, ChangeAction::added)));
                      return document;
                    });
}

// Serves both directions: `archived` true sets the archive time, false clears it. The present
// state is not compared, so asking for the state a document already has still goes through
// next_version and is recorded.
Result<store::CaseDocument> case_document_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                                       const Identifier& operation_id, const Identifier& id,
                                                       std::uint64_t expected_version, bool archived) {
  const Json request = {{"archived", archived}, {"expected_version", expected_version}, {"id", uuid_string(id)}};
  return run_action(
      tx, context, operation_id, kSetCaseDocumentArchivedAction, request,
      [&](ActionScope& scope) -> Result<store::CaseDocument> {
        store::CaseDocument document =
            TRY(load_at_version<store::CaseDocument>(scope.tx(), scope.context(), id, expected_version));
        // The rule covers every document tied to an issued document and holds for archiving alone;
        // restoring one passes.
        if (archived && document.issued_document_id) {
          return std::unexpected(CoreError::rule("invoice_pdf_cannot_be_hidden"));
        }
        // Must come before the update and the change record, so that both carry the same new
        // version.
        document = next_version(std::move(document), scope.context());
        document.meta.archived_at = archived ? std::optional(scope.context().at) : std::nullopt;
        TRY(store::update_row(scope.tx(), document));
        TRY(scope.record(
            case_document_change_details(document, archived ? ChangeAction::archived : ChangeAction::restored)));
        return document;
      });
}

JsonResult<GenerateOptions> read_generate_options(JsonReader& in) { return read_json<GenerateOptions>(in); }

// Loads what all generated kinds share, then lets the switch add what one kind needs or refuse it.
// Nothing is written here. `source` notes what the document was made from, such as the
// calculation's version or the number of photos.
ServiceResult<Prepared<store::CaseDocument, CaseDocumentPlan>> prepare_generated_document(
    store::Store& store, const store::OperationContext& context, const Identifier& job_id, CaseDocumentKind kind,
    const GenerateOptions& options) {
  const Identifier& org = context.organization_id;
  CaseDocumentPlan plan;
  plan.kind = kind;
  plan.job = TRY(found_or_not_found(store::find_record<store::Job>(store.connection, org, job_id), "job"));
  plan.customer = TRY(found_or_not_found(
      store::find_record<store::Customer>(store.connection, org, plan.job.data.customer_id), "customer"));
  // A vehicle is optional. An id that finds no row leaves plan.vehicle empty, whereas a missing
  // job or customer ends the call.
  if (plan.job.data.vehicle_id) {
    plan.vehicle = TRY(store::find_record<store::Vehicle>(store.connection, org, *plan.job.data.vehicle_id));
  }
  plan.config = TRY(store::read_transaction(store, [&](store::Transaction& tx) {
                      return invoice::load_invoicing_config(tx, context);
                    })).value;
  const store::DocumentSettings settings = TRY(read_document_settings(store, org)).value;
  plan.logo = TRY(load_logo(store, settings));
  // The date is that of the operation, so the plan and its file name agree with the time the
  // record will carry when it is registered under the same context.
  plan.date = timestamp_date(context.at);
  // May be empty at this point; the estimate is the one kind that insists on it.
  plan.calculation = TRY(store::find_job_calculation(store.connection, org, job_id));

  const std::string label(case_document_kind_label(kind));
  std::string title = label + " " + plan.job.job_number;
  Json source = Json::object();
  switch (kind) {
    case CaseDocumentKind::estimate:
      // The calculation is checked before the tax code, so a job lacking both is told of the
      // calculation first.
      if (!plan.calculation) return std::unexpected(CoreError::rule("calculation_missing"));
      if (!options.tax_code) {
        return std::unexpected(Refusal{RefusalKind::validation, "tax_code_required", "tax code required"});
      }
      plan.tax_code = *options.tax_code;
      // A note of blanks counts as none and gives way to the note from the settings. A note with
      // text is kept as entered, untrimmed.
      plan.note = options.note && !trim_unicode(*options.note).empty() ? options.note : settings.estimate_note;
      source["calculation_version"] = plan.calculation->meta.version;
      source["tax_code"] = *options.tax_code;
      // Version 3 of the calculation for job "A-17" gives "Kostenvoranschlag A-17 (Kalkulation
      // V3)", which tells apart estimates made from different versions.
      title += fmt::format(" (Kalkulation V{})", plan.calculation->meta.version);
      break;
    case CaseDocumentKind::repair_order:
      // A repair order can be made without a calculation; `source` then stays an empty object.
      if (plan.calculation) source["calculation_version"] = plan.calculation->meta.version;
      plan.repair_order_terms = settings.repair_order_terms;
      break;
    case CaseDocumentKind::photo_report:
      plan.photos = TRY(report_photos(store, org, job_id));
      source["photos"] = plan.photos.size();
      break;
    case CaseDocumentKind::acceptance:
    case CaseDocumentKind::handover:
      break;
    // These kinds are not made from a job alone: invoices and cancellations come through
    // prepare_issued_document_pdf, uploads through prepare_upload.
    case CaseDocumentKind::invoice:
    case CaseDocumentKind::cancellation:
    case CaseDocumentKind::reminder:
    case CaseDocumentKind::upload:
      return std::unexpected(Refusal{RefusalKind::rule, "document_source_mismatch", "not generated here"});
  }
  // Built after the switch because title and source are moved in, and the estimate still extends
  // both. The file stays empty until register_generated_document supplies it.
  plan.document = NewCaseDocument{.job_id = job_id,
                                  .issued_document_id = std::nullopt,
                                  .kind = kind,
                                  .title = std::move(title),
                                  .file_name = document_file_name(label, plan.job.job_number, plan.date),
                                  .file = {},
                                  .source = std::move(source)};
  return Prepared<store::CaseDocument, CaseDocumentPlan>(std::move(plan));
}

// The operation id comes from the caller here, while the other two register functions make a new
// one on each call.
Result<store::CaseDocument> register_generated_document(store::Transaction& tx, const store::OperationContext& context,
                                                        const Identifier& operation_id, const CaseDocumentPlan& plan,
                                                        const store::DocumentFile& file) {
  return case_document_register(tx, context, operation_id, with_file(plan.document, file));
}

// Answers in one of two forms. If a PDF is already filed for the issued document, that record
// comes back and there is nothing left to render or register; otherwise a plan does.
ServiceResult<Prepared<store::CaseDocument, IssuedDocumentPdfPlan>> prepare_issued_document_pdf(
    store::Store& store, const store::OperationContext& context, const Identifier& issued_document_id) {
  const Identifier& org = context.organization_id;
  if (auto existing = TRY(store::store_find_issued_document_pdf(store.connection, org, issued_document_id))) {
    return Prepared<store::CaseDocument, IssuedDocumentPdfPlan>(std::move(*existing));
  }
  IssuedDocumentPdfPlan plan;
  plan.issued = TRY(found_or_not_found(
      store::find_record<store::IssuedDocument>(store.connection, org, issued_document_id), "issued_document"));
  plan.logo = TRY(load_configured_logo(store, org));
  const store::IssuedDocument& issued = plan.issued;
  const CaseDocumentKind kind =
      issued.kind == store::DocumentKind::invoice ? CaseDocumentKind::invoice : CaseDocumentKind::cancellation;
  const std::string label(case_document_kind_label(kind));
  // Job and kind are taken from the issued document itself, which is what check_source compares
  // them with on registration. The file name uses the issue date, so it does not depend on the day
  // the PDF is made.
  plan.document =
      NewCaseDocument{.job_id = issued.job_id,
                      .issued_document_id = issued_document_id,
                      .kind = kind,
                      .title = label + " " + issued.document_number,
                      .file_name = document_file_name(label, issued.document_number, issued.snapshot.issue_date),
                      .file = {},
                      .source = Json{{"snapshot_sha256", issued.snapshot_sha256}}};
  return Prepared<store::CaseDocument, IssuedDocumentPdfPlan>(std::move(plan));
}

// With a new operation id on each call, a repeat counts as an operation of its own. The lookup for
// an existing PDF is in prepare_issued_document_pdf, so that has to run first.
Result<store::CaseDocument> register_issued_document_pdf(store::Transaction& tx, const store::OperationContext& context,
                                                         const IssuedDocumentPdfPlan& plan,
                                                         const store::DocumentFile& file) {
  return case_document_register(tx, context, new_id(), with_file(plan.document, file));
}

// Does not touch the store: whether the job exists is checked on registration, by check_source.
// The name is passed on as given and cleaned in validate_case_document, so until then it must not
// be used as a path.
Result<Prepared<store::CaseDocument, NewCaseDocument>> prepare_upload(const Identifier& job_id,
                                                                      const std::string& name) {
  return Prepared<store::CaseDocument, NewCaseDocument>(NewCaseDocument{.job_id = job_id,
                                                                        .issued_document_id = std::nullopt,
                                                                        .kind = CaseDocumentKind::upload,
                                                                        .title = upload_title(name),
                                                                        .file_name = name,
                                                                        .file = {},
                                                                        .source = Json::object()});
}

// `plan` is the value from prepare_upload. It is copied, not changed, when the file is added.
Result<store::CaseDocument> register_upload(store::Transaction& tx, const store::OperationContext& context,
                                            const NewCaseDocument& plan, const store::DocumentFile& file) {
  return case_document_register(tx, context, new_id(), with_file(plan, file));
}

}  // namespace korvanta::core
