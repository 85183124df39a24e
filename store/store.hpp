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

// Refuses while a restore is unfinished, opens (creating) the file, checks, configures and
// migrates it.
Result<Store> open_store(const std::filesystem::path& database_path);

// quick_check, busy timeout, foreign keys, WAL, synchronous FULL, migrations; in that order, the
// integrity check first. Takes the connection over; on failure it is closed.
Result<Database> configure_connection(Database connection);

// Fails with a backup error while the restore journal beside the database exists.
Result<void> check_no_restore_journal(const std::filesystem::path& database_path);

}  // namespace korvanta::store
