/*
 * Admits an image to the store only after its size, its type and a full trial decode have passed.
 * An import from a path reads the chosen file and then goes through the same checks as bytes
 * already in memory.
 */
#include "store/files/photo_files.hpp"

#include "store/files/chosen_file.hpp"
#include "store/images/decode.hpp"

namespace korvanta::store {

Result<StoredFile> store_photo_bytes(const std::filesystem::path& files_root, std::string_view bytes) {
  if (bytes.empty()) return std::unexpected(CoreError::rule("file_empty"));
  if (bytes.size() > max_import_bytes) return std::unexpected(CoreError::rule("file_too_large"));
  const auto type = images::sniff_image_type(bytes);
  if (!type) {
    // substr cuts its count to what is there, so a file shorter than 16 bytes is passed whole.
    return std::unexpected(CoreError::rule(images::looks_like_heic(bytes.substr(0, 16)) ? "heic_not_supported"
                                                                                         : "unsupported_file_type"));
  }
  // Proof that the image decodes; the pixels are dropped, so they need not be turned upright.
  TRY(images::decode_image(bytes, {.upright = false, .at_least = std::nullopt}));
  std::string name = TRY(store_content(files_root, bytes));
  // Size and type are taken from the same bytes that were hashed, so the record fits the stored
  // file.
  return StoredFile{std::move(name), bytes.size(), *type};
}

Result<StoredFile> import_photo_file(const std::filesystem::path& files_root, const std::filesystem::path& source) {
  const std::string bytes = TRY(read_chosen_file(source));
  return store_photo_bytes(files_root, bytes);
}

}  // namespace korvanta::store
