// The description of an executed accounting export, stored beside its file: the request, the
// settings it was built with, what validation found, its totals, its sources, the file's name and
// hash, the earlier exports it repeats, and who made it where and when. The same text is the
// stored row's `manifest` (store/rows/accounting_export_rows.hpp), the export action's answer, the
// replayed result and each entry of the export history.
//
// Every form here is the text of its field list: every member required, in declaration order. The
// JSON forms are export_manifest_json.hpp, which brings the field lists' forms (record_json.hpp)
// together with those of the format and the mapping.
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
#include "base/timestamp.hpp"
#include "store/records/account_mapping.hpp"
#include "store/records/csv_format.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The provider key of the one export there is, stored in the export's row and its manifest.
inline constexpr std::string_view kGenericCsvProvider = "generic_csv";
inline constexpr std::uint32_t kManifestFormatVersion = 1;

struct ExportRequest {
  Date period_from{};
  Date period_to{};
  bool include_payments = false;
  // The user agrees to export records that an earlier export already held.
  bool confirm_reexport = false;
  friend bool operator==(const ExportRequest&, const ExportRequest&) = default;
};

enum class SourceType : std::uint8_t { issued_document, payment };
inline constexpr auto kSourceTypeKeys = key_table<SourceType>("issued_document", "payment");

template <>
struct EnumKeys<SourceType> {
  static constexpr const auto& keys = kSourceTypeKeys;
};

struct SourceRef {
  SourceType source_type = SourceType::issued_document;
  std::string source_id;
  // The document number; for a payment, the number of the document it pays.
  std::string reference;
  friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

struct ExportIssue {
  std::string code;
  std::optional<SourceRef> source;  // none: about the whole export
  std::optional<std::string> detail;
  friend bool operator==(const ExportIssue&, const ExportIssue&) = default;
};

// Issues are only ever appended: their order is the order in which the export met them.
struct ValidationReport {
  std::vector<ExportIssue> errors;
  std::vector<ExportIssue> warnings;
  friend bool operator==(const ValidationReport&, const ValidationReport&) = default;
};

struct TaxCodeTotals {
  std::string tax_code;
  // The rate as first met, with its scale: 19 and 19.00 are one entry, written as the first.
  Decimal tax_rate_percent;
  Money net = 0;
  Money tax = 0;
  Money gross = 0;
  friend bool operator==(const TaxCodeTotals&, const TaxCodeTotals&) = default;
};

struct ReconciliationTotals {
  std::uint64_t document_count = 0;
  std::uint64_t payment_count = 0;
  // By tax code bytes, then rate by value.
  std::vector<TaxCodeTotals> by_tax_code;
  Money documents_gross = 0;
  Money payments_total = 0;
  friend bool operator==(const ReconciliationTotals&, const ReconciliationTotals&) = default;
};

// The settings an export was built with; a version is none where the built-in format was used or
// no mapping is stored.
struct ExportConfiguration {
  CsvFormat csv_format;
  std::optional<std::uint64_t> csv_format_version;
  std::optional<AccountMapping> account_mapping;
  std::optional<std::uint64_t> account_mapping_version;
  friend bool operator==(const ExportConfiguration&, const ExportConfiguration&) = default;
};

struct ExportManifest {
  Identifier id{};
  Identifier organization_id{};
  std::string provider;
  std::uint32_t format_version = kManifestFormatVersion;  // read as it stands; nothing branches on it
  ExportRequest request;
  ExportConfiguration configuration;
  std::string configuration_sha256;
  ValidationReport validation;
  ReconciliationTotals totals;
  std::uint64_t row_count = 0;
  std::vector<SourceRef> sources;
  std::string file_name;
  std::string content_sha256;
  std::vector<Identifier> reexport_of;  // oldest first
  Timestamp created_at{};
  Identifier created_by{};
  Identifier device_id{};
  friend bool operator==(const ExportManifest&, const ExportManifest&) = default;
};

template <>
struct RecordFields<ExportRequest> {
  using R = ExportRequest;
  static constexpr std::string_view name = "ExportRequest";
  static constexpr std::tuple fields{
      member_field<&R::period_from>("period_from"),
      member_field<&R::period_to>("period_to"),
      member_field<&R::include_payments>("include_payments"),
      member_field<&R::confirm_reexport>("confirm_reexport"),
  };
};
template <>
struct RecordFields<SourceRef> {
  using S = SourceRef;
  static constexpr std::string_view name = "SourceRef";
  static constexpr std::tuple fields{
      member_field<&S::source_type>("source_type"),
      member_field<&S::source_id>("source_id"),
      member_field<&S::reference>("reference"),
  };
};
template <>
struct RecordFields<ExportIssue> {
  using I = ExportIssue;
  static constexpr std::string_view name = "ExportIssue";
  static constexpr std::tuple fields{
      member_field<&I::code>("code"),
      member_field<&I::source>("source"),
      member_field<&I::detail>("detail"),
  };
};
template <>
struct RecordFields<ValidationReport> {
  using V = ValidationReport;
  static constexpr std::string_view name = "ValidationReport";
  static constexpr std::tuple fields{member_field<&V::errors>("errors"), member_field<&V::warnings>("warnings")};
};

// The rates as strings with their scale; a rate given as a JSON number is refused.
template <>
struct RecordFields<TaxCodeTotals> {
  using T = TaxCodeTotals;
  static constexpr std::string_view name = "TaxCodeTotals";
  static constexpr std::tuple fields{
      member_field<&T::tax_code>("tax_code"), member_field<&T::tax_rate_percent>("tax_rate_percent"),
      member_field<&T::net>("net"),           member_field<&T::tax>("tax"),
      member_field<&T::gross>("gross"),
  };
};
template <>
struct RecordFields<ReconciliationTotals> {
  using R = ReconciliationTotals;
  static constexpr std::string_view name = "ReconciliationTotals";
  static constexpr std::tuple fields{
      member_field<&R::document_count>("document_count"),
      member_field<&R::payment_count>("payment_count"),
      member_field<&R::by_tax_code>("by_tax_code"),
      member_field<&R::documents_gross>("documents_gross"),
      member_field<&R::payments_total>("payments_total"),
  };
};

template <>
struct RecordFields<ExportConfiguration> {
  using C = ExportConfiguration;
  static constexpr std::string_view name = "ExportConfiguration";
  static constexpr std::tuple fields{
      member_field<&C::csv_format>("csv_format"),
      member_field<&C::csv_format_version>("csv_format_version"),
      member_field<&C::account_mapping>("account_mapping"),
      member_field<&C::account_mapping_version>("account_mapping_version"),
  };
};

// The manifest's text is its 17 keys in declaration order (`OrderedJson(manifest)`); read, any key
// order, unknown keys skipped, a repeated key refused, every key required; also the array of the
// 17 values.
template <>
struct RecordFields<ExportManifest> {
  using M = ExportManifest;
  static constexpr std::string_view name = "ExportManifest";
  static constexpr std::tuple fields{
      member_field<&M::id>("id"),
      member_field<&M::organization_id>("organization_id"),
      member_field<&M::provider>("provider"),
      member_field<&M::format_version>("format_version"),
      member_field<&M::request>("request"),
      member_field<&M::configuration>("configuration"),
      member_field<&M::configuration_sha256>("configuration_sha256"),
      member_field<&M::validation>("validation"),
      member_field<&M::totals>("totals"),
      member_field<&M::row_count>("row_count"),
      member_field<&M::sources>("sources"),
      member_field<&M::file_name>("file_name"),
      member_field<&M::content_sha256>("content_sha256"),
      member_field<&M::reexport_of>("reexport_of"),
      member_field<&M::created_at>("created_at"),
      member_field<&M::created_by>("created_by"),
      member_field<&M::device_id>("device_id"),
  };
};

}  // namespace korvanta::store
