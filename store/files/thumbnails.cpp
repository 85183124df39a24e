#include "store/files/thumbnails.hpp"

#include <fmt/format.h>

#include "base/file_blocks.hpp"
#include "store/files/file_store.hpp"
#include "store/images/thumbnail.hpp"

namespace korvanta::store {

namespace {

// A cache file is what this program wrote, a JPEG far below the import limit; anything else in its
// place (too long, a FIFO, a link) is not read but rendered again and written over.
std::optional<std::string> read_cached(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path, max_import_bytes, Links::refuse);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

Result<std::string> render_thumbnail(const std::filesystem::path& files_root, std::string_view sha256,
                                     std::uint64_t image_bytes, std::uint32_t size) {
  if (!is_stored_file_name(sha256)) return std::unexpected(CoreError::rule("attachment_corrupt"));
  const auto cache = files_root / "thumbnails" / fmt::format("{}-{}.jpg", sha256, size);
  if (auto cached = read_cached(cache)) return std::move(*cached);
  const std::string image = TRY(read_stored_file(files_root, sha256, image_bytes));
  std::string jpeg = TRY(images::make_thumbnail(image, size));
  ignore_failure(write_stored_file(cache, jpeg), "a thumbnail the cache cannot keep is rendered again when next asked");
  return jpeg;
}

}  // namespace korvanta::store
