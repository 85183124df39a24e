#include "store/store.hpp"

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

Result<Database> configure_connection(Database connection) {
  {
    auto check = connection.prepare("PRAGMA quick_check");
    if (!check) return std::unexpected(CoreError::corrupt_database(connection.error_message()));
    auto row = check->step();
    if (!row) return std::unexpected(CoreError::corrupt_database(connection.error_message()));
    if (!*row) return std::unexpected(CoreError::corrupt_database("quick_check returned no rows"));
    std::string_view verdict = check->column_text(0);
    if (verdict != "ok") return std::unexpected(CoreError::corrupt_database(std::string(verdict)));
  }
  if (sqlite3_busy_timeout(connection.handle(), 5000) != SQLITE_OK) {
    return std::unexpected(CoreError::storage(connection.error_message()));
  }
  TRY(connection.exec("PRAGMA foreign_keys = 1"));
  {
    auto wal = TRY(connection.prepare("PRAGMA journal_mode = WAL"));
    if (!TRY(wal.step())) return std::unexpected(CoreError::storage("journal_mode returned no rows"));
  }
  TRY(connection.exec("PRAGMA synchronous = FULL"));
  TRY(run_migrations(connection));
  return connection;
}

Result<Store> open_store(const std::filesystem::path& database_path) {
  TRY(check_no_restore_journal(database_path));
  auto connection =
      TRY(Database::open(database_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX));
  connection = TRY(configure_connection(std::move(connection)));
  return Store{std::move(connection), parent_dir_or_current(database_path)};
}

}  // namespace korvanta::store
