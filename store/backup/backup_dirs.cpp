/*
 * Lists the backups in a folder and clears away working folders that no process holds any more. A
 * working folder counts as in use while someone holds its flock, so the cleanup takes the same
 * lock before it deletes. Errors while scanning or deleting are not reported: the listing returns
 * what it had gathered, and the cleanup leaves the rest.
 */
#include "store/backup/backup_dirs.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include "base/os_error.hpp"
#include "base/utf8.hpp"
#include "store/backup/manifest.hpp"
#include "store/backup/write_backup.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view working_suffix = ".partial";

bool is_working_folder_name(std::string_view name) {
  if (!name.starts_with(backup_name_prefix) || !name.ends_with(working_suffix)) return false;
  name.remove_prefix(backup_name_prefix.size());
  name.remove_suffix(working_suffix.size());
  return is_backup_stamp(name);
}

}  // namespace

std::vector<std::string> list_backup_dirs(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().native();
    if (check_utf8(name)) continue;
    if (name.starts_with(backup_name_prefix) && !name.ends_with(working_suffix)) names.push_back(std::move(name));
  }
  return names;
}

// The lock lasts as long as the returned descriptor stays open; a folder locked elsewhere fails at
// once instead of waiting.
Expected<UniqueFd, std::error_code> lock_working_folder(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.is_open()) return std::unexpected(last_os_error());
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::unexpected(last_os_error());
  return fd;
}

void remove_abandoned_working_folders(const fs::path& parent, const fs::path& own) {
  std::error_code ec;
  // Gathered first and removed afterwards, so that the directory does not change under the
  // iterator.
  std::vector<fs::path> abandoned;
  fs::directory_iterator it(parent, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.filename() == own.filename() || !is_working_folder_name(path.filename().native())) continue;
    std::error_code status_error;
    // is_directory follows links, hence the second test.
    if (it->is_directory(status_error) && !it->is_symlink(status_error)) abandoned.push_back(path);
  }
  for (const fs::path& path : abandoned) {
    // `locked` lives until the removal is done.
    const auto locked = lock_working_folder(path);
    if (!locked) continue;
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
}

}  // namespace korvanta::store
