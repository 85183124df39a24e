/*
 * Exercises the SQLite wrapper with real statements: binding by name and reading columns back, the
 * error text a failure carries, and the reuse of prepared statements. All tests but the lock test
 * run on a private in-memory database; that one needs a file two connections can open. A statement
 * goes back to its connection's cache when its C++ object is destroyed, so the inner braces in the
 * tests decide when it is free for the next prepare of the same text.
 */
#include "store/sqlite.hpp"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

// SQLite gives each ":memory:" connection its own empty database, which is gone once the
// connection closes, so tests cannot see each other's tables.
Database memory_db() {
  auto db = Database::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  EXPECT_TRUE(db.has_value());
  return std::move(*db);
}

TEST(Sqlite, BindsByNameAndReadsBack) {
  auto db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t (a INTEGER, b TEXT, c BLOB, d REAL)"));
  auto insert = db.prepare("INSERT INTO t (a, b, c, d) VALUES (:a, :b, :c, :d)");
  ASSERT_TRUE(insert);
  ASSERT_TRUE(insert->bind(":a", std::int64_t{42}));
  ASSERT_TRUE(insert->bind(":b", std::optional<std::string>{}));
  // The default span has a null data pointer, which sqlite3_bind_blob would turn into NULL. The
  // type check below holds the wrapper to a zero-length blob instead.
  ASSERT_TRUE(insert->bind_blob(":c", std::span<const std::byte>{}));
  ASSERT_TRUE(insert->bind(":d", 2.5));
  ASSERT_TRUE(insert->run());

  auto select = db.prepare("SELECT a, b, c, d FROM t");
  ASSERT_TRUE(select);
  // Two answers in one: the result tells whether stepping worked, the bool inside it whether there
  // is a row. With one row inserted, the second step below yields false.
  ASSERT_TRUE(*select->step());
  EXPECT_EQ(select->column_int64(0), 42);
  EXPECT_EQ(select->column_type(1), SQLITE_NULL);
  EXPECT_EQ(select->column_type(2), SQLITE_BLOB) << "an empty blob stays a blob";
  EXPECT_EQ(select->column_double(3), 2.5);
  EXPECT_FALSE(*select->step());
}

TEST(Sqlite, FailuresCarrySqlitesMessage) {
  auto db = memory_db();
  auto bad = db.prepare("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "storage error: near \"SELEC\": syntax error");

  ASSERT_TRUE(db.exec("CREATE TABLE t (a INTEGER NOT NULL)"));
  auto insert = db.prepare("INSERT INTO t (a) VALUES (:a)");
  ASSERT_TRUE(insert);
  auto unknown = insert->bind(":b", std::int64_t{1});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(), "storage error: no such parameter: :b");
  // The failed bind left :a without a value. SQLite reads an unbound parameter as NULL, and that
  // is what trips the constraint.
  auto null_insert = insert->run();
  ASSERT_FALSE(null_insert);
  EXPECT_EQ(null_insert.error().message(), "storage error: NOT NULL constraint failed: t.a");

  auto trigger = db.exec(
      "CREATE TRIGGER t_no_delete BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 't is append-only'); END;"
      "INSERT INTO t VALUES (1); DELETE FROM t;");
  ASSERT_FALSE(trigger);
  EXPECT_EQ(trigger.error().message(), "storage error: t is append-only");
}

TEST(Sqlite, ARepeatedStatementIsTheCachedOneComingBackResetAndUnbound) {
  auto db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2)"));
  const std::string sql = "SELECT a, ?1 FROM t ORDER BY a";
  sqlite3_stmt* first_handle = nullptr;
  {
    auto first = db.prepare(sql);
    ASSERT_TRUE(first);
    first_handle = first->handle();
    ASSERT_TRUE(first->bind(1, std::int64_t{7}));
    ASSERT_TRUE(*first->step());
    // Left on its first row, bound: both must be gone at the next use.
  }
  auto again = db.prepare(sql);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->handle(), first_handle);
  ASSERT_TRUE(*again->step());
  EXPECT_EQ(again->column_int64(0), 1) << "stepping starts over";
  EXPECT_EQ(again->column_type(1), SQLITE_NULL) << "no value of the last use";

  // While it is lent, the same text gets a statement of its own, and the cache keeps one entry.
  auto nested = db.prepare(sql);
  ASSERT_TRUE(nested);
  EXPECT_NE(nested->handle(), first_handle);
  ASSERT_TRUE(*nested->step());
  EXPECT_EQ(nested->column_int64(0), 1);
  EXPECT_EQ(db.cached_statements(), 1u);
}

TEST(Sqlite, AStatementLeftOnARowHoldsNoLockOnceDropped) {
  const auto folder = testing::fresh_folder("sqlite-lock");
  const auto path = folder / "locks.db";
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  auto reader = Database::open(path, flags);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2)"));
  {
    // One of two rows is read, so the read is still pending when the scope ends; dropping the
    // statement has to end it.
    auto select = reader->prepare("SELECT a FROM t");
    ASSERT_TRUE(select);
    ASSERT_TRUE(*select->step());
  }
  // Without WAL, a pending read would keep the writer out with SQLITE_BUSY.
  auto writer = Database::open(path, flags);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->exec("INSERT INTO t VALUES (3)"));
  std::filesystem::remove_all(folder);
}

TEST(Sqlite, TheCacheStaysBoundedAndSurvivesAMove) {
  auto db = memory_db();
  // Each text differs and each statement is dropped before the next prepare, so 300 candidates
  // pass through a cache that may keep at most 128.
  for (int i = 0; i < 300; ++i) {
    auto stmt = db.prepare("SELECT " + std::to_string(i));
    ASSERT_TRUE(stmt);
  }
  EXPECT_LE(db.cached_statements(), 128u);
  Database moved = std::move(db);
  // The last text prepared before the move, so a statement cached by the old object may be the one
  // lent here; it must work through the new owner.
  auto stmt = moved.prepare("SELECT 299");
  ASSERT_TRUE(stmt);
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(stmt->column_int64(0), 299);
}

}  // namespace
}  // namespace korvanta::store
