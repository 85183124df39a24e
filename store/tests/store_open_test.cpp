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
