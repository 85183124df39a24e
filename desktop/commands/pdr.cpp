#include "desktop/commands/pdr.hpp"

#include "core/pdr/services_settings.hpp"
#include "desktop/arguments.hpp"

namespace korvanta::desktop {

namespace pdr = core::pdr;

// ---- Reads ----------------------------------------------------------------------------------

CommandResult<core::VersionedValue<pdr::PdrSettings>> get_pdr_settings(AppState& state) {
  return run_read_body(state, [](store::Store& store, const store::OperationContext& context) {
    return pdr::read_txn_pdr_settings(store, context.organization_id);
  });
}

CommandResult<core::VersionedValue<pdr::WorkCatalog>> get_work_catalog(AppState& state) {
  return run_read_body(state, [](store::Store& store, const store::OperationContext& context) {
    return pdr::read_txn_work_catalog(store, context.organization_id);
  });
}

CommandResult<core::CaseView> run_get_case(AppState& state, const Identifier& job_id) {
  return found_or_not_found(run_read_body(state,
                                          [&](store::Store& store, const store::OperationContext& context) {
                                            return core::run_get_case(store, context.organization_id, job_id);
                                          }),
                            "job");
}

CommandResult<core::CaseView> get_case(AppState& state, std::string_view id) {
  const Identifier job_id = TRY(parse_id(id));
  return run_get_case(state, job_id);
}

// ---- Writes ---------------------------------------------------------------------------------

CommandResult<std::uint64_t> run_update_pdr_settings(AppState& state, const Identifier& op_id,
                                                     std::optional<std::uint64_t> expected_version,
                                                     const pdr::PdrSettings& settings) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return pdr::pdr_settings_update(tx, context, op_id, expected_version, settings);
  });
}

CommandResult<std::uint64_t> run_update_work_catalog(AppState& state, const Identifier& op_id,
                                                     std::optional<std::uint64_t> expected_version,
                                                     const pdr::WorkCatalog& catalog) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return pdr::work_catalog_update(tx, context, op_id, expected_version, catalog);
  });
}

// Both of these write and then read, so they run on the read frame, which hands over the store
// and the context and leaves the transactions to the body.
CommandResult<core::VersionedValue<pdr::WorkCatalog>> run_install_starter_catalog(AppState& state,
                                                                                  const Identifier& op_id) {
  return run_read_body(state, [&](store::Store& store, const store::OperationContext& context) {
    return pdr::run_install_starter_catalog(store, context, op_id);
  });
}

CommandResult<pdr::SavedCalculation> run_save_calculation(AppState& state, const Identifier& op_id,
                                                          const Identifier& job_id,
                                                          std::optional<std::uint64_t> expected_version,
                                                          const pdr::CalculationData& data) {
  return run_read_body(state, [&](store::Store& store, const store::OperationContext& context) {
    return pdr::run_save_calculation(store, context, op_id, job_id, expected_version, data);
  });
}

CommandResult<std::uint64_t> update_pdr_settings(AppState& state, std::string_view op_id,
                                                 std::optional<std::uint64_t> expected_version,
                                                 const pdr::PdrSettings& settings) {
  const Identifier op = TRY(parse_id(op_id));
  return run_update_pdr_settings(state, op, expected_version, settings);
}

CommandResult<std::uint64_t> update_work_catalog(AppState& state, std::string_view op_id,
                                                 std::optional<std::uint64_t> expected_version,
                                                 const pdr::WorkCatalog& catalog) {
  const Identifier op = TRY(parse_id(op_id));
  return run_update_work_catalog(state, op, expected_version, catalog);
}

CommandResult<core::VersionedValue<pdr::WorkCatalog>> install_starter_catalog(AppState& state, std::string_view op_id) {
  const Identifier op = TRY(parse_id(op_id));
  return run_install_starter_catalog(state, op);
}

CommandResult<pdr::SavedCalculation> save_calculation(AppState& state, std::string_view op_id, std::string_view job_id,
                                                      std::optional<std::uint64_t> expected_version,
                                                      const pdr::CalculationData& data) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier job = TRY(parse_id(job_id));
  return run_save_calculation(state, op, job, expected_version, data);
}

// ---- Answers --------------------------------------------------------------------------------

std::string setting_version_text(const std::uint64_t& version) { return std::to_string(version); }

std::string pdr_settings_text(const core::VersionedValue<pdr::PdrSettings>& settings) {
  return pdr::pdr_settings_answer(settings);
}

std::string work_catalog_text(const core::VersionedValue<pdr::WorkCatalog>& catalog) {
  return pdr::work_catalog_answer(catalog);
}

std::string saved_calculation_text(const pdr::SavedCalculation& saved) { return pdr::saved_calculation_text(saved); }

std::string case_view_text(const core::CaseView& view) { return core::write_case_view(view); }

}  // namespace korvanta::desktop
