// The export's reads of the period's sources and its append-only history, in the caller's
// transaction or on the store's connection. Issued documents and payments are read as the export
// needs them: the snapshot carries everything a booking row holds.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/accounting/export_manifest.hpp"
#include "core/accounting/export_rows.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::core::accounting {

// Both kinds, issue date in [from, to], by issue date then number. A snapshot that does not read
// is a storage error.
Result<std::vector<ExportDocument>> list_issued_documents_in_period(store::Connection connection,
                                                                    const Identifier& organization_id, Date from,
                                                                    Date to);
// Reversals included, received_on in [from, to], in no promised order.
Result<std::vector<store::Payment>> list_payments_in_period(store::Connection connection,
                                                           const Identifier& organization_id, Date from, Date to);
Result<std::optional<ExportDocument>> find_issued_document(store::Connection connection,
                                                           const Identifier& organization_id, const Identifier& id);

// An earlier export that holds at least one of this export's sources.
struct PreviousExport {
  Identifier id{};
  Timestamp created_at{};
  std::string file_name;
  friend bool operator==(const PreviousExport&, const PreviousExport&) = default;
};

// The provider's exports holding an item of any of the ids, each once, oldest first (then by id).
Result<std::vector<PreviousExport>> find_previous_exports(store::Connection connection,
                                                          const Identifier& organization_id,
                                                          std::string_view provider,
                                                          std::span<const std::string> source_ids);

// The export row with the manifest's text (the compact text of `manifest`, made once
// by the caller) and the bytes, then one item per source, in order.
Result<void> insert_accounting_export(store::Connection connection, const ExportManifest& manifest,
                                      std::string_view manifest_text, std::string_view content);

// Every manifest of the organization, newest first, ties by id descending. One stored manifest
// that does not read fails the whole list as a storage error.
Result<std::vector<ExportManifest>> list_export_manifests(store::Connection connection,
                                                          const Identifier& organization_id);
// NotFound "accounting_export" without such a row.
Result<std::string> load_export_content(store::Connection connection, const Identifier& organization_id,
                                        const Identifier& export_id);

}  // namespace korvanta::core::accounting
