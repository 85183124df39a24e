#include "base/file_sync.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"

namespace korvanta {

std::error_code sync_to_disk(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_os_error();
  std::error_code result;
  // A file system that cannot sync this kind of file (EINVAL) has nothing more to make durable.
  if (::fsync(fd) != 0 && errno != EINVAL) result = last_os_error();
  ::close(fd);
  return result;
}

std::error_code sync_parent_folder(const std::filesystem::path& path) {
  const auto parent = path.parent_path();
  return sync_to_disk(parent.empty() ? std::filesystem::path(".") : parent);
}

}  // namespace korvanta
