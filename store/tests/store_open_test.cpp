#include <sqlite3.h>

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "store/migrate.hpp"
#include "store/store.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

using testing::fresh_folder;
namespace fs = std::filesystem;

std::string pragma_text(Database& db, const char* sql) {
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt && *stmt->step());
  return std::string(stmt->column_text(0));
}

TEST(OpenStore, CreatesAndConfiguresAMissingDatabase) {
  auto folder = fresh_folder("open");
  {
    auto store = open_store(folder / "korvanta.db");
    ASSERT_TRUE(store) << store.error().message();
    EXPECT_EQ(pragma_text(store->connection, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma_text(store->connection, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(pragma_text(store->connection, "PRAGMA synchronous"), "2");  // FULL
    // A write blocked by another connection waits this long before it fails as busy.
    EXPECT_EQ(pragma_text(store->connection, "PRAGMA busy_timeout"), "5000");
    EXPECT_EQ(pragma_text(store->connection, "SELECT max(version) FROM schema_migration"),
              std::to_string(compiled_migrations().back().version));
    EXPECT_EQ(store->files_root, folder);
  }
  fs::remove_all(folder);
}

TEST(OpenStore, FilesRootIsTheCurrentFolderForABareName) {
  auto folder = fresh_folder("bare");
  auto previous = fs::current_path();
  fs::current_path(folder);
  {
    auto store = open_store("korvanta.db");
    ASSERT_TRUE(store) << store.error().message();
    EXPECT_EQ(store->files_root, fs::path("."));
  }
  fs::current_path(previous);
  fs::remove_all(folder);
}

TEST(OpenStore, RefusesWhatItCannotTrust) {
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& db);
    ErrorKind kind;
    std::string message_prefix;
    bool database_file_afterwards;
  };
  const Case cases[] = {
      {"not a database",
       [](const fs::path& db) { std::ofstream(db) << std::string(4096, 'x'); },
       ErrorKind::CorruptDatabase, "database integrity check failed: file is not a database", true},
      // A write-ahead log that cannot be opened (a folder in its place, as a full disk or no
      // descriptors left would refuse it) is a storage failure that may pass, not damage.
      {"write-ahead log a folder",
       [](const fs::path& db) {
         ASSERT_TRUE(open_store(db));
         fs::create_directory(db.string() + "-wal");
       },
       ErrorKind::Storage, "storage error: unable to open database file", true},
      {"restore journal",
       [](const fs::path& db) { std::ofstream(db.string() + ".restore-journal") << "{}"; },
       // Refused before the file is opened, so no empty database appears beside the journal.
       ErrorKind::Backup, "backup error: a restore was interrupted; run recovery before opening the database", false},
  };
  for (const auto& c : cases) {
    auto folder = fresh_folder("refuse");
    auto db = folder / "korvanta.db";
    c.prepare(db);
    auto store = open_store(db);
    ASSERT_FALSE(store) << c.name;
    EXPECT_EQ(store.error().kind(), c.kind) << c.name;
    EXPECT_EQ(store.error().message(), c.message_prefix) << c.name;
    EXPECT_EQ(fs::exists(db), c.database_file_afterwards) << c.name;
    fs::remove_all(folder);
  }
}

// Only SQLite's own finding of damage calls the file damaged; everything else that can stop a check
// (I/O, a full disk, memory, a file that could not be opened, a lock) is a storage failure.
TEST(OpenStore, OnlySqlitesCorruptionAnswersMakeACheckFailureCorrupt) {
  const struct {
    int code;
    ErrorKind kind;
  } cases[] = {
      {SQLITE_CORRUPT, ErrorKind::CorruptDatabase},       {SQLITE_CORRUPT_INDEX, ErrorKind::CorruptDatabase},
      {SQLITE_NOTADB, ErrorKind::CorruptDatabase},        {SQLITE_IOERR, ErrorKind::Storage},
      {SQLITE_IOERR_READ, ErrorKind::Storage},            {SQLITE_IOERR_SHMSIZE, ErrorKind::Storage},
      {SQLITE_IOERR_NOMEM, ErrorKind::Storage},           {SQLITE_FULL, ErrorKind::Storage},
      {SQLITE_NOMEM, ErrorKind::Storage},                 {SQLITE_CANTOPEN, ErrorKind::Storage},
      {SQLITE_BUSY, ErrorKind::Storage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sqlite3_errstr(c.code));
    const CoreError error = failed_check_error(c.code, sqlite3_errstr(c.code));
    EXPECT_EQ(error.kind(), c.kind);
    const std::string prefix = c.kind == ErrorKind::Storage ? "storage error: " : "database integrity check failed: ";
    EXPECT_EQ(error.message(), prefix + sqlite3_errstr(c.code));
  }
}

// A healthy database, written and closed, in its own folder.
fs::path healthy_database(std::string_view tag) {
  auto path = fresh_folder(tag) / "korvanta.db";
  auto store = open_store(path);
  EXPECT_TRUE(store) << store.error().message();
  return path;
}

// Root may write any file, so a connection that may only read stands for the read-only file.
TEST(OpenStore, AFileThatMayOnlyBeReadIsReadOnlyNotCorrupt) {
  const auto path = healthy_database("read-only-file");
  auto store = open_store(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), ErrorKind::ReadOnlyDatabase);
  EXPECT_EQ(store.error().message(), "database " + path.string() + " cannot be written: the file is read-only");
  fs::remove_all(path.parent_path());
}

TEST(OpenStore, AReadOnlyFileOrFolderIsReportedWithItsPath) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only files and folders; the test above covers root";
  struct Case {
    const char* name;
    bool folder;  // else the file
    std::string reason;
  };
  const Case cases[] = {
      {"read-only file", false, "the file is read-only"},
      // The write-ahead log and its index cannot be made beside the file, so even the integrity
      // check cannot read it; SQLite says why in its own words, which tell the user the truth.
      {"read-only folder", true, "attempt to write a readonly database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = healthy_database("read-only");
    const auto locked = c.folder ? path.parent_path() : path;
    const auto before = fs::status(locked).permissions();
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    auto store = open_store(path);
    fs::permissions(locked, before);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), ErrorKind::ReadOnlyDatabase);
    EXPECT_EQ(store.error().message(), "database " + path.string() + " cannot be written: " + c.reason);
    fs::remove_all(path.parent_path());
  }
}

TEST(OpenStore, PathWithNulIsAStorageError) {
  auto store = open_store(fs::path(std::string("bad\0name.db", 11)));
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), ErrorKind::Storage);
}

TEST(OpenStore, ReportsTheFirstQuickCheckProblem) {
  auto folder = fresh_folder("damaged");
  auto path = folder / "korvanta.db";
  {
    auto db = Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db);
    // A NOT NULL column holding NULL is what quick_check reports without a damaged page.
    ASSERT_TRUE(db->exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (NULL);"
                         "PRAGMA writable_schema = ON;"
                         "UPDATE sqlite_schema SET sql = 'CREATE TABLE t (a INTEGER NOT NULL)' WHERE name = 't';"));
  }
  auto store = open_store(path);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), ErrorKind::CorruptDatabase);
  EXPECT_EQ(store.error().message(), "database integrity check failed: NULL value in t.a");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace korvanta::store
