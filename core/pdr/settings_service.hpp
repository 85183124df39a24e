// The PDR settings ("pdr.settings") and the work catalog ("pdr.work_catalog"): each one organization
// setting with its own version. Reading them, the three write actions with their change records,
// and the answers of the two reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/pdr/settings.hpp"
#include "core/pdr/work_catalog.hpp"
#include "core/services/operation_frame.hpp"
#include "core/services/versioned_value.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::pdr {

inline constexpr std::string_view kPdrSettingsKey = "pdr.settings";
inline constexpr std::string_view kWorkCatalogSettingKey = "pdr.work_catalog";

inline constexpr std::string_view kUpdatePdrSettingsAction = "pdr_settings.update";
inline constexpr std::string_view kUpdateWorkCatalogAction = "work_catalog.update";
inline constexpr std::string_view kInstallStarterCatalogAction = "work_catalog.install_starter";

// Loaders, inside the caller's transaction. No row: the default (zero settings with labour in hours;
// a catalog without groups) and no version. A stored value that no longer reads is a Serialization
// error, never the default.
Result<VersionedValue<store::PdrSettings>> load_pdr_settings(store::Transaction& tx, const Identifier& organization_id);
Result<VersionedValue<store::WorkCatalog>> load_work_catalog(store::Transaction& tx, const Identifier& organization_id);

// Each loader in a read transaction of its own.
Result<VersionedValue<store::PdrSettings>> read_txn_pdr_settings(store::Store& store, const Identifier& organization_id);
Result<VersionedValue<store::WorkCatalog>> read_txn_work_catalog(store::Store& store, const Identifier& organization_id);

// The write actions, inside the caller's write transaction, each under the operation frame; each
// answers the setting's new version (a replay the version it answered then).
//
// "pdr_settings.update": validated settings stored under the expected version.
Result<std::uint64_t> pdr_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                          const Identifier& operation_id, std::optional<std::uint64_t> expected_version,
                                          const store::PdrSettings& settings);
// "work_catalog.update": the catalog as validation trimmed it, stored under the expected version.
Result<std::uint64_t> work_catalog_update(store::Transaction& tx, const store::OperationContext& context,
                                          const Identifier& operation_id, std::optional<std::uint64_t> expected_version,
                                          const store::WorkCatalog& catalog);
// "work_catalog.install_starter": appends the starter groups of every section the stored catalog
// lacks, over the version just read; "catalog_not_empty" when that adds nothing.
Result<std::uint64_t> work_catalog_install_starter(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id);

// The work catalog as the setting "pdr.work_catalog", in its JSON form; a catalog that cannot be
// written is a serialization error and nothing is stored.
Result<std::uint64_t> save_work_catalog_setting(ActionScope& scope, std::optional<std::uint64_t> expected_version,
                                                const store::WorkCatalog& catalog);

// The answers of the reads: {"value", "version"}.
using PdrSettingsAnswer = SettingAnswer<"value", store::PdrSettings>;
using WorkCatalogAnswer = SettingAnswer<"value", store::WorkCatalog>;
std::string pdr_settings_answer(const VersionedValue<store::PdrSettings>& settings);
std::string work_catalog_answer(const VersionedValue<store::WorkCatalog>& catalog);

}  // namespace korvanta::core::pdr
