// The description of an executed export, stored beside its file: the request, the settings it
// was built with, what validation found, its totals, its sources, the file's name and hash, the
// earlier exports it repeats, and who made it where and when. The same text is the stored row's
// `manifest`, execute_export's answer, the replayed result and each entry of export_history.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "core/accounting/account_mapping.hpp"
#include "core/accounting/csv_format.hpp"
#include "core/accounting/export_rows.hpp"
#include "core/accounting/reconciliation.hpp"
#include "store/records/account_mapping_json.hpp"
#include "store/records/csv_format_json.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kGenericCsvProvider = "generic_csv";
inline constexpr std::uint32_t kManifestFormatVersion = 1;

// The settings an export was built with; a version is none where the built-in format was used or
// no mapping is stored.
struct ExportConfiguration {
  CsvFormat csv_format;
  std::optional<std::uint64_t> csv_format_version;
  std::optional<AccountMapping> account_mapping;
  std::optional<std::uint64_t> account_mapping_version;
  friend bool operator==(const ExportConfiguration&, const ExportConfiguration&) = default;
};

// SHA-256 of the compact text in declaration order: not of a sorted value, so a stored setting's
// own key order never changes it.
std::string configuration_sha256(const ExportConfiguration& configuration);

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

}  // namespace korvanta::core::accounting

// The manifest's text is its 17 keys in declaration order (`OrderedJson(manifest)`); read, any key
// order, unknown keys skipped, a repeated key refused, every key required; also the array of the
// 17 values.
namespace korvanta::store {
template <>
struct RecordFields<core::accounting::ExportConfiguration> {
  using C = core::accounting::ExportConfiguration;
  static constexpr std::string_view name = "ExportConfiguration";
  static constexpr std::tuple fields{
      member_field<&C::csv_format>("csv_format"),
      member_field<&C::csv_format_version>("csv_format_version"),
      member_field<&C::account_mapping>("account_mapping"),
      member_field<&C::account_mapping_version>("account_mapping_version"),
  };
};
template <>
struct RecordFields<core::accounting::ExportManifest> {
  using M = core::accounting::ExportManifest;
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
