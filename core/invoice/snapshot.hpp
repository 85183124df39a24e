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
#include <tuple>
#include <vector>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/invoice/calculation.hpp"
#include "core/invoice/issuer_profile.hpp"
#include "store/records/document_kind.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {

// The kind is a column of the document's row as well as a member of its snapshot.
using store::DocumentKind;
using store::document_kind_key;
using store::kDocumentKindKeys;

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

// The canonical text; its hash is sha256_hex of exactly these bytes.
std::string serialize_document_snapshot(const DocumentSnapshot& snapshot);

}  // namespace korvanta::core::invoice

// Declared order; `Json(...)` of each is its value form (sorted keys), which is never hashed.
// Reading takes any member order and whitespace and checks no value, the version and the hash
// included.
namespace korvanta::store {
template <>
struct RecordFields<core::invoice::Recipient> {
  using T = core::invoice::Recipient;
  static constexpr std::string_view name = "Recipient";
  static constexpr std::tuple fields{
      member_field<&T::customer_id>("customer_id"),
      member_field<&T::customer_version>("customer_version"),
      member_field<&T::name>("name"),
      member_field<&T::company_name>("company_name"),
      member_field<&T::street>("street"),
      member_field<&T::postal_code>("postal_code"),
      member_field<&T::city>("city"),
      member_field<&T::country_code>("country_code"),
      member_field<&T::vat_id>("vat_id"),
  };
};

template <>
struct RecordFields<core::invoice::VehicleSnapshot> {
  using T = core::invoice::VehicleSnapshot;
  static constexpr std::string_view name = "VehicleSnapshot";
  static constexpr std::tuple fields{
      member_field<&T::make>("make"),
      member_field<&T::model>("model"),
      member_field<&T::registration_number>("registration_number"),
      member_field<&T::vin>("vin"),
  };
};

template <>
struct RecordFields<core::invoice::CorrectedDocument> {
  using T = core::invoice::CorrectedDocument;
  static constexpr std::string_view name = "CorrectedDocument";
  static constexpr std::tuple fields{
      member_field<&T::document_id>("document_id"),
      member_field<&T::document_number>("document_number"),
      member_field<&T::issue_date>("issue_date"),
  };
};

template <>
struct RecordFields<core::invoice::DocumentSnapshot> {
  using T = core::invoice::DocumentSnapshot;
  static constexpr std::string_view name = "DocumentSnapshot";
  static constexpr std::tuple fields{
      member_field<&T::schema_version>("schema_version"),
      member_field<&T::kind>("kind"),
      member_field<&T::document_number>("document_number"),
      member_field<&T::issue_date>("issue_date"),
      member_field<&T::service_date>("service_date"),
      member_field<&T::due_date>("due_date"),
      member_field<&T::currency>("currency"),
      member_field<&T::issuer>("issuer"),
      member_field<&T::recipient>("recipient"),
      member_field<&T::job_number>("job_number"),
      member_field<&T::vehicle>("vehicle"),
      member_field<&T::lines>("lines"),
      member_field<&T::tax_groups>("tax_groups"),
      member_field<&T::totals>("totals"),
      member_field<&T::tax_notes>("tax_notes"),
      member_field<&T::customer_notes>("customer_notes"),
      omitted_member_field<&T::closing_text>("closing_text"),
      member_field<&T::corrects>("corrects"),
      member_field<&T::cancellation_reason>("cancellation_reason"),
      member_field<&T::config_version>("config_version"),
  };
};
}  // namespace korvanta::store
