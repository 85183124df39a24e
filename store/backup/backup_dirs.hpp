// The finished backups in a folder, and the backups taken before an update with their retention.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "store/backup/write_backup.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// The names in `folder` that begin with "korvanta-backup-" and do not end in ".partial", files and
// folders alike, in the listing's order; entries that cannot be read or whose names are not valid
// UTF-8 are skipped. A folder that cannot be listed gives none.
std::vector<std::string> list_backup_dirs(const std::filesystem::path& folder);

// write_backup into `parent`, then verify_backup on the new folder. A folder that fails its
// verification stays where it is, under its final name.
Result<WrittenBackup> write_verified_backup(Store& store, const std::filesystem::path& parent);

// How many finished backups the update folder keeps: the new one and the newest others.
inline constexpr std::size_t kept_update_backups = 3;

// Creates the folder with its parents, writes and verifies a backup in it, then deletes the
// oldest finished backups so that three remain: the new one always among them, even when a clock
// set back makes its name sort first. A failure to list or delete is ignored. Answers the new
// backup's folder.
Result<std::filesystem::path> backup_and_prune(Store& store, const std::filesystem::path& folder);

}  // namespace korvanta::store
