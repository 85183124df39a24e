/*
 * Wraps closing, complete writes and folder syncs around plain system calls. close and write_all
 * answer the bare errno, so the caller chooses the step name that io_error_context puts before the
 * system's text.
 */
#include "store/files/file_io.hpp"

#include <unistd.h>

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
  // The member becomes -1 before the result is known, so the destructor never closes the same
  // number again, even after a failure.
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

Expected<void, int> write_all(const UniqueFd& fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    // A write may take only part: if 4 of 10 bytes are taken, the next round offers the remaining
    // 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<void> sync_folder(const std::filesystem::path& folder) {
  if (auto error = sync_to_disk(folder)) return std::unexpected(io_error_context("sync directory", error.value()));
  return {};
}

}  // namespace korvanta::store
