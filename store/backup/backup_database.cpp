#include "store/backup/backup_database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include <fmt/format.h>

#include "base/file_blocks.hpp"
#include "base/sha256.hpp"
#include "store/files/file_store.hpp"
#include "store/migrate.hpp"
#include "store/sqlite.hpp"

namespace korvanta::store {

namespace {

// A URI path may not carry these unescaped.
std::string uri_path(const std::filesystem::path& path) {
  const std::filesystem::path absolute = std::filesystem::absolute(path);
  std::string out;
  for (char c : absolute.native()) {
    if (c == '%' || c == '?' || c == '#') {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

// Read-only and immutable: SQLite then takes no lock and makes no -wal, -shm or journal file, also
// for a copy whose header still names the WAL mode. Nothing else writes a backup while it is read.
Result<Database> open_read_only(const std::filesystem::path& path) {
  return Database::open("file:" + uri_path(path) + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

Result<bool> table_exists(Database& db, std::string_view table) {
  auto exists = TRY(db.prepare("SELECT EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1)"));
  TRY(exists.bind(1, table));
  TRY(exists.step());
  return exists.column_int64(0) != 0;
}

Result<std::int64_t> single_integer(Database& db, std::string_view sql) {
  auto query = TRY(db.prepare(sql));
  TRY(query.step());
  return query.column_int64(0);
}

// What of an entry of sqlite_schema decides how the database behaves: its kind, its name, its
// table and its SQL text. Root pages differ from file to file and are left out.
using SchemaEntry = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;

// SQLite's own statistics tables, which ANALYZE and PRAGMA optimize make, are left out: they only
// guide the query planner, no migration makes them, and a workspace SQLite analysed must still
// back up, update and restore. Names beginning "sqlite_" are SQLite's own; no statement creates one.
Result<std::set<SchemaEntry>> schema_entries(Database& db) {
  auto query = TRY(db.prepare(
      "SELECT type, name, tbl_name, sql FROM sqlite_schema "
      "WHERE NOT (type = 'table' AND name IN ('sqlite_stat1', 'sqlite_stat2', 'sqlite_stat3', 'sqlite_stat4'))"));
  std::set<SchemaEntry> entries;
  while (TRY(query.step())) {
    std::optional<std::string> sql;
    if (query.column_type(3) != SQLITE_NULL) sql.emplace(query.column_text(3));
    entries.emplace(query.column_text(0), query.column_text(1), query.column_text(2), std::move(sql));
  }
  return entries;
}

// The schema this program's migrations up to `version` make, on a fresh database in memory set up
// as the store sets up its connection before it migrates.
Result<std::set<SchemaEntry>> migrated_schema(std::int64_t version) {
  Database fresh = TRY(Database::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
  TRY(fresh.exec("PRAGMA foreign_keys = 1"));
  TRY(run_migrations(fresh, compiled_migrations().first(static_cast<std::size_t>(version))));
  return schema_entries(fresh);
}

// `version` is at most the newest compiled migration; no migration ever made one below 0. The
// refusal names the first object, in the order of kind and name, that one schema has and the other
// lacks or defines differently, so that the user learns what was added, dropped or changed.
Result<void> check_schema(Database& db, std::int64_t version) {
  const std::string refusal = fmt::format("database schema does not match version {}", version);
  if (version < 0) return std::unexpected(CoreError::backup(refusal));
  const std::set<SchemaEntry> found = TRY(schema_entries(db));
  const std::set<SchemaEntry> expected = TRY(migrated_schema(version));
  std::vector<SchemaEntry> differing;
  std::ranges::set_symmetric_difference(found, expected, std::back_inserter(differing));
  if (differing.empty()) return {};
  const auto& [type, name, table, sql] = differing.front();
  return std::unexpected(CoreError::backup(fmt::format("{}: {} {}", refusal, type, name)));
}

}  // namespace

Result<FileDigest> hash_file(const std::filesystem::path& path) {
  Sha256 digest;
  FileDigest result;
  if (auto failure = read_file_blocks(path, [&](std::string_view block) {
        digest.update(block);
        result.size += block.size();
      })) {
    return std::unexpected(backup_step_error(failure->step, failure->error));
  }
  result.sha256 = digest.hex_digest();
  return result;
}

Result<DatabaseContent> check_backup_database(const std::filesystem::path& path) {
  // A backup without its database is a damaged backup; any other file that cannot be opened, or
  // read to its end, is no finding about its content: Storage.
  auto opened = open_read_only(path);
  if (!opened) {
    std::error_code absent;
    if (std::filesystem::symlink_status(path, absent).type() == std::filesystem::file_type::not_found) {
      const auto* storage = opened.error().get_if<CoreError::Storage>();
      return std::unexpected(CoreError::corrupt_database(storage != nullptr ? storage->text : opened.error().message()));
    }
    return std::unexpected(std::move(opened.error()));
  }
  Database db = std::move(*opened);
  {
    auto check = db.prepare("PRAGMA integrity_check");
    if (!check) return std::unexpected(failed_check_error(db));
    auto row = check->step();
    if (!row) return std::unexpected(failed_check_error(db));
    const std::string_view verdict = *row ? check->column_text(0) : std::string_view();
    if (verdict != "ok") return std::unexpected(CoreError::corrupt_database(std::string(verdict)));
  }
  DatabaseContent content;
  content.schema_version = TRY(single_integer(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migration"));
  const std::int64_t supported = compiled_migrations().back().version;
  if (content.schema_version > supported) {
    return std::unexpected(CoreError::incompatible_database(
        fmt::format("backup schema version {} is newer than this application supports ({}); please update Korvanta",
                    content.schema_version, supported)));
  }
  TRY(check_schema(db, content.schema_version));
  for (std::string_view table : counted_tables) {
    if (!TRY(table_exists(db, table))) continue;
    // The name comes from the fixed list above, never from the file.
    content.record_counts.emplace(table, TRY(single_integer(db, fmt::format("SELECT COUNT(*) FROM {}", table))));
  }
  return content;
}

namespace {

// Every referenced hash with the largest size a row gives it; with `sizes` off the column is not
// asked for, so that a database of any schema answers its hashes.
Result<std::map<std::string, std::uint64_t>> referenced_sizes(const std::filesystem::path& path, bool sizes) {
  Database db = TRY(open_read_only(path));
  const std::string_view size = sizes ? "size_bytes" : "0";
  // The logo's setting records no size: the logo entered the store as an import.
  std::vector<std::string> queries = {fmt::format(
      "SELECT json_extract(value, '$.logo.sha256'), {} FROM organization_setting WHERE key = 'documents.settings'",
      max_import_bytes)};
  for (std::string_view table : {"attachment", "case_document"}) {
    // The names come from the list above, never from the file.
    if (TRY(table_exists(db, table))) queries.push_back(fmt::format("SELECT sha256, {} FROM {}", size, table));
  }
  std::map<std::string, std::uint64_t> files;
  for (const std::string& sql : queries) {
    auto query = TRY(db.prepare(sql));
    while (TRY(query.step())) {
      if (query.column_type(0) == SQLITE_NULL) continue;
      const auto bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(query.column_int64(1), 0));
      auto [file, added] = files.emplace(query.column_text(0), bytes);
      if (!added) file->second = std::max(file->second, bytes);
    }
  }
  return files;
}

}  // namespace

Result<std::vector<ReferencedFile>> referenced_files(const std::filesystem::path& path) {
  std::vector<ReferencedFile> referenced;
  for (auto& [sha256, size] : TRY(referenced_sizes(path, true))) referenced.push_back({sha256, size});
  return referenced;
}

Result<std::vector<std::string>> referenced_file_hashes(const std::filesystem::path& path) {
  std::vector<std::string> hashes;
  for (auto& [sha256, size] : TRY(referenced_sizes(path, false))) hashes.push_back(sha256);
  return hashes;
}

}  // namespace korvanta::store
