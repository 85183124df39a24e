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

JsonResult<ExportConfiguration> read_export_configuration(JsonReader& in);
OrderedJson write_export_configuration(const ExportConfiguration& configuration);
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

OrderedJson write_export_manifest(const ExportManifest& manifest);
// Compact, the 17 keys in declaration order: the only writer of a manifest's text.
std::string write_export_manifest_json(const ExportManifest& manifest);
// Any key order, unknown keys skipped, a repeated key refused, every key required, nothing but
// whitespace after the object; also the array of the 17 values.
JsonResult<ExportManifest> read_export_manifest_json(std::string_view text);
JsonResult<ExportManifest> read_export_manifest(JsonReader& in);

}  // namespace korvanta::core::accounting

namespace korvanta {
template <>
struct JsonRead<core::accounting::ExportConfiguration> {
  static JsonResult<core::accounting::ExportConfiguration> read(JsonReader& in) {
    return core::accounting::read_export_configuration(in);
  }
};
template <>
struct JsonRead<core::accounting::ExportManifest> {
  static JsonResult<core::accounting::ExportManifest> read(JsonReader& in) {
    return core::accounting::read_export_manifest(in);
  }
};
}  // namespace korvanta
