#include "store/files/chosen_file.hpp"

#include "base/file_blocks.hpp"
#include "store/files/file_io.hpp"
#include "store/files/file_store.hpp"

namespace korvanta::store {

Result<std::string> read_chosen_file(const std::filesystem::path& path) {
  const auto opened = open_regular_file(path);
  if (!opened) return std::unexpected(io_error_context("read file", opened.error()));
  const UniqueFd fd(opened->fd);
  if (opened->size > max_import_bytes) return std::unexpected(CoreError::rule("file_too_large"));
  auto bytes = read_at_most(fd, max_import_bytes + 1);
  if (!bytes) return std::unexpected(io_error_context("read file", bytes.error()));
  return std::move(*bytes);
}

}  // namespace korvanta::store
