/*
 * Reads a user-chosen file in one capped read, following links where read_stored_file refuses
 * them, and reports excess size as a rule failure, other errors as storage failures.
 */
#include "store/files/chosen_file.hpp"

#include "base/file_blocks.hpp"
#include "store/files/file_io.hpp"
#include "store/files/file_store.hpp"

namespace korvanta::store {

Result<std::string> read_chosen_file(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path, max_import_bytes, Links::follow);
  if (!bytes) {
    if (bytes.error() == std::errc::file_too_large) return std::unexpected(CoreError::rule("file_too_large"));
    return std::unexpected(io_error_context("read file", bytes.error()));
  }
  return std::move(*bytes);
}

}  // namespace korvanta::store
