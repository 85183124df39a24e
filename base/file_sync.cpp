/*
 * Flushes files and folders with fsync and builds missing folder chains on top of that.
 * create_synced_folders walks up to the nearest existing folder, then makes the missing ones from
 * the outermost inwards, flushing each one's parent before the next is made.
 */
#include "base/file_sync.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

std::optional<FolderFailure> create_synced_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
    struct stat info {};
    if (::stat(p.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return FolderFailure{std::make_error_code(std::errc::not_a_directory)};
      break;
    }
    if (errno != ENOENT) return FolderFailure{last_os_error()};
    missing.push_back(p);
    // The root is its own parent, so the walk would not end without this.
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is accepted: the folder may have appeared since the stat, and "a/b/" lists the same
    // folder twice, as "a/b/" and "a/b".
    if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) return FolderFailure{last_os_error()};
    if (const std::error_code error = sync_parent_folder(*it)) return FolderFailure{error, true};
  }
  return std::nullopt;
}

}  // namespace korvanta
