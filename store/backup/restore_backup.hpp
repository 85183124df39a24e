// Restoring a backup over the working database D, so that a crash at any moment leaves either the
// old or the new database usable. Until the restore journal stands under its final name, D is
// untouched; from then on the journal tells recover_interrupted_restore which way to finish, and
// the store refuses to open D until that has run.
//
// Files beside D are named by appending to D's whole path:
//   D.restore-tmp                      the staging copy of the backup's database
//   D.restore-journal                  {"previous": path or null, "started_at": timestamp}
//   D.pre-restore-<UTC stamp>          the former database, kept afterwards
//   D-wal, D-shm                       SQLite's side files; they always travel with their database
//
// Steps, in order, each stopping at its first failure and undoing nothing:
//   1. the backup verified; 2. no journal of an earlier restore;
//   3. stale staging files removed; 4. the backup's database copied to the staging copy;
//   5. the copy opened as the store opens its own (checked, migrated); 6. it must hold a workspace;
//   7. checkpointed and switched to journal mode DELETE, closed and flushed;
//   8. stored files the store lacks or holds damaged written from the backup;
//   9. D checkpointed, so no write-ahead log of it is left to move;
//  10. the journal written under ".partial", flushed, renamed, the folder flushed;
//  11. D and its side files moved to the previous name; 12. the staging copy renamed to D;
//  13. the journal removed. The folder is flushed after each rename.
// A step from 10 on that fails is settled at once as the journal decides: rolled back and failed
// while D still stands in its place, completed and answered as done once D was moved aside (or
// there was none). Only when that settling fails too does the journal stay for recovery.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/timestamp.hpp"
#include "store/backup/manifest.hpp"

namespace korvanta::store {

inline constexpr std::string_view staging_suffix = ".restore-tmp";
inline constexpr std::string_view journal_suffix = ".restore-journal";
inline constexpr std::string_view pre_restore_suffix = ".pre-restore-";
inline constexpr std::string_view side_file_suffixes[] = {"-wal", "-shm"};

// The path's whole text followed by `suffix`: "korvanta.db" becomes "korvanta.db.restore-tmp".
std::filesystem::path path_with_suffix(const std::filesystem::path& path, std::string_view suffix);

// D.pre-restore-<stamp of `at`, "%Y%m%d-%H%M%S-%3f" in UTC>.
std::filesystem::path pre_restore_path(const std::filesystem::path& database, Timestamp at = now_millis());

struct RestoreJournal {
  std::optional<std::filesystem::path> previous;
  Timestamp started_at;
};

// {"previous":…,"started_at":…}, compact. A path that is not valid UTF-8 is a serialization error.
Result<std::string> write_restore_journal(const RestoreJournal& journal);
// Unknown keys ignored, "previous" null or absent for none, "started_at" required, no key twice.
// A refusal is the backup error "invalid restore journal: " and the reader's message.
Result<RestoreJournal> parse_restore_journal(std::string_view text);

struct RestoredBackup {
  BackupManifest manifest;
  // None when there was no database to move aside.
  std::optional<std::filesystem::path> previous_database;
  // Set when the journal had committed to the backup's database but a later step failed and could
  // not be completed: the backup error saying so. The journal stays, and the database is refused
  // until recovery puts the backup's database in place.
  std::optional<CoreError> unfinished;
};

// Where a restore can be made to stop as if the process had ended there, for the crash tests.
enum class RestoreStop : std::uint8_t {
  never,
  before_journal,      // staging copy and stored files done, no journal yet
  inside_journal,      // the journal's ".partial" written, not yet renamed
  after_journal,       // the journal in place, D untouched
  after_move_aside,    // D moved to the previous name, its side files not yet
  before_move_in,      // D and its side files moved aside, the staging copy not yet in place
  before_journal_end,  // the restored database in place, the journal still there
};

// Every connection to `database` must be closed. The backup folder is never changed.
Result<RestoredBackup> restore_backup(const std::filesystem::path& folder, const std::filesystem::path& database,
                                      RestoreStop stop = RestoreStop::never);

}  // namespace korvanta::store
