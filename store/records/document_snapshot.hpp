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
#include "base/decimal.hpp"
#include "base/enum_table.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "store/records/document_kind.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/records/issuer_profile.hpp"

namespace korvanta::store {

// How a tax code's lines are taxed. The declaration order is the order of the key table; do not
// reorder. Travels and is stored as its key (the object {"key": null} reads as well).
enum class TaxTreatment : std::uint8_t { taxable, reverse_charge, exempt };
inline constexpr auto kTaxTreatmentKeys = key_table<TaxTreatment>("taxable", "reverse_charge", "exempt");

template <>
struct EnumKeys<TaxTreatment> {
  static constexpr const auto& keys = kTaxTreatmentKeys;
};

// The priced lines, tax groups and totals, as the calculation made them. Their text goes into
// the document's hash, so it is fixed to the byte: keys in declaration order, no whitespace,
// decimals with their own scale, a missing unit as null.
struct CalculatedLine {
  std::uint32_t position = 0;  // 1-based, in draft order
  std::string description{};
  Decimal quantity{};  // negative in a cancellation
  std::optional<std::string> unit{};
  Money unit_price = 0;
  Decimal discount_percent{};
  Money net = 0;
  std::string tax_code{};
  Decimal tax_rate_percent{};
  friend bool operator==(const CalculatedLine&, const CalculatedLine&) = default;
};

struct TaxGroup {
  std::string code{};
  std::string label{};
  TaxTreatment treatment = TaxTreatment::taxable;
  Decimal rate_percent{};
  Money net = 0;
  Money tax = 0;
  friend bool operator==(const TaxGroup&, const TaxGroup&) = default;
};

struct DocumentTotals {
  Money net = 0;
  Money tax = 0;
  Money gross = 0;
  friend bool operator==(const DocumentTotals&, const DocumentTotals&) = default;
};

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
// Reading is strict: any key order and whitespace, unknown keys skipped, a key given twice
// refused, decimals only as strings, amounts only as whole JSON integers; the array of the members
// reads as well. No value is checked, the version and the hash included.
template <>
struct RecordFields<CalculatedLine> {
  using T = CalculatedLine;
  static constexpr std::string_view name = "CalculatedLine";
  static constexpr std::tuple fields{
      member_field<&T::position>("position"),
      member_field<&T::description>("description"),
      member_field<&T::quantity>("quantity"),
      member_field<&T::unit>("unit"),
      member_field<&T::unit_price>("unit_price"),
      member_field<&T::discount_percent>("discount_percent"),
      member_field<&T::net>("net"),
      member_field<&T::tax_code>("tax_code"),
      member_field<&T::tax_rate_percent>("tax_rate_percent"),
  };
};

template <>
struct RecordFields<TaxGroup> {
  using T = TaxGroup;
  static constexpr std::string_view name = "TaxGroup";
  static constexpr std::tuple fields{
      member_field<&T::code>("code"),
      member_field<&T::label>("label"),
      member_field<&T::treatment>("treatment"),
      member_field<&T::rate_percent>("rate_percent"),
      member_field<&T::net>("net"),
      member_field<&T::tax>("tax"),
  };
};

template <>
struct RecordFields<DocumentTotals> {
  using T = DocumentTotals;
  static constexpr std::string_view name = "DocumentTotals";
  static constexpr std::tuple fields{
      member_field<&T::net>("net"),
      member_field<&T::tax>("tax"),
      member_field<&T::gross>("gross"),
  };
};

template <>
struct RecordFields<Recipient> {
  using T = Recipient;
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
struct RecordFields<VehicleSnapshot> {
  using T = VehicleSnapshot;
  static constexpr std::string_view name = "VehicleSnapshot";
  static constexpr std::tuple fields{
      member_field<&T::make>("make"),
      member_field<&T::model>("model"),
      member_field<&T::registration_number>("registration_number"),
      member_field<&T::vin>("vin"),
  };
};

template <>
struct RecordFields<CorrectedDocument> {
  using T = CorrectedDocument;
  static constexpr std::string_view name = "CorrectedDocument";
  static constexpr std::tuple fields{
      member_field<&T::document_id>("document_id"),
      member_field<&T::document_number>("document_number"),
      member_field<&T::issue_date>("issue_date"),
  };
};

template <>
struct RecordFields<DocumentSnapshot> {
  using T = DocumentSnapshot;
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
