// The thumbnail cache beside the file store: thumbnails/<sha256>-<size>.jpg.
//
// A stored file never changes, so a cache file stays valid for as long as it exists: there is no
// index, no expiry and no size bound, and a cache file is answered as it is, unchecked. The cache
// is only an optimisation: a cache file that cannot be read (or is no regular file, or is longer
// than any thumbnail) is rendered again, and one that cannot be written still answers the
// thumbnail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace korvanta::store {

// The JPEG thumbnail of the stored image `sha256` fitting a square of `size` (images::make_thumbnail),
// from the cache when present. The name is checked before any path is formed ("attachment_corrupt");
// the stored file is read with read_stored_file, at most `image_bytes` (its record's size), whose
// failures are the answer. Callers clamp the size.
Result<std::string> render_thumbnail(const std::filesystem::path& files_root, std::string_view sha256,
                                     std::uint64_t image_bytes, std::uint32_t size);

}  // namespace korvanta::store
