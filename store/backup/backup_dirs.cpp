#include "store/backup/backup_dirs.hpp"

#include <algorithm>
#include <system_error>

#include "base/utf8.hpp"
#include "store/backup/manifest.hpp"
#include "store/backup/verify_backup.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

std::vector<std::string> list_backup_dirs(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().native();
    if (check_utf8(name)) continue;
    if (name.starts_with(backup_name_prefix) && !name.ends_with(".partial")) names.push_back(std::move(name));
  }
  return names;
}

Result<WrittenBackup> write_verified_backup(Store& store, const fs::path& parent) {
  WrittenBackup written = TRY(write_backup(store, parent));
  TRY(verify_backup(written.directory));
  return written;
}

Result<fs::path> backup_and_prune(Store& store, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(CoreError::backup(ec.message()));
  const WrittenBackup written = TRY(write_verified_backup(store, folder));

  const std::string made = written.directory.filename().native();
  std::vector<std::string> others = list_backup_dirs(folder);
  std::erase(others, made);
  std::ranges::sort(others, std::greater<>());
  for (std::size_t i = kept_update_backups - 1; i < others.size(); ++i) fs::remove_all(folder / others[i], ec);
  return written.directory;
}

}  // namespace korvanta::store
