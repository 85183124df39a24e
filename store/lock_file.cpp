#include "store/lock_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/os_error.hpp"

namespace korvanta::store {

LockFile::LockFile(LockFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path lock_path_for(const std::filesystem::path& database_path) {
  auto path = database_path;
  path.replace_extension("lock");
  return path;
}

Expected<LockFile, LockError> lock_database_file(const std::filesystem::path& lock_path) {
  int fd = ::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(LockError{LockFailure::Failed, os_error_text(errno)});
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    if (error == EINTR) continue;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::unexpected(LockError{LockFailure::InUse, os_error_text(error)});
    return std::unexpected(LockError{LockFailure::Failed, os_error_text(error)});
  }
  return LockFile(fd);
}

}  // namespace korvanta::store
