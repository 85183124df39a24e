#include "base/file_blocks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "base/os_error.hpp"

namespace korvanta {

namespace {

class NotRegularFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "korvanta.file"; }
  std::string message(int) const override { return "not a regular file"; }
};

// Closes the descriptor when the reading ends, whichever way.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A regular file open for reading, and its size when it was opened.
struct RegularFile {
  int fd = -1;
  std::uint64_t size = 0;
};

// Opens without waiting for a writer, then keeps the descriptor only for a regular file; anything
// else is closed again.
Expected<RegularFile, std::error_code> open_regular_file(const std::filesystem::path& path, Links links) {
  // O_NONBLOCK keeps the open of a FIFO from waiting; on a regular file it changes nothing.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    // With O_NOFOLLOW a link in the last place fails the open with ELOOP: it is no regular file.
    if (errno == ELOOP && links == Links::refuse) return std::unexpected(not_regular_file_error());
    return std::unexpected(last_os_error());
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const std::error_code error = last_os_error();
    ::close(fd);
    return std::unexpected(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::unexpected(not_regular_file_error());
  }
  return RegularFile{fd, static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace

std::error_code not_regular_file_error() {
  static const NotRegularFileCategory category;
  return {1, category};
}

Expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                         std::uint64_t max_bytes, Links links) {
  const auto opened = open_regular_file(path, links);
  if (!opened) return std::unexpected(opened.error());
  const OpenFile fd(opened->fd);
  const std::error_code too_large = std::make_error_code(std::errc::file_too_large);
  if (opened->size > max_bytes) return std::unexpected(too_large);
  // The size read at the open is the first allocation; one byte more than allowed tells a file
  // that grew since.
  const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes, SIZE_MAX - 1)) + 1;
  std::string bytes(std::min<std::size_t>(static_cast<std::size_t>(opened->size) + 1, limit), '\0');
  std::size_t used = 0;
  while (used < limit) {
    if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, limit));
    const ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > max_bytes) return std::unexpected(too_large);
  bytes.resize(used);
  return bytes;
}

std::optional<FileReadFailure> read_file_blocks(const std::filesystem::path& path,
                                                const std::function<void(std::string_view)>& block) {
  const auto opened = open_regular_file(path, Links::follow);
  if (!opened) return FileReadFailure{"open", opened.error()};
  const OpenFile fd(opened->fd);
  std::string buffer(file_block_bytes, '\0');
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileReadFailure{"read", last_os_error()};
    if (n == 0) break;
    block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  return std::nullopt;
}

}  // namespace korvanta
