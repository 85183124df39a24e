/*
 * Loads and replaces two settings of an organization, the mail account and the message templates,
 * each under its own key and with its own version. A loader gives the value with its version, and
 * the caller passes that version back as expected_version when it saves. The validators run in a
 * callback handed to update_setting, which supplies the normalised value to store. For display,
 * read_email_setup gathers both settings and email_setup_text turns them into one JSON answer.
 */
#include "core/email/settings_service.hpp"

#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {

Result<std::optional<VersionedValue<store::EmailSettings>>> load_email_settings(store::Transaction& tx,
                                                                                const Identifier& organization_id) {
  return load_setting<store::EmailSettings>(tx, organization_id, kEmailSettingsKey);
}

Result<VersionedValue<store::EmailTemplates>> load_email_templates(store::Transaction& tx, const Identifier& organization_id) {
  auto stored = TRY(load_setting<store::EmailTemplates>(tx, organization_id, kEmailTemplatesKey));
  // With no templates in the map, effective_email_template falls back to the built-in one for
  // every kind. The absent version is also what a first save has to expect.
  if (!stored) return VersionedValue<store::EmailTemplates>{store::EmailTemplates{}, std::nullopt};
  return std::move(*stored);
}

Result<std::uint64_t> email_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id,
                                            std::optional<std::uint64_t> expected_version,
                                            const store::EmailSettings& settings) {
  // TRY inside the lambda leaves only the lambda, so a failed check goes to update_setting as the
  // callback's error.
  return update_setting(tx, context, operation_id, kUpdateEmailSettingsAction, expected_version, "settings",
                        Json(settings), kEmailSettingsKey,
                        [&]() -> Result<Json> { return Json(TRY(validate_email_settings(settings))); });
}

Result<std::uint64_t> email_templates_update(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id,
                                             std::optional<std::uint64_t> expected_version,
                                             const store::EmailTemplates& templates) {
  // The map is stored as a whole: a kind missing from `templates` loses its stored template and
  // uses the built-in one again.
  return update_setting(tx, context, operation_id, kUpdateEmailTemplatesAction, expected_version, "templates",
                        Json(templates), kEmailTemplatesKey,
                        [&]() -> Result<Json> { return Json(TRY(validate_email_templates(templates))); });
}

Result<EmailSetup> read_email_setup(store::Store& store, const Identifier& organization_id, bool password_set) {
  EmailSetup setup;
  setup.password_set = password_set;
  setup.settings = TRY(store::read_transaction(
      store, [&](store::Transaction& tx) { return load_email_settings(tx, organization_id); }));
  // A save may fall between the two reads. Each version still comes from the same read as its
  // value, so neither can be paired with the wrong one.
  setup.templates = TRY(store::read_transaction(
      store, [&](store::Transaction& tx) { return load_email_templates(tx, organization_id); }));
  return setup;
}

std::string email_setup_text(const EmailSetup& setup) {
  EmailSetupAnswer answer;
  if (setup.settings) {
    answer.settings = setup.settings->value;
    answer.version = setup.settings->version;
  }
  answer.password_set = setup.password_set;
  answer.templates = setup.templates.value;
  answer.templates_version = setup.templates.version;
  for (auto kind : all_enumerators<store::CaseDocumentKind>) {
    // Worked out for every kind, so the reader of the answer needs no copy of the defaults or of
    // the fallback rule.
    answer.effective.emplace_back(kind, effective_email_template(setup.templates.value, kind));
  }
  // Taken from the table that fill_email_placeholders works through, so the list shown matches
  // what is replaced.
  for (const auto& p : kEmailPlaceholders) answer.placeholders.emplace_back(p.placeholder, p.description);
  return to_compact_text(OrderedJson(answer));
}

}  // namespace korvanta::core
