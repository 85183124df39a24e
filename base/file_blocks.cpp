#include "base/file_blocks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace korvanta {

std::optional<FileReadFailure> read_file_blocks(const std::filesystem::path& path,
                                                const std::function<void(std::string_view)>& block) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileReadFailure{"open", {errno, std::generic_category()}};
  std::string buffer(file_block_bytes, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return FileReadFailure{"read", {error, std::generic_category()}};
    }
    if (n == 0) break;
    block(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return std::nullopt;
}

}  // namespace korvanta
