// Writing a backup folder from the open store. The folder is made under its name with ".partial"
// appended and renamed to its final name as the very last step, so a folder without that suffix
// is always complete; every failure after the working folder exists removes it again.
//
// Steps, in order:
//   1. the name: "korvanta-backup-" and the UTC clock face of `created_at` ("%Y%m%d-%H%M%S-%3f");
//      neither the final nor the working folder may exist yet;
//   2. the working folder, with any missing parents;
//   3. the database copied by SQLite (VACUUM INTO) from the store's own connection, then switched
//      to journal mode DELETE so it stands alone;
//   4. the copy checked and counted (check_backup_database) and hashed;
//   5. every stored file the copy refers to read through the file store's checked read and
//      written flat under attachments/: one missing or damaged file fails the whole backup;
//   6. the live workspace read while the store is still held, the manifest written and flushed,
//      the database copy flushed;
//   7. the working folder and its attachments/ flushed, the rename to the final name, then the
//      parent folder flushed.
// While it is written the working folder is locked; a backup into a folder first removes the
// working folders there that no process holds (backup_dirs.hpp): what backups that never finished
// left behind.
// The caller holds the store for the whole call, so nothing writes to the database meanwhile.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/timestamp.hpp"
#include "store/backup/manifest.hpp"
#include "store/store.hpp"

namespace korvanta::store {

struct WrittenBackup {
  std::filesystem::path directory;
  BackupManifest manifest;
};

// "20260131-081500-042" for 2026-01-31T08:15:00.042Z: the UTC clock face, whatever the time zone,
// of fixed width, so that stamped names sort in the order they were made.
std::string backup_stamp(Timestamp at);

// 19 characters of that form: digits, with hyphens at the 9th and 16th place.
bool is_backup_stamp(std::string_view text);

// "korvanta-backup-" and the stamp.
std::string backup_folder_name(Timestamp created_at);

Result<WrittenBackup> write_backup(Store& store, const std::filesystem::path& parent,
                                   Timestamp created_at = now_millis());

}  // namespace korvanta::store
