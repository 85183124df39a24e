#include "core/case_documents.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

#include <fmt/format.h>

#include "core/invoice/issued_document.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/text_rules.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

namespace {

using store::CaseDocumentKind;

constexpr std::array<std::string_view, 9> kKindLabels{
    "Kostenvoranschlag", "Reparaturauftrag",   "Rechnung",          "Stornorechnung", "Fotobericht",
    "Abnahmebestätigung", "Übergabeprotokoll", "Mahnung",           "Datei"};

bool is_alphanumeric(UChar32 cp) {
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The last component of a name that may still carry a Windows or POSIX folder.
std::string_view last_component(std::string_view name) {
  if (const auto separator = name.find_last_of("/\\"); separator != std::string_view::npos) {
    name.remove_prefix(separator + 1);
  }
  return name;
}

Json document_file_value(const store::DocumentFile& file) {
  return {{"media_type", store::key_of(file.media_type)}, {"sha256", file.sha256}, {"size_bytes", file.size_bytes}};
}

Json optional_id_value(const std::optional<Identifier>& id) { return id ? Json(uuid_string(*id)) : Json(nullptr); }

Result<void> check_source(store::Transaction& tx, const store::OperationContext& context,
                          const NewCaseDocument& input) {
  if (input.job_id) TRY(load_or_not_found<store::Job>(tx, context, *input.job_id));
  const auto kind = input.kind;
  if (input.issued_document_id) {
    auto issued = TRY(store::find_record<invoice::IssuedDocument>(tx, context.organization_id, *input.issued_document_id));
    if (!issued) return std::unexpected(not_found_error("issued_document", *input.issued_document_id));
    const bool same_kind = (issued->kind == invoice::DocumentKind::invoice && kind == CaseDocumentKind::invoice) ||
                           (issued->kind == invoice::DocumentKind::cancellation &&
                            kind == CaseDocumentKind::cancellation);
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

std::string document_file_name(std::string_view label, std::string_view number, Date date) {
  const std::string joined = fmt::format("{}_{}_{}", label, number, fmt_date(date));
  std::string out;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(joined.size());) {
    const std::int32_t start = i;
    UChar32 cp = 0;
    U8_NEXT(joined.data(), i, static_cast<std::int32_t>(joined.size()), cp);
    if (cp == '-' || (cp >= 0 && is_alphanumeric(cp))) {
      out.append(joined, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    } else {
      out.push_back('_');
    }
  }
  return out + ".pdf";
}

Json new_case_document_to_value(const NewCaseDocument& input) {
  return {{"file", document_file_value(input.file)},
          {"file_name", input.file_name},
          {"issued_document_id", optional_id_value(input.issued_document_id)},
          {"job_id", optional_id_value(input.job_id)},
          {"kind", store::key_of(input.kind)},
          {"source", input.source},
          {"title", input.title}};
}

Result<Json> case_document_to_value(const store::CaseDocument& document) { return json_value_of(document); }

Result<ChangeRecord> case_document_change_details(const store::CaseDocument& document, ChangeAction action) {
  Json details = {{"kind", store::key_of(document.kind)}, {"sha256", document.file.sha256}, {"title", document.title}};
  return entity_change(EntityType::case_document, document.id, document.meta.version, action,
                       case_document_to_value(document), std::move(details));
}

Result<store::CaseDocument> validate_case_document(const store::OperationContext& context,
                                                   const NewCaseDocument& input) {
  const std::string_view title = trim_unicode(input.title);
  FieldErrors errors;
  if (title.empty()) push_field_error(errors, "title", "required");
  check_text_length(errors, "title", title, max_case_document_title_chars);
  if (input.file.sha256.size() != 64) push_field_error(errors, "sha256", "invalid");
  if (!input.job_id && !input.issued_document_id) push_field_error(errors, "job_id", "required");
  TRY(into_validation_result(std::move(errors)));

  std::string file_name = strip_control_chars(last_component(input.file_name), max_case_document_file_name_chars);
  return store::CaseDocument{
      .id = new_id(),
      .organization_id = context.organization_id,
      .job_id = input.job_id,
      .issued_document_id = input.issued_document_id,
      .kind = input.kind,
      .title = std::string(title),
      .file_name = file_name.empty() ? "dokument" : std::move(file_name),
      .file = input.file,
      .source = input.source,
      .meta = new_record_meta(context.at, context.actor_id),
  };
}

Result<store::CaseDocument> case_document_register(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id, const NewCaseDocument& input) {
  const Json request = {{"input", new_case_document_to_value(input)}};
  return run_action(tx, context, operation_id, kRegisterCaseDocumentAction, request,
                    [&](ActionScope& scope) -> Result<store::CaseDocument> {
                      TRY(check_source(scope.tx(), scope.context(), input));
                      store::CaseDocument document = TRY(validate_case_document(scope.context(), input));
                      TRY(store::insert_row(scope.tx(), document));
                      TRY(scope.record(case_document_change_details(document, ChangeAction::added)));
                      return document;
                    });
}

Result<store::CaseDocument> case_document_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                                       const Identifier& operation_id, const Identifier& id,
                                                       std::uint64_t expected_version, bool archived) {
  const Json request = {{"archived", archived}, {"expected_version", expected_version}, {"id", uuid_string(id)}};
  return run_action(
      tx, context, operation_id, kSetCaseDocumentArchivedAction, request,
      [&](ActionScope& scope) -> Result<store::CaseDocument> {
        store::CaseDocument document =
            TRY(load_at_version<store::CaseDocument>(scope.tx(), scope.context(), id, expected_version));
        if (archived && document.issued_document_id) {
          return std::unexpected(CoreError::rule("invoice_pdf_cannot_be_hidden"));
        }
        document = next_version(std::move(document), scope.context());
        document.meta.archived_at = archived ? std::optional(scope.context().at) : std::nullopt;
        TRY(store::update_row(scope.tx(), document));
        TRY(scope.record(
            case_document_change_details(document, archived ? ChangeAction::archived : ChangeAction::restored)));
        return document;
      });
}

}  // namespace korvanta::core
