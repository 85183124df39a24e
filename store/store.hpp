// The open database. A Store is reached only through the application state's guard, which holds
// the store mutex: the connection is opened without SQLite's own mutex.
#pragma once

#include <filesystem>
#include <optional>

#include "base/error.hpp"
#include "store/sqlite.hpp"

namespace korvanta::store {

struct Store {
  Database connection;
  // The folder of the database file; the stored-file area lies beneath it.
  std::optional<std::filesystem::path> files_root;
};

inline constexpr int kStoreOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

// Refuses while a restore is unfinished, opens (creating) the file, checks, configures and
// migrates it. A file or folder that may be read but not written is ReadOnlyDatabase with the
// path, never CorruptDatabase; a failure of the check that is not SQLite's finding of damage (a
// full disk, an I/O error, memory) is Storage, and a later open may succeed. Tests open with SQLITE_OPEN_READONLY to stand for a file the
// process may not write (a process running as root may write any file).
Result<Store> open_store(const std::filesystem::path& database_path, int open_flags = kStoreOpenFlags);

// quick_check, busy timeout, foreign keys, WAL, synchronous FULL, migrations; in that order, the
// integrity check first, after the check that the file can be written. Takes the connection
// over; on failure it is closed. `database_path` names the file in the errors.
Result<Database> configure_connection(Database connection, const std::filesystem::path& database_path);

// Fails with a backup error while the restore journal beside the database exists.
Result<void> check_no_restore_journal(const std::filesystem::path& database_path);

}  // namespace korvanta::store
