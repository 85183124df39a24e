/*
 * Reads and saves the two settings of invoicing and prices drafts under the stored configuration.
 * The readers fetch by organization and key, and differ in what a missing row means: none, a rule
 * error, or an empty value without a version. The writers hand update_setting the request as sent
 * together with a callback that validates it, so the stored value is the normalised one while the
 * request keeps the sender's form. The answer functions turn what the readers return into JSON
 * text.
 */
#include "core/invoice/settings_service.hpp"

#include <utility>

#include "core/invoice/config_rules.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/services/versioned_value_json.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {

Result<std::optional<VersionedValue<store::InvoicingConfig>>> find_invoicing_config(store::Transaction& tx,
                                                                            const store::OperationContext& context) {
  return load_setting<store::InvoicingConfig>(tx, context.organization_id, kInvoicingConfigKey);
}

Result<VersionedValue<store::InvoicingConfig>> load_invoicing_config(store::Transaction& tx,
                                                              const store::OperationContext& context) {
  auto found = TRY(find_invoicing_config(tx, context));
  // Only a missing row becomes this rule error; a failed read has already returned its own error
  // through TRY.
  if (!found) return std::unexpected(CoreError::rule(kInvoicingNotConfigured));
  return std::move(*found);
}

Result<DraftPreview> preview_draft(store::Transaction& tx, const store::OperationContext& context,
                                   std::span<const store::DraftLine> lines) {
  // Without a configuration the preview ends here, before any line is priced. Codes and rounding
  // come from the one loaded value, so they belong to the same version.
  const VersionedValue<store::InvoicingConfig> loaded = TRY(load_invoicing_config(tx, context));
  return calculate_invoice(lines, loaded.value.tax_codes, loaded.value.tax_rounding);
}

Result<VersionedValue<store::LineTemplates>> load_line_templates(store::Transaction& tx, const Identifier& organization_id) {
  auto stored = TRY(load_setting<store::LineTemplates>(tx, organization_id, kLineTemplatesKey));
  return stored.value_or(VersionedValue<store::LineTemplates>{store::LineTemplates{}, std::nullopt});
}

Result<std::uint64_t> invoicing_config_update(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id,
                                              std::optional<std::uint64_t> expected_version, store::InvoicingConfig config) {
  // The request argument copies config before update_setting is entered. The callback moves config
  // away, so it must stay inside the lambda: moved earlier, the request would be built from an
  // emptied value.
  return update_setting(tx, context, operation_id, kUpdateInvoicingConfigAction, expected_version, "config",
                        Json(OrderedJson(config)), kInvoicingConfigKey, [&]() -> Result<Json> {
                          return Json(OrderedJson(TRY(validate_invoicing_config(std::move(config)))));
                        });
}

Result<std::uint64_t> line_templates_update(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id,
                                            std::optional<std::uint64_t> expected_version, store::LineTemplates templates) {
  return update_setting(tx, context, operation_id, kUpdateLineTemplatesAction, expected_version, "templates",
                        Json(OrderedJson(templates)), kLineTemplatesKey, [&]() -> Result<Json> {
                          return Json(OrderedJson(TRY(validate_line_templates(std::move(templates)))));
                        });
}

std::string invoicing_config_answer(const std::optional<VersionedValue<store::InvoicingConfig>>& config) {
  // The 0 accompanies only the null pointer. A configuration that is present must carry a version,
  // because it is dereferenced unchecked.
  return stored_setting_answer_text<InvoicingConfigAnswer>(config ? &config->value : nullptr,
                                                           config ? *config->version : 0);
}

std::string line_templates_answer(const VersionedValue<store::LineTemplates>& templates) {
  return setting_answer_text<LineTemplatesAnswer>(templates);
}

}  // namespace korvanta::core::invoice
