// The documents of a damage case: generated PDFs, the PDFs of issued invoices and cancellations,
// reminder letters and the files the user added. The bytes are in the file store; the record
// names them by their SHA-256 and says what they are, whose they are and how they came about.
//
// Invariants (the table's checks and triggers hold them too):
//   1. A job or an issued document, or both, is named.
//   2. Only the archive state changes after registration, each change raising the version by
//      one; nothing is deleted.
//   3. An issued invoice or cancellation has at most one record of its own kind; reminder
//      letters name the reminded invoice as well and fall outside that rule.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/enum_table.hpp"
#include "base/identifier.hpp"
#include "base/json_value.hpp"
#include "base/record_meta.hpp"
#include "store/images/media_type.hpp"
#include "store/records/case_document_kind.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The order is the stored order; the MIME text is the value's only form, compared byte for byte.
enum class DocumentMediaType : std::uint8_t { pdf, jpeg, png, webp };

inline constexpr auto kDocumentMediaTypeKeys = key_table<DocumentMediaType>("application/pdf", "image/jpeg", "image/png",
                                                                        "image/webp");

template <>
struct EnumKeys<DocumentMediaType> {
  static constexpr const auto& keys = kDocumentMediaTypeKeys;
};

// "pdf", or the ending of the image type of the same text.
constexpr std::string_view file_extension(DocumentMediaType type) {
  if (type == DocumentMediaType::pdf) return "pdf";
  return images::file_extension(*from_key<images::MediaType>(key_of(type)));
}

// The bytes of a case document in the file store.
struct DocumentFile {
  std::string sha256;
  std::uint64_t size_bytes = 0;
  DocumentMediaType media_type = DocumentMediaType::pdf;
  friend bool operator==(const DocumentFile&, const DocumentFile&) = default;
};

struct CaseDocument {
  Identifier id;
  Identifier organization_id;
  std::optional<Identifier> job_id;
  std::optional<Identifier> issued_document_id;
  CaseDocumentKind kind = CaseDocumentKind::upload;
  std::string title;      // trimmed, 1 to 200 characters
  std::string file_name;  // no folder, no control characters, 1 to 200 characters
  DocumentFile file;
  // How the document came about, as its producer wrote it; nothing here reads it.
  Json source = Json::object();
  RecordMeta meta;
  friend bool operator==(const CaseDocument&, const CaseDocument&) = default;
};

template <>
struct RecordFields<CaseDocument> {
  static constexpr std::string_view table = "case_document";
  static constexpr std::string_view name = "CaseDocument";
  static constexpr std::tuple fields{
      key_field<&CaseDocument::id>("id"),
      key_field<&CaseDocument::organization_id>("organization_id"),
      fixed_field<&CaseDocument::job_id>("job_id"),
      fixed_field<&CaseDocument::issued_document_id>("issued_document_id"),
      fixed_field<&CaseDocument::kind>("kind"),
      fixed_field<&CaseDocument::title>("title"),
      fixed_field<&CaseDocument::file_name>("file_name"),
      fixed_field<&CaseDocument::file, &DocumentFile::sha256>("sha256"),
      fixed_field<&CaseDocument::file, &DocumentFile::size_bytes>("size_bytes"),
      fixed_field<&CaseDocument::file, &DocumentFile::media_type>("media_type"),
      fixed_field<&CaseDocument::source>("source"),
  };
  // The table keeps the file's columns in another order than the record text.
  static constexpr std::string_view columns =
      "id, organization_id, job_id, issued_document_id, kind, title, file_name, media_type, size_bytes, sha256, "
      "source, version, created_at, updated_at, created_by, updated_by, archived_at";
};

}  // namespace korvanta::store
