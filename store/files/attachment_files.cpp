/*
 * Joins attachment records in the database to the content-named files on disk. A read goes from
 * the id to the record and then to the files root; the record's hash names the file to open and
 * its size limits how much may be read. The import works without a record: it puts the file in
 * place and hands back its StoredFile.
 */
#include "store/files/attachment_files.hpp"

#include <algorithm>

#include "store/files/photo_files.hpp"
#include "store/files/thumbnails.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

namespace {

CoreError attachment_not_found(const Identifier& attachment_id) {
  return CoreError::not_found("attachment", uuid_string(attachment_id));
}

}  // namespace

Result<StoredFile> store_import_photo(const Store& store, const std::filesystem::path& source) {
  const auto root = TRY(files_root_of(store));
  return import_photo_file(root, source);
}

Result<std::optional<AttachmentWithFile>> store_find_attachment_with_file(Store& store,
                                                                          const Identifier& organization_id,
                                                                          const Identifier& attachment_id) {
  auto found = TRY(find_record<Attachment>(store.connection, organization_id, attachment_id));
  if (!found) return std::nullopt;
  const auto root = TRY(files_root_of(store));
  // The recorded size is the read limit: a file that has grown past it is refused as
  // attachment_corrupt before it is hashed, and a shorter one fails the hash comparison.
  std::string bytes = TRY(read_stored_file(root, found->file.sha256, found->file.size_bytes));
  return AttachmentWithFile{std::move(*found), std::move(bytes)};
}

Result<std::string> store_read_attachment_file(Store& store, const Identifier& organization_id,
                                               const Identifier& attachment_id) {
  auto found = TRY(store_find_attachment_with_file(store, organization_id, attachment_id));
  if (!found) return std::unexpected(attachment_not_found(attachment_id));
  return std::move(found->bytes);
}

Result<std::string> store_photo_thumbnail(Store& store, const Identifier& organization_id,
                                          const Identifier& attachment_id, std::uint32_t size) {
  const auto photo = TRY(find_record<Attachment>(store.connection, organization_id, attachment_id));
  if (!photo) return std::unexpected(attachment_not_found(attachment_id));
  const auto root = TRY(files_root_of(store));
  // A request for 10 is rendered at 64 and one for 5000 at 2048.
  return render_thumbnail(root, photo->file.sha256, photo->file.size_bytes,
                          std::clamp(size, min_photo_thumbnail, max_photo_thumbnail));
}

}  // namespace korvanta::store
