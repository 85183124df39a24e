#include "base/file_blocks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/os_error.hpp"

namespace korvanta {

namespace {

class NotRegularFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "korvanta.file"; }
  std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::error_code not_regular_file_error() {
  static const NotRegularFileCategory category;
  return {1, category};
}

std::expected<RegularFile, std::error_code> open_regular_file(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting; on a regular file it changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::unexpected(last_os_error());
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

std::optional<FileReadFailure> read_file_blocks(const std::filesystem::path& path,
                                                const std::function<void(std::string_view)>& block) {
  const auto opened = open_regular_file(path);
  if (!opened) return FileReadFailure{"open", opened.error()};
  const int fd = opened->fd;
  std::string buffer(file_block_bytes, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::error_code error = last_os_error();
      ::close(fd);
      return FileReadFailure{"read", error};
    }
    if (n == 0) break;
    block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return std::nullopt;
}

}  // namespace korvanta
