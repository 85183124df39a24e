/*
 * Takes the new backup first and prunes second, so a failed folder creation, write or verification
 * returns before an older backup is deleted.
 */
#include "store/backup/update_backup.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_sync.hpp"
#include "store/backup/backup_dirs.hpp"
#include "store/backup/backup_files.hpp"
#include "store/backup/verified_backup.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

Result<fs::path> backup_and_prune(Store& store, const fs::path& folder) {
  // Flushed into their parents: the backup an update relies on must outlast a power cut during it.
  if (const auto failure = create_synced_folders(folder)) {
    return std::unexpected(backup_step_error("create backup directory", failure->error));
  }
  const WrittenBackup written = TRY(write_verified_backup(store, folder));

  const std::string made = written.directory.filename().native();
  std::vector<std::string> others = list_backup_dirs(folder);
  std::erase(others, made);
  std::ranges::sort(others, std::greater<>());
  std::error_code ec;
  // The new backup fills one of the 3 kept places, so deletion starts at index 2: of five others,
  // newest first, two stay and three go.
  for (std::size_t i = kept_update_backups - 1; i < others.size(); ++i) fs::remove_all(folder / others[i], ec);
  return written.directory;
}

}  // namespace korvanta::store
