#include "store/lock_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/file_blocks.hpp"
#include "base/os_error.hpp"

namespace korvanta::store {

namespace {

LockError failed(std::string text) { return LockError{LockFailure::Failed, std::move(text)}; }

// Opens `path` with `flags` and locks it exclusively without waiting; the descriptor, or the error.
// `file_type` is the one type of file that may stand there (S_IFREG, S_IFDIR).
Expected<int, LockError> open_locked(const char* path, int flags, mode_t file_type) {
  const int fd = ::open(path, flags, 0644);
  if (fd < 0) {
    // A link refused by O_NOFOLLOW, or a FIFO without a reader refused by O_NONBLOCK.
    if (errno == ELOOP || errno == ENXIO) return std::unexpected(failed(not_regular_file_error().message()));
    return std::unexpected(failed(os_error_text(errno)));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(failed(os_error_text(error)));
  }
  if ((info.st_mode & S_IFMT) != file_type) {
    ::close(fd);
    return std::unexpected(failed(not_regular_file_error().message()));
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::unexpected(LockError{LockFailure::InUse, os_error_text(error)});
    return std::unexpected(failed(os_error_text(error)));
  }
  return fd;
}

}  // namespace

LockFile::LockFile(LockFile&& other) noexcept
    : file_fd_(std::exchange(other.file_fd_, -1)), folder_fd_(std::exchange(other.folder_fd_, -1)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    release();
    file_fd_ = std::exchange(other.file_fd_, -1);
    folder_fd_ = std::exchange(other.folder_fd_, -1);
  }
  return *this;
}

LockFile::~LockFile() { release(); }

void LockFile::release() noexcept {
  if (file_fd_ >= 0) ::close(std::exchange(file_fd_, -1));
  if (folder_fd_ >= 0) ::close(std::exchange(folder_fd_, -1));
}

std::filesystem::path lock_path_for(const std::filesystem::path& database_path) {
  auto path = database_path;
  path.replace_extension("lock");
  return path;
}

Expected<LockFile, LockError> lock_database_file(const std::filesystem::path& lock_path) {
  // Neither a FIFO nor a link put in its place may make the open wait or lead elsewhere.
  auto file = open_locked(lock_path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, S_IFREG);
  if (!file) return std::unexpected(std::move(file).error());
  std::filesystem::path folder = lock_path.parent_path();
  if (folder.empty()) folder = ".";
  auto held_folder = open_locked(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, S_IFDIR);
  if (!held_folder) {
    ::close(*file);
    return std::unexpected(std::move(held_folder).error());
  }
  return LockFile(*file, *held_folder);
}

}  // namespace korvanta::store
