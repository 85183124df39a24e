/*
 * Reads the configured logo's stored file by its hash and pairs the bytes with the media type from
 * the settings.
 */
#include "documents/logo.hpp"

#include "store/files/document_files.hpp"

namespace korvanta::documents {

Result<std::optional<LogoImage>> load_logo_asset(const store::Store& store, const core::DocumentSettings& settings) {
  if (!settings.logo) return std::nullopt;
  std::string bytes = TRY(store::store_read_stored_file(store, settings.logo->sha256));
  return LogoImage{std::move(bytes), settings.logo->media_type};
}

}  // namespace korvanta::documents
