/*
 * Loads, checks and saves an organization's document settings, and fetches the logo they name from
 * the file store. The settings hold only the logo's hash and media type, so a logo is read in two
 * steps: settings first, then the file by its hash. A new logo goes the other way: the image is
 * stored first, and the reference returned is saved with the settings later.
 */
#include "core/document_settings.hpp"

#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/services/versioned_value_json.hpp"
#include "core/text_rules.hpp"
#include "store/files/attachment_files.hpp"
#include "store/files/document_files.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {

std::string document_settings_answer_text(const VersionedValue<store::DocumentSettings>& settings) {
  return setting_answer_text<DocumentSettingsAnswer>(settings);
}

Result<VersionedValue<store::DocumentSettings>> load_document_settings(store::Transaction& tx,
                                                                       const Identifier& organization_id) {
  auto stored = TRY(load_setting<store::DocumentSettings>(tx, organization_id, kDocumentSettingsKey));
  // Callers get usable defaults either way; the absent version alone tells them nothing was ever
  // saved.
  if (!stored) return VersionedValue<store::DocumentSettings>{store::DocumentSettings{}, std::nullopt};
  return std::move(*stored);
}

Result<store::DocumentSettings> validate_document_settings(store::DocumentSettings settings) {
  // Trimming comes before the length checks, so surrounding blanks do not count: a note of 3,995
  // letters with ten spaces around it is checked as 3,995, not 4,005.
  settings.repair_order_terms = trim_optional(std::move(settings.repair_order_terms));
  settings.estimate_note = trim_optional(std::move(settings.estimate_note));
  // Collected rather than returned one by one, so two overlong texts are reported together.
  FieldErrors errors;
  check_length(errors, "repair_order_terms", settings.repair_order_terms, max_repair_order_terms_chars);
  check_length(errors, "estimate_note", settings.estimate_note, max_estimate_note_chars);
  TRY(into_validation_result(std::move(errors)));
  return settings;
}

Result<std::uint64_t> document_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                               const Identifier& operation_id,
                                               std::optional<std::uint64_t> expected_version,
                                               const store::DocumentSettings& settings) {
  // Two forms of the settings go in: the JSON as received, for the request, and the checked value
  // the callback builds from a copy. The callback holds `settings` by reference and so must run
  // before this call returns.
  return update_setting(tx, context, operation_id, kUpdateDocumentSettingsAction, expected_version, "settings",
                        Json(settings), kDocumentSettingsKey,
                        [&]() -> Result<Json> { return Json(TRY(validate_document_settings(settings))); });
}

Result<VersionedValue<store::DocumentSettings>> read_document_settings(store::Store& store,
                                                                       const Identifier& organization_id) {
  return store::read_transaction(store,
                                 [&](store::Transaction& tx) { return load_document_settings(tx, organization_id); });
}

namespace {

// The setting records no size of the logo; it entered the store as an import, so never larger.
Result<std::string> read_logo_file(const store::Store& store, std::string_view sha256) {
  return store::store_read_stored_file(store, sha256, store::max_import_bytes);
}

}  // namespace

Result<std::optional<LogoImage>> load_logo(const store::Store& store, const store::DocumentSettings& settings) {
  if (!settings.logo) return std::nullopt;
  std::string bytes = TRY(read_logo_file(store, settings.logo->sha256));
  return LogoImage{std::move(bytes), settings.logo->media_type};
}

Result<std::optional<LogoImage>> load_configured_logo(store::Store& store, const Identifier& organization_id) {
  const auto settings = TRY(read_document_settings(store, organization_id));
  // The read transaction has ended by now; the file is read outside it.
  return load_logo(store, settings.value);
}

Result<std::optional<std::string>> configured_logo_file(store::Store& store, const Identifier& organization_id,
                                                        std::string_view sha256) {
  const auto settings = TRY(read_document_settings(store, organization_id));
  const auto& logo = settings.value.logo;
  // Returning here keeps a hash that is not the configured one from reaching the file store. Once
  // it matches, a file that cannot be read is an error, not an empty result.
  if (!logo || logo->sha256 != sha256) return std::nullopt;
  return TRY(read_logo_file(store, sha256));
}

Result<void> check_logo_file(const store::Store& store, const store::DocumentSettings& settings) {
  // Reads the whole file and drops the bytes, since only success counts. Settings without a logo
  // pass, as load_logo answers them with none.
  TRY(load_logo(store, settings));
  return {};
}

Result<ChosenLogo> store_logo_image(const store::Store& store, const std::filesystem::path& chosen) {
  const store::StoredFile file = TRY(store::store_import_photo(store, chosen));
  // Read back by hash instead of from `chosen`, so the bytes returned are those the reference
  // names even if the chosen file changes meanwhile.
  std::string bytes = TRY(read_logo_file(store, file.sha256));
  return ChosenLogo{store::ImageRef{file.sha256, file.media_type}, std::move(bytes)};
}

}  // namespace korvanta::core
