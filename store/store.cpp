#include "store/store.hpp"

#include <sqlite3.h>

#include <unistd.h>

#include <system_error>

#include "store/files/file_store.hpp"
#include "store/migrate.hpp"

namespace korvanta::store {

Result<void> check_no_restore_journal(const std::filesystem::path& database_path) {
  std::error_code ec;
  auto journal = database_path;
  journal += ".restore-journal";
  // An existence that cannot be determined does not block the open.
  if (std::filesystem::exists(journal, ec) && !ec) {
    return std::unexpected(CoreError::backup("a restore was interrupted; run recovery before opening the database"));
  }
  return {};
}

namespace {

// SQLite's codes for a file it may read but not write, or a journal it may not create beside it.
// A file that could not be opened counts only when its folder may not be written; otherwise (no
// descriptors left, an injected fault) it is a storage failure that may pass.
bool cannot_write(const Database& connection, const std::filesystem::path& database_path) {
  const int primary = sqlite3_extended_errcode(connection.handle()) & 0xFF;
  if (primary == SQLITE_READONLY || primary == SQLITE_PERM) return true;
  return primary == SQLITE_CANTOPEN && ::access(parent_dir_or_current(database_path).c_str(), W_OK) != 0;
}

}  // namespace

Result<Database> configure_connection(Database connection, const std::filesystem::path& database_path) {
  const std::string path = database_path.string();
  if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
    return std::unexpected(CoreError::read_only_database(path, "the file is read-only"));
  }
  // The check reads the journal, which it must be able to create beside the file: a failure to
  // create or write it is a folder that cannot be written, not a damaged database.
  auto failed = [&](CoreError otherwise) {
    if (cannot_write(connection, database_path)) return CoreError::read_only_database(path, connection.error_message());
    return otherwise;
  };
  {
    // Only a check that ran and found damage, or SQLite's own corruption answers, call the file
    // damaged: a full disk or an I/O error while checking is a storage failure that may pass.
    auto check = connection.prepare("PRAGMA quick_check");
    if (!check) return std::unexpected(failed(failed_check_error(connection)));
    auto row = check->step();
    if (!row) return std::unexpected(failed(failed_check_error(connection)));
    if (!*row) return std::unexpected(CoreError::corrupt_database("quick_check returned no rows"));
    std::string_view verdict = check->column_text(0);
    if (verdict != "ok") return std::unexpected(CoreError::corrupt_database(std::string(verdict)));
  }
  if (sqlite3_busy_timeout(connection.handle(), 5000) != SQLITE_OK) {
    return std::unexpected(CoreError::storage(connection.error_message()));
  }
  TRY(connection.exec("PRAGMA foreign_keys = 1"));
  {
    auto wal = connection.prepare("PRAGMA journal_mode = WAL");
    if (!wal) return std::unexpected(failed(std::move(wal).error()));
    auto row = wal->step();
    if (!row) return std::unexpected(failed(std::move(row).error()));
    if (!*row) return std::unexpected(CoreError::storage("journal_mode returned no rows"));
  }
  TRY(connection.exec("PRAGMA synchronous = FULL"));
  if (auto migrated = run_migrations(connection); !migrated) return std::unexpected(failed(std::move(migrated).error()));
  return connection;
}

Result<Store> open_store(const std::filesystem::path& database_path, int open_flags) {
  TRY(check_no_restore_journal(database_path));
  auto connection = TRY(Database::open(database_path, open_flags));
  connection = TRY(configure_connection(std::move(connection), database_path));
  return Store{std::move(connection), parent_dir_or_current(database_path)};
}

}  // namespace korvanta::store
