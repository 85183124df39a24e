#include "store/files/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file_sync.hpp"

namespace korvanta::store {

CoreError io_error_context(std::string_view step, int errno_value) {
  return io_error_context(step, std::error_code(errno_value, std::generic_category()));
}

CoreError io_error_context(std::string_view step, std::error_code error) {
  return CoreError::storage(std::string(step) + ": " + error.message());
}

UniqueFd::~UniqueFd() { close(); }

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

std::expected<std::string, int> read_at_most(const UniqueFd& fd, std::size_t limit) {
  // The size is only a hint for the first allocation: the file may change while it is read.
  struct stat info {};
  std::size_t capacity = 64 * 1024;
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) capacity = static_cast<std::size_t>(info.st_size) + 1;
  std::string bytes(std::min(capacity, limit), '\0');
  std::size_t used = 0;
  while (used < limit) {
    if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, limit));
    const ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

std::expected<void, int> write_all(const UniqueFd& fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<void> sync_folder(const std::filesystem::path& folder) {
  if (auto error = sync_to_disk(folder)) return std::unexpected(io_error_context("sync directory", error.value()));
  return {};
}

}  // namespace korvanta::store
