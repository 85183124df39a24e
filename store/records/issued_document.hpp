// The stored issued document: an invoice or a cancellation with its frozen snapshot, written once
// and never changed. Every later reader (payments, reminders, the billing status) takes the
// document's content from the snapshot, never from the current customer or configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/records/document_kind.hpp"
#include "store/records/document_snapshot.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

struct IssuedDocument {
  Identifier id{};
  Identifier organization_id{};
  DocumentKind kind = DocumentKind::invoice;
  std::string document_number{};
  Identifier customer_id{};
  std::optional<Identifier> job_id{};
  std::optional<Identifier> draft_id{};
  std::optional<Identifier> corrects_document_id{};  // a cancellation's invoice
  DocumentSnapshot snapshot{};
  std::string snapshot_sha256{};
  Timestamp issued_at{};
  Identifier issued_by{};
  Identifier device_id{};
  friend bool operator==(const IssuedDocument&, const IssuedDocument&) = default;
};

// What the accounting export books of a document: its identity, kind and number with the snapshot.
// The export reads a period's documents whole from their snapshots, and nothing else of their rows.
struct BookedDocument {
  Identifier id{};
  DocumentKind kind = DocumentKind::invoice;
  std::string document_number{};
  DocumentSnapshot snapshot{};

  BookedDocument() = default;
  // The same part of a whole document.
  BookedDocument(const IssuedDocument& document)  // NOLINT: the booked part of any document
      : id(document.id), kind(document.kind), document_number(document.document_number), snapshot(document.snapshot) {}
};

// The text: the thirteen keys in list order, absent ids as null, the snapshot nested as its
// canonical text byte for byte. It is the answer of issuing and cancelling, the stored result of
// both, and the `document` of the detail; `Json(...)` of it is the change payload, keys sorted at
// every depth. The snapshot column holds the canonical text, the bytes its hash was taken of.
// Read in any order (unknown keys skipped) or as the array of the thirteen values;
// `job_id`, `draft_id` and `corrects_document_id` may be missing or null. The table keeps copies of
// snapshot values beside these columns (dates, totals, the recipient's name) for its constraints
// and lists; the record never reads them back.
template <>
struct RecordFields<IssuedDocument> {
  using D = IssuedDocument;
  static constexpr std::string_view table = "issued_document";
  static constexpr std::string_view name = "IssuedDocument";
  static constexpr bool versioned = false;
  static constexpr std::tuple fields{
      key_field<&D::id>("id"),
      key_field<&D::organization_id>("organization_id"),
      fixed_field<&D::kind>("kind"),
      fixed_field<&D::document_number>("document_number"),
      fixed_field<&D::customer_id>("customer_id"),
      fixed_field<&D::job_id>("job_id"),
      fixed_field<&D::draft_id>("draft_id"),
      fixed_field<&D::corrects_document_id>("corrects_document_id"),
      fixed_field<&D::snapshot>("snapshot"),
      fixed_field<&D::snapshot_sha256>("snapshot_sha256"),
      fixed_field<&D::issued_at>("issued_at"),
      fixed_field<&D::issued_by>("issued_by"),
      fixed_field<&D::device_id>("device_id"),
  };
};

}  // namespace korvanta::store
