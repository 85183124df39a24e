/*
 * Loads and saves two organization settings, the price settings and the work catalog, each with a
 * version. Loads supply a default without a version when nothing is stored. Writes run inside the
 * caller's transaction and hand the expected version on to the setting helpers, which also receive
 * the operation id. The starter installation joins both sides: it loads the catalog, adds to it,
 * validates the result and saves it over the version it has just loaded.
 */
#include "core/pdr/settings_service.hpp"

#include <utility>

#include "core/pdr/calculation_rules.hpp"
#include "core/pdr/starter_catalog.hpp"
#include "core/services/versioned_value_json.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/rows/settings.hpp"

namespace korvanta::core::pdr {

Result<VersionedValue<store::PdrSettings>> load_pdr_settings(store::Transaction& tx, const Identifier& organization_id) {
  auto stored = TRY(load_setting<store::PdrSettings>(tx, organization_id, kPdrSettingsKey));
  // TRY has already returned on a failed load, so the default only stands in for a setting that
  // has no row.
  return stored.value_or(VersionedValue<store::PdrSettings>{store::PdrSettings{}, std::nullopt});
}

Result<VersionedValue<store::WorkCatalog>> load_work_catalog(store::Transaction& tx, const Identifier& organization_id) {
  auto stored = TRY(load_setting<store::WorkCatalog>(tx, organization_id, kWorkCatalogSettingKey));
  return stored.value_or(VersionedValue<store::WorkCatalog>{store::WorkCatalog{}, std::nullopt});
}

Result<VersionedValue<store::PdrSettings>> read_txn_pdr_settings(store::Store& store, const Identifier& organization_id) {
  // The lambda captures by reference, which holds because the transaction runs it before this
  // function returns.
  return store::read_transaction(store, [&](store::Transaction& tx) { return load_pdr_settings(tx, organization_id); });
}

Result<VersionedValue<store::WorkCatalog>> read_txn_work_catalog(store::Store& store, const Identifier& organization_id) {
  return store::read_transaction(store, [&](store::Transaction& tx) { return load_work_catalog(tx, organization_id); });
}

Result<std::uint64_t> pdr_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                          const Identifier& operation_id, std::optional<std::uint64_t> expected_version,
                                          const store::PdrSettings& settings) {
  // One JSON value serves both as the recorded request and as the stored setting, since validation
  // of these settings only accepts or refuses and changes nothing.
  const Json value(settings);
  return update_setting(tx, context, operation_id, kUpdatePdrSettingsAction, expected_version, "settings", value,
                        kPdrSettingsKey, [&]() -> Result<Json> {
                          TRY(into_validation_result(validate_pdr_settings(settings)));
                          return value;
                        });
}

// Request and stored value can differ here: the first is the catalog as it came in, the second the
// one validation hands back.
Result<std::uint64_t> work_catalog_update(store::Transaction& tx, const store::OperationContext& context,
                                          const Identifier& operation_id, std::optional<std::uint64_t> expected_version,
                                          const store::WorkCatalog& catalog) {
  // The request is the catalog as sent: a resend with other white space is another request.
  return update_setting(tx, context, operation_id, kUpdateWorkCatalogAction, expected_version, "catalog",
                        Json(catalog), kWorkCatalogSettingKey,
                        [&]() -> Result<Json> { return json_value_of(TRY(validate_work_catalog(catalog))); });
}

Result<std::uint64_t> work_catalog_install_starter(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id) {
  // The action takes no input of its own, so its recorded request is an empty object.
  return run_action(tx, context, operation_id, kInstallStarterCatalogAction, Json::object(),
                    [&](ActionScope& scope) -> Result<std::uint64_t> {
                      // Read through the scope's transaction, so that the content merged below and
                      // the version checked on saving belong to the same state.
                      auto current = TRY(load_work_catalog(scope.tx(), context.organization_id));
                      // Selection goes by section. A catalog that holds only labour groups
                      // receives the starter parts groups and no labour; one that has groups in
                      // both sections yields nothing and ends in the rule error.
                      auto added = starter_groups_to_install(default_work_catalog().groups, current.value.groups);
                      if (added.empty()) return std::unexpected(CoreError::rule("catalog_not_empty"));
                      // Moving the value out leaves current.version intact for the save. The
                      // workshop's groups stay in front and the starter groups follow in their own
                      // order.
                      store::WorkCatalog merged = std::move(current.value);
                      for (auto& group : added) merged.groups.push_back(std::move(group));
                      // Starter keys may clash with the workshop's own; validation reports them.
                      const store::WorkCatalog valid = TRY(validate_work_catalog(std::move(merged)));
                      return save_work_catalog_setting(scope, current.version, valid);
                    });
}

Result<std::uint64_t> save_work_catalog_setting(ActionScope& scope, std::optional<std::uint64_t> expected_version,
                                                const store::WorkCatalog& catalog) {
  // Conversion comes before saving, so a catalog that cannot be turned into JSON returns here and
  // never reaches the setting.
  const Json value = TRY(json_value_of(catalog));
  return save_setting(scope, kWorkCatalogSettingKey, value, expected_version);
}

std::string pdr_settings_answer(const VersionedValue<store::PdrSettings>& settings) {
  return setting_answer_text<PdrSettingsAnswer>(settings);
}

std::string work_catalog_answer(const VersionedValue<store::WorkCatalog>& catalog) {
  return setting_answer_text<WorkCatalogAnswer>(catalog);
}

}  // namespace korvanta::core::pdr
