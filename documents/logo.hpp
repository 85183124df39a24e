// The letterhead logo as the document settings name it, read for one document.
#pragma once

#include <optional>

#include "base/error.hpp"
#include "core/document_settings.hpp"
#include "documents/letterhead.hpp"
#include "store/store.hpp"

namespace korvanta::documents {

// None when the settings name no logo, without touching the file store. Otherwise the file's
// hash-checked bytes: a configured logo that is missing or damaged fails the document
// ("attachment_file_missing", "attachment_corrupt"), it is never silently left out.
Result<std::optional<LogoImage>> load_logo_asset(const store::Store& store, const core::DocumentSettings& settings);

}  // namespace korvanta::documents
