// Photos and images entering the file store: the checks, in their order, then the store.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.hpp"
#include "store/files/file_store.hpp"

namespace korvanta::store {

// Checks, in this order: no bytes "file_empty"; more than max_import_bytes "file_too_large"; not
// JPEG, PNG or WebP by content "heic_not_supported" for a HEIF file, else "unsupported_file_type";
// not decodable within the image limits "image_unreadable". Then stores the bytes. Nothing is
// written for a refused file.
Result<StoredFile> store_photo_bytes(const std::filesystem::path& files_root, std::string_view bytes);

// A user-chosen image file (a photo, the logo): read_chosen_file, then store_photo_bytes.
Result<StoredFile> import_photo_file(const std::filesystem::path& files_root, const std::filesystem::path& source);

}  // namespace korvanta::store
