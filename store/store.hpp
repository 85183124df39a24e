// The open database. A Store is reached only through the application state's guard, which holds
// the store mutex: the connection is opened without SQLite's own mutex.
//
// A Store is in one of two states:
//
//   state    entered by                                        a use of the connection
//   usable   open_store                                        runs
//   failed   a COMMIT that failed with an I/O error or a full  answers the COMMIT's error (exec,
//            disk (store/transaction.hpp)                      prepare, and so every transaction)
//
// Such a COMMIT has an unknown outcome: the transaction's frames may already be in the write-ahead
// log, where SQLite finds them and replays them when the database is next opened, although this
// connection rolled back and no longer shows them. Going on with the connection would show data
// the disk may contradict, and its next commit would write over those frames.
//
// Invariants:
//   1. failed is final for the Store: only dropping it (closing the connection) leaves it, and the
//      next open reads what the disk holds.
//   2. Nothing written for an operation whose COMMIT has an unknown outcome is taken back: a file
//      kept for its row stays, since the row may be stored after all (a stored file without a row
//      is only space; a row without its file breaks every later reader).
//   3. The owner of the Store (desktop/app_state.hpp) opens the database again before the next
//      command uses a failed Store; the retry of the operation under its id then answers what the
//      disk holds: the stored result when the commit survived, a first run when it did not.
#pragma once

#include <filesystem>
#include <optional>

#include "base/error.hpp"
#include "store/sqlite.hpp"

namespace korvanta::store {

struct Store {
  Database connection;  // in the failed state once connection.in_failed_state()
  // The folder of the database file; the stored-file area lies beneath it.
  std::optional<std::filesystem::path> files_root;
};

inline constexpr int kStoreOpenFlags = kOpenReadWrite | kOpenCreate | kOpenNoMutex;

// Refuses while a restore is unfinished, opens (creating) the file, checks, configures and
// migrates it. A file or folder that may be read but not written is ReadOnlyDatabase with the
// path, never CorruptDatabase; a failure of the check that is not SQLite's finding of damage (a
// full disk, an I/O error, memory) is Storage, and a later open may succeed. Tests open with kOpenReadOnly to stand for a file the
// process may not write (a process running as root may write any file).
Result<Store> open_store(const std::filesystem::path& database_path, int open_flags = kStoreOpenFlags);

// quick_check, busy timeout, foreign keys, WAL, synchronous FULL, migrations; in that order, the
// integrity check first, after the check that the file can be written. Takes the connection
// over; on failure it is closed. `database_path` names the file in the errors.
Result<Database> configure_connection(Database connection, const std::filesystem::path& database_path);

// Fails with a backup error while the restore journal beside the database exists.
Result<void> check_no_restore_journal(const std::filesystem::path& database_path);

}  // namespace korvanta::store
