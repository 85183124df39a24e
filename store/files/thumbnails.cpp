#include "store/files/thumbnails.hpp"

#include <fcntl.h>

#include <limits>

#include <fmt/format.h>

#include "store/files/file_io.hpp"
#include "store/files/file_store.hpp"
#include "store/images/thumbnail.hpp"

namespace korvanta::store {

namespace {

std::optional<std::string> read_cached(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) return std::nullopt;
  auto bytes = read_at_most(fd, std::numeric_limits<std::size_t>::max());
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

Result<std::string> render_thumbnail(const std::filesystem::path& files_root, std::string_view sha256,
                                     std::uint32_t size) {
  if (!is_stored_file_name(sha256)) return std::unexpected(CoreError::rule("attachment_corrupt"));
  const auto cache = files_root / "thumbnails" / fmt::format("{}-{}.jpg", sha256, size);
  if (auto cached = read_cached(cache)) return std::move(*cached);
  const std::string image = TRY(read_stored_file(files_root, sha256));
  std::string jpeg = TRY(images::make_thumbnail(image, size));
  (void)write_stored_file(cache, jpeg);
  return jpeg;
}

}  // namespace korvanta::store
