#include "store/sqlite.hpp"

#include <gtest/gtest.h>

namespace korvanta::store {
namespace {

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
  ASSERT_TRUE(insert->bind_blob(":c", std::span<const std::byte>{}));
  ASSERT_TRUE(insert->bind(":d", 2.5));
  ASSERT_TRUE(insert->run());

  auto select = db.prepare("SELECT a, b, c, d FROM t");
  ASSERT_TRUE(select);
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
  auto null_insert = insert->run();
  ASSERT_FALSE(null_insert);
  EXPECT_EQ(null_insert.error().message(), "storage error: NOT NULL constraint failed: t.a");

  auto trigger = db.exec(
      "CREATE TRIGGER t_no_delete BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 't is append-only'); END;"
      "INSERT INTO t VALUES (1); DELETE FROM t;");
  ASSERT_FALSE(trigger);
  EXPECT_EQ(trigger.error().message(), "storage error: t is append-only");
}

}  // namespace
}  // namespace korvanta::store
