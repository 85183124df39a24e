// The commands of the damage calculation and the work catalog, and the case view: the typed
// command functions, which parse the identifiers (the operation id first, "invalid_id") and call
// their body; the bodies on the frame of body_frame.hpp; and the JSON text of each answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/identifier.hpp"
#include "core/case_view.hpp"
#include "core/pdr/calculation_data.hpp"
#include "core/pdr/services_calculation.hpp"
#include "core/pdr/settings.hpp"
#include "core/pdr/work_catalog.hpp"
#include "core/services/versioned_value.hpp"
#include "desktop/app_state.hpp"
#include "desktop/commands/body_frame.hpp"

namespace korvanta::desktop {

// ---- Reads ----------------------------------------------------------------------------------

// The value in force with its version; the default and no version while none is stored.
CommandResult<core::VersionedValue<core::pdr::PdrSettings>> get_pdr_settings(AppState& state);
CommandResult<core::VersionedValue<core::pdr::WorkCatalog>> get_work_catalog(AppState& state);

// An unknown job answers {not_found, "job", "job not found"}.
CommandResult<core::CaseView> run_get_case(AppState& state, const Identifier& job_id);
CommandResult<core::CaseView> get_case(AppState& state, std::string_view id);

// ---- Writes ---------------------------------------------------------------------------------

CommandResult<std::uint64_t> run_update_pdr_settings(AppState& state, const Identifier& op_id,
                                                     std::optional<std::uint64_t> expected_version,
                                                     const core::pdr::PdrSettings& settings);
CommandResult<std::uint64_t> run_update_work_catalog(AppState& state, const Identifier& op_id,
                                                     std::optional<std::uint64_t> expected_version,
                                                     const core::pdr::WorkCatalog& catalog);
// The write and the read that answers it under one hold of the store.
CommandResult<core::VersionedValue<core::pdr::WorkCatalog>> run_install_starter_catalog(AppState& state,
                                                                                        const Identifier& op_id);
CommandResult<core::pdr::SavedCalculation> run_save_calculation(AppState& state, const Identifier& op_id,
                                                                const Identifier& job_id,
                                                                std::optional<std::uint64_t> expected_version,
                                                                const core::pdr::CalculationData& data);

CommandResult<std::uint64_t> update_pdr_settings(AppState& state, std::string_view op_id,
                                                 std::optional<std::uint64_t> expected_version,
                                                 const core::pdr::PdrSettings& settings);
CommandResult<std::uint64_t> update_work_catalog(AppState& state, std::string_view op_id,
                                                 std::optional<std::uint64_t> expected_version,
                                                 const core::pdr::WorkCatalog& catalog);
CommandResult<core::VersionedValue<core::pdr::WorkCatalog>> install_starter_catalog(AppState& state,
                                                                                    std::string_view op_id);
CommandResult<core::pdr::SavedCalculation> save_calculation(AppState& state, std::string_view op_id,
                                                            std::string_view job_id,
                                                            std::optional<std::uint64_t> expected_version,
                                                            const core::pdr::CalculationData& data);

// ---- Answers --------------------------------------------------------------------------------

// A setting's new version, as a bare JSON integer.
std::string setting_version_text(const std::uint64_t& version);
std::string pdr_settings_text(const core::VersionedValue<core::pdr::PdrSettings>& settings);
std::string work_catalog_text(const core::VersionedValue<core::pdr::WorkCatalog>& catalog);
std::string saved_calculation_text(const core::pdr::SavedCalculation& saved);
std::string case_view_text(const core::CaseView& view);

}  // namespace korvanta::desktop
