// The backups in a folder: the finished ones, and the working folders of backups that ended before
// they were finished.
//
// A working folder ("korvanta-backup-<stamp>.partial") is locked by its writer for as long as it
// writes: an exclusive flock on the folder itself, taken right after the folder is made and held
// across the rename to the final name. The lock is on the folder rather than on a file in it
// because a finished backup holds nothing but its files, and a lock file would have to go before
// the rename, leaving the folder unlocked; and it is a flock rather than a POSIX record lock
// because a folder cannot be opened for writing, which a write lock needs. The kernel drops the
// lock with the writer's descriptor however the writer ends (killed, crashed, the power lost), so
// a working folder that nobody holds locked is one that no process is writing.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/expected.hpp"
#include "store/files/file_io.hpp"

namespace korvanta::store {

// The names in `folder` that begin with "korvanta-backup-" and do not end in ".partial", files and
// folders alike, in the listing's order; entries that cannot be read or whose names are not valid
// UTF-8 are skipped. A folder that cannot be listed gives none.
std::vector<std::string> list_backup_dirs(const std::filesystem::path& folder);

// Opens the folder (not through a link) and locks it without waiting: the descriptor holds the
// lock. EWOULDBLOCK while another process writes it.
Expected<UniqueFd, std::error_code> lock_working_folder(const std::filesystem::path& folder);

// Removes every working folder in `parent` but `own` that no process holds locked, with what is in
// it: what a backup that was killed or lost its power left. Only a folder named
// "korvanta-backup-<stamp>.partial" is looked at; a locked one, anything else under such a name and
// every failure are left as they are.
void remove_abandoned_working_folders(const std::filesystem::path& parent, const std::filesystem::path& own);

}  // namespace korvanta::store
