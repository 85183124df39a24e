// The rules of the workshop's document settings (setting "documents.settings",
// store/records/document_settings.hpp): their check, their read and update, and the letterhead
// logo they name by the file store's hash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/services/versioned_value.hpp"
#include "store/images/media_type.hpp"
#include "store/records/document_settings.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::string_view kDocumentSettingsKey = "documents.settings";
inline constexpr std::string_view kUpdateDocumentSettingsAction = "document_settings.update";

inline constexpr std::size_t max_repair_order_terms_chars = 8000;
inline constexpr std::size_t max_estimate_note_chars = 4000;

// {"settings": {"logo", "repair_order_terms", "estimate_note"}, "version": n or null}.
using DocumentSettingsAnswer = SettingAnswer<"settings", store::DocumentSettings>;
std::string document_settings_answer_text(const VersionedValue<store::DocumentSettings>& settings);

// The organization's settings; none stored: all absent and no version. A stored value that does
// not read is a Serialization error for every document.
Result<VersionedValue<store::DocumentSettings>> load_document_settings(store::Transaction& tx,
                                                                       const Identifier& organization_id);

// load_document_settings in a read transaction of its own, for a document that reads them beside
// other things.
Result<VersionedValue<store::DocumentSettings>> read_document_settings(store::Store& store,
                                                                       const Identifier& organization_id);

// Both texts trimmed (empty ones absent) and both limits checked, terms before note.
Result<store::DocumentSettings> validate_document_settings(store::DocumentSettings settings);

// The letterhead logo as the settings name it, read for one document.
struct LogoImage {
  std::string bytes;
  store::images::MediaType media_type = store::images::MediaType::png;
  friend bool operator==(const LogoImage&, const LogoImage&) = default;
};

// None when the settings name no logo, without touching the file store. Otherwise the file's
// hash-checked bytes: a configured logo that is missing or damaged fails the document
// ("attachment_file_missing", "attachment_corrupt"), it is never silently left out.
Result<std::optional<LogoImage>> load_logo(const store::Store& store, const store::DocumentSettings& settings);

// The logo of the organization's settings: read_document_settings, then load_logo.
Result<std::optional<LogoImage>> load_configured_logo(store::Store& store, const Identifier& organization_id);

// The bytes of the configured logo when `sha256` names it, compared byte for byte; none for any
// other text. The file store forms no path from a name that is not 64 lowercase hex digits: a
// stored setting may come from a backup, and a hash like "../x" must not probe the disk.
Result<std::optional<std::string>> configured_logo_file(store::Store& store, const Identifier& organization_id,
                                                        std::string_view sha256);

// The logo of settings about to be saved, proved readable before the transaction: a setting naming
// a file that is not there would fail every document from then on.
Result<void> check_logo_file(const store::Store& store, const store::DocumentSettings& settings);

// A chosen image stored with a photo's checks, as the reference the settings name a logo by, with
// the bytes now stored under it; the settings stay as they are until the page saves them with it.
struct ChosenLogo {
  store::ImageRef ref;
  std::string bytes;
};
Result<ChosenLogo> store_logo_image(const store::Store& store, const std::filesystem::path& chosen);

// The request holds the settings as received, before trimming. Answers the new version; a replay
// answers the first one. The logo's file is checked before the transaction (check_logo_file).
Result<std::uint64_t> document_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                               const Identifier& operation_id,
                                               std::optional<std::uint64_t> expected_version,
                                               const store::DocumentSettings& settings);

}  // namespace korvanta::core
