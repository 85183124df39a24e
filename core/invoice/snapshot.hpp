// The frozen content of an issued document: everything it says at the moment it is issued. The
// snapshot is stored as its canonical text with the SHA-256 of exactly those bytes, and every later
// reader (the document view, reminders, printing, the accounting export) takes the document's
// content from it, never from the current customer or configuration.
//
// What keeps one snapshot at one byte sequence: the writers go from each record's declared member
// order straight to the text (never through a sorted value); decimals keep the scale the
// calculation gave them; texts are written exactly as held. Only `closing_text` (and the issuer's
// `phone2` and `website`) are left out when absent; every other absent member is written as null.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/invoice/calculation.hpp"
#include "core/invoice/issuer_profile.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::core::invoice {

// The order is the order of the key table; do not reorder.
enum class DocumentKind : std::uint8_t { invoice, cancellation };
inline constexpr std::array<std::string_view, 2> kDocumentKindKeys = {"invoice", "cancellation"};
inline std::string_view document_kind_key(DocumentKind kind) { return kDocumentKindKeys[static_cast<std::size_t>(kind)]; }

}  // namespace korvanta::core::invoice

namespace korvanta::store {
template <>
struct EnumKeys<core::invoice::DocumentKind> {
  static constexpr const auto& keys = core::invoice::kDocumentKindKeys;
};
}  // namespace korvanta::store

namespace korvanta::core::invoice {

// The customer as it stood when the document was issued.
struct Recipient {
  Identifier customer_id{};
  std::uint64_t customer_version = 0;
  std::string name{};
  std::optional<std::string> company_name{};
  std::string street{};
  std::string postal_code{};
  std::string city{};
  std::string country_code{};
  std::optional<std::string> vat_id{};
  friend bool operator==(const Recipient&, const Recipient&) = default;
};

struct VehicleSnapshot {
  std::string make{};
  std::optional<std::string> model{};
  std::optional<std::string> registration_number{};
  std::optional<std::string> vin{};
  friend bool operator==(const VehicleSnapshot&, const VehicleSnapshot&) = default;
};

// In a cancellation: the invoice it cancels.
struct CorrectedDocument {
  Identifier document_id{};
  std::string document_number{};
  Date issue_date{};
  friend bool operator==(const CorrectedDocument&, const CorrectedDocument&) = default;
};

inline constexpr std::uint32_t kSnapshotSchemaVersion = 1;

struct DocumentSnapshot {
  std::uint32_t schema_version = kSnapshotSchemaVersion;
  DocumentKind kind = DocumentKind::invoice;
  std::string document_number{};
  Date issue_date{};
  Date service_date{};
  std::optional<Date> due_date{};
  std::string currency{"EUR"};
  IssuerProfile issuer{};
  Recipient recipient{};
  std::optional<std::string> job_number{};
  std::optional<VehicleSnapshot> vehicle{};
  std::vector<CalculatedLine> lines{};
  std::vector<TaxGroup> tax_groups{};
  DocumentTotals totals{};
  std::vector<std::string> tax_notes{};
  std::optional<std::string> customer_notes{};
  std::optional<std::string> closing_text{};  // left out of the text when absent
  std::optional<CorrectedDocument> corrects{};
  std::optional<std::string> cancellation_reason{};
  // The version of the invoicing configuration the document was built from.
  std::uint64_t config_version = 0;
  friend bool operator==(const DocumentSnapshot&, const DocumentSnapshot&) = default;
};

// Declared order; `Json(...)` of each is its value form (sorted keys), which is never hashed.
OrderedJson write_recipient(const Recipient& recipient);
OrderedJson write_vehicle_snapshot(const VehicleSnapshot& vehicle);
OrderedJson write_corrected_document(const CorrectedDocument& corrects);
OrderedJson write_document_snapshot(const DocumentSnapshot& snapshot);

// The canonical text; its hash is sha256_hex of exactly these bytes.
std::string serialize_document_snapshot(const DocumentSnapshot& snapshot);
inline void to_json(OrderedJson& json, const DocumentSnapshot& snapshot) { json = write_document_snapshot(snapshot); }

JsonResult<Recipient> read_recipient(JsonReader& in);
JsonResult<VehicleSnapshot> read_vehicle_snapshot(JsonReader& in);
JsonResult<CorrectedDocument> read_corrected_document(JsonReader& in);
// Any member order and whitespace; reading checks no value, the version and the hash included.
JsonResult<DocumentSnapshot> read_document_snapshot(JsonReader& in);
JsonResult<DocumentSnapshot> parse_document_snapshot(std::string_view text);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::Recipient> {
  static JsonResult<core::invoice::Recipient> read(JsonReader& in) { return core::invoice::read_recipient(in); }
};
template <>
struct JsonRead<core::invoice::VehicleSnapshot> {
  static JsonResult<core::invoice::VehicleSnapshot> read(JsonReader& in) {
    return core::invoice::read_vehicle_snapshot(in);
  }
};
template <>
struct JsonRead<core::invoice::CorrectedDocument> {
  static JsonResult<core::invoice::CorrectedDocument> read(JsonReader& in) {
    return core::invoice::read_corrected_document(in);
  }
};
// Nested in a record's text as the canonical text itself.
template <>
struct JsonText<core::invoice::DocumentSnapshot> {
  static void append(std::string& out, const core::invoice::DocumentSnapshot& snapshot) {
    out += core::invoice::serialize_document_snapshot(snapshot);
  }
};
template <>
struct JsonRead<core::invoice::DocumentSnapshot> {
  static JsonResult<core::invoice::DocumentSnapshot> read(JsonReader& in) {
    return core::invoice::read_document_snapshot(in);
  }
};
}  // namespace korvanta
