// The append-only history of accounting exports: one row per export with its manifest, the exact
// bytes of its file and their hash, and one item per exported record, so that a later export can
// tell which records were exported before. Nothing here updates or deletes; the tables refuse both.
// The manifest (store/records/export_manifest.hpp) is kept as its compact text and read back from it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/column.hpp"
#include "store/records/export_manifest.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// The columns of one export; the texts are taken over as they are, `content_sha256` is not
// computed again.
struct ExportRow {
  Identifier id{};
  Identifier organization_id{};
  std::string_view provider;
  Date period_from{};
  Date period_to{};
  std::string_view manifest;  // the manifest's compact text
  std::string_view file_name;
  std::string_view content;  // stored as a BLOB, byte for byte
  std::string_view content_sha256;
  Timestamp created_at{};
  Identifier created_by{};
  Identifier device_id{};
};

// One exported record: its source type's key, its id's text and its reference.
struct ExportItem {
  std::string_view source_type;
  std::string_view source_id;
  std::string_view reference;
};

// The export row, then its items in order. A period whose first day lies after its last, two
// items of the same type and id, or a hash that is not 64 characters long are refused by the
// tables as Storage.
Result<void> insert_accounting_export(Connection connection, const ExportRow& row, std::span<const ExportItem> items);

// An earlier export that holds at least one record of the export being built.
struct PreviousExport {
  Identifier id{};
  Timestamp created_at{};
  std::string file_name;
  friend bool operator==(const PreviousExport&, const PreviousExport&) = default;
};

// The provider's exports of the organization holding an item of any of the ids (of any source
// type), each once, oldest first, then by id.
Result<std::vector<PreviousExport>> find_previous_exports(Connection connection, const Identifier& organization_id,
                                                          std::string_view provider,
                                                          std::span<const std::string> source_ids);

// Every manifest of the organization, newest first, ties by id descending. One stored manifest
// that does not read fails the whole list as Storage.
Result<std::vector<ExportManifest>> list_export_manifests(Connection connection, const Identifier& organization_id);

// The exact bytes of the export's file; NotFound "accounting_export" without such an export in the
// organization.
Result<std::string> load_export_content(Connection connection, const Identifier& organization_id,
                                        const Identifier& export_id);

}  // namespace korvanta::store
