/*
 * Brings a database's schema up to the list of migrations the program carries and keeps a record
 * row for each one applied. A run first makes sure the record table exists, then reads its rows,
 * then checks every row against the list, and only then applies the migrations that have no row,
 * in the list's order. Because all checks come first, a database that is refused has had no
 * migration run on it. The schema version is read from the same table, so it can be asked only
 * once that table exists.
 */
#include "store/migrate.hpp"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "base/sha256.hpp"
#include "base/timestamp.hpp"

namespace korvanta::store {

namespace {

constexpr std::string_view kCreateRecord =
    "CREATE TABLE IF NOT EXISTS schema_migration ("
    " version INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " checksum TEXT NOT NULL,"
    " applied_at TEXT NOT NULL"
    ") STRICT";

struct AppliedRow {
  std::int64_t version;
  std::string checksum;
};

Result<std::vector<AppliedRow>> read_applied(Database& db) {
  auto stmt = TRY(db.prepare("SELECT version, checksum FROM schema_migration ORDER BY version"));
  std::vector<AppliedRow> rows;
  while (TRY(stmt.step())) {
    // A table made by anything but this runner may hold other storage classes; a value that is
    // not what the runner wrote cannot be verified.
    if (stmt.column_type(0) != SQLITE_INTEGER) {
      return std::unexpected(CoreError::storage("schema_migration.version is not an integer"));
    }
    if (stmt.column_type(1) != SQLITE_TEXT) {
      return std::unexpected(CoreError::storage("schema_migration.checksum is not a text"));
    }
    // The text is copied because SQLite keeps a column's memory valid only until the next step.
    rows.push_back({stmt.column_int64(0), std::string(stmt.column_text(1))});
  }
  return rows;
}

Result<void> verify(const AppliedRow& row, std::span<const Migration> migrations) {
  const auto latest = static_cast<std::int64_t>(migrations.size());
  if (row.version > latest) {
    return std::unexpected(CoreError::incompatible_database(
        fmt::format("schema version {} is newer than this application supports ({}); please update Korvanta",
                    row.version, latest)));
  }
  // No program ever wrote a version below 1: such a row means the record was altered, not that
  // the database is newer.
  if (row.version < 1) {
    return std::unexpected(CoreError::incompatible_database(
        fmt::format("migration {} (unknown) does not match the applied schema", row.version)));
  }
  // Version n sits at index n - 1, so row 3 reads migrations[2]. This holds only while the list
  // starts at version 1 and rises by one without gaps; the two range checks above keep the index
  // inside the list.
  const Migration& migration = migrations[static_cast<std::size_t>(row.version - 1)];
  if (migration_checksum(migration.sql) != row.checksum) {
    return std::unexpected(CoreError::incompatible_database(
        fmt::format("migration {} ({}) does not match the applied schema", row.version, migration.name)));
  }
  return {};
}

Result<void> record_applied(Database& db, const Migration& migration) {
  auto stmt =
      TRY(db.prepare("INSERT INTO schema_migration (version, name, checksum, applied_at) VALUES (?1, ?2, ?3, ?4)"));
  TRY(stmt.bind(1, migration.version));
  TRY(stmt.bind(2, migration.name));
  TRY(stmt.bind(3, migration_checksum(migration.sql)));
  TRY(stmt.bind(4, fmt_timestamp(now_millis())));
  if (TRY(stmt.step())) return std::unexpected(CoreError::storage("INSERT INTO schema_migration returned a row"));
  return {};
}

// One migration in its own write transaction, together with its record row.
Result<void> apply(Database& db, const Migration& migration) {
  TRY(db.exec("BEGIN IMMEDIATE"));
  // The steps run in a lambda so that a failing TRY leaves only the lambda and the rollback below
  // is still reached.
  auto applied = [&]() -> Result<void> {
    TRY(db.exec(migration.sql));
    TRY(record_applied(db, migration));
    return db.exec("COMMIT");
  }();
  // After a failed script, insert or COMMIT nothing of this migration may stay behind.
  if (sqlite3_get_autocommit(db.handle()) == 0) {
    ignore_failure(db.exec("ROLLBACK"), "a failing ROLLBACK leaves nothing more to do; the script's error is the answer");
  }
  return applied;
}

}  // namespace

// Carriage returns are dropped before hashing, so the same script with CRLF or LF line ends has
// one checksum.
std::string migration_checksum(std::string_view script) {
  std::string text;
  text.reserve(script.size());
  std::copy_if(script.begin(), script.end(), std::back_inserter(text), [](char c) { return c != '\r'; });
  return sha256_hex(text);
}

Result<void> run_migrations(Database& db) { return run_migrations(db, compiled_migrations()); }

Result<void> run_migrations(Database& db, std::span<const Migration> migrations) {
  TRY(db.exec(kCreateRecord));
  const auto applied = TRY(read_applied(db));
  for (const auto& row : applied) TRY(verify(row, migrations));
  for (const auto& migration : migrations) {
    // Looked up by version, not by count: with 1 and 3 recorded out of three, 2 is still applied.
    const bool recorded = std::any_of(applied.begin(), applied.end(),
                                      [&](const AppliedRow& row) { return row.version == migration.version; });
    if (!recorded) TRY(apply(db, migration));
  }
  return {};
}

Result<std::int64_t> current_schema_version(Database& db) {
  // MAX over an empty table is NULL, which COALESCE turns into 0.
  auto stmt = TRY(db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migration"));
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("schema version query returned no row"));
  return stmt.column_int64(0);
}

Result<std::int64_t> store_schema_version(Store& store) { return current_schema_version(store.connection); }

}  // namespace korvanta::store
