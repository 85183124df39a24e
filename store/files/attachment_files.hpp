// The store's doors to its files: what the commands call, never the file store beneath directly.
//
// Each checks that the open store has a files root ("attachments_unavailable" when not, nothing
// read or written); one that names a record looks the record up first, so a missing record is
// NotFound even on a store without a files root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/files/file_store.hpp"
#include "store/files/files_root.hpp"
#include "store/records/attachment.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// The thumbnail sides the photo views may ask for; a request outside is brought to the nearer end.
inline constexpr std::uint32_t min_photo_thumbnail = 64;
inline constexpr std::uint32_t max_photo_thumbnail = 2048;

// A user-chosen image file into the store (import_photo_file), after the files-root check.
Result<StoredFile> store_import_photo(const Store& store, const std::filesystem::path& source);

struct AttachmentWithFile {
  Attachment attachment;
  std::string bytes;  // hash-checked
};

// The attachment of the organization with its file's bytes; none when no attachment has the id.
// Archived photos are served like the others.
Result<std::optional<AttachmentWithFile>> store_find_attachment_with_file(Store& store,
                                                                          const Identifier& organization_id,
                                                                          const Identifier& attachment_id);

// The bytes of the photo's file; NotFound "attachment" when there is no such photo.
Result<std::string> store_read_attachment_file(Store& store, const Identifier& organization_id,
                                               const Identifier& attachment_id);

// The JPEG thumbnail of the photo, its side clamped to 64 ..= 2048.
Result<std::string> store_photo_thumbnail(Store& store, const Identifier& organization_id,
                                          const Identifier& attachment_id, std::uint32_t size);

}  // namespace korvanta::store
