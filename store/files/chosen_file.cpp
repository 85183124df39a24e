#include "store/files/chosen_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "store/files/file_io.hpp"
#include "store/files/file_store.hpp"

namespace korvanta::store {

Result<std::string> read_chosen_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.is_open()) return std::unexpected(io_error_context("read file", errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(io_error_context("read file", errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(CoreError::storage("read file: not a regular file"));
  if (static_cast<std::uint64_t>(info.st_size) > max_import_bytes) {
    return std::unexpected(CoreError::rule("file_too_large"));
  }
  auto bytes = read_at_most(fd, max_import_bytes + 1);
  if (!bytes) return std::unexpected(io_error_context("read file", bytes.error()));
  return std::move(*bytes);
}

}  // namespace korvanta::store
