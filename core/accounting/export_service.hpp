// The accounting write actions under the operation frame, and the reads of the account mapping:
// "account_mapping.update" replaces the mapping as a whole; "accounting_export.csv" builds the
// export again inside its write transaction, refuses what cannot be booked, and stores it for
// good with its manifest, its bytes and one item per source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/accounting/account_mapping.hpp"
#include "core/accounting/export_manifest.hpp"
#include "core/accounting/export_rows.hpp"
#include "core/services/operation_frame.hpp"
#include "core/services/versioned_value.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kExportCsvAction = "accounting_export.csv";

// None until the first save; the stored value read as it is.
Result<std::optional<VersionedValue<store::AccountMapping>>> load_account_mapping(store::Transaction& tx,
                                                                                  const Identifier& organization_id);

// The request holds the mapping as received; the setting the normalised one. Answers the new
// version; a replay the version it answered then, even after later saves.
Result<std::uint64_t> account_mapping_update(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id,
                                             std::optional<std::uint64_t> expected_version,
                                             const store::AccountMapping& mapping);

// An executed export as its action answers it: the manifest with the text stored for it, written
// once and answered as it is (a replay answers the stored text, byte for byte).
struct ExecutedExport {
  store::ExportManifest manifest;
  std::string manifest_text;
};

// After the build, in this order: "export_has_errors", "nothing_to_export", then
// "records_already_exported" unless the request confirms the re-export. A replay answers the
// stored manifest without building.
Result<ExecutedExport> accounting_export_csv(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id, const store::ExportRequest& request);

}  // namespace korvanta::core::accounting

namespace korvanta::core {
// The recorded result of an export is its manifest's own text, so a replay answers it byte for byte.
template <>
struct ActionResultText<accounting::ExecutedExport> {
  static Result<std::string> write(const accounting::ExecutedExport& executed) { return executed.manifest_text; }
  static Result<accounting::ExecutedExport> read(std::string_view text) {
    auto manifest = from_json_text<store::ExportManifest>(text);
    if (!manifest) return std::unexpected(serialization_error(manifest.error()));
    return accounting::ExecutedExport{std::move(*manifest), std::string(text)};
  }
};
}  // namespace korvanta::core
