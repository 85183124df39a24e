/*
 * Tests the runners that wrap an operation in a transaction, and the state they leave the
 * connection in. write_transaction commits when the operation returns a value and rolls back when
 * it returns an error; read_transaction rolls back either way. The tests judge this by the
 * returned result, the rows in table t and SQLite's autocommit flag, which is off while a
 * transaction is open. Later tests make the disk or the ROLLBACK itself fail: after a disk fault
 * at COMMIT the store must be reopened, while after a failed ROLLBACK the next transaction works
 * on the same connection.
 */
#include "store/transaction.hpp"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log_sink.hpp"
#include "base/tests/temp_folder.hpp"
#include "store/tests/failing_disk.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;

// An operation gets the handle by reference and can neither keep, move nor commit it.
static_assert(!std::is_move_constructible_v<Transaction> && !std::is_copy_constructible_v<Transaction>);

// A bare connection is enough for the runners: they know nothing of the schema.
struct TransactionTest : ::testing::Test {
  void SetUp() override {
    path = folder.path() / "korvanta.db";
    open();
    // WAL mode and the table are recorded in the file, so they outlast a later open(); only
    // settings of the connection have to be made again there.
    ASSERT_TRUE(store->connection.exec("PRAGMA journal_mode = WAL; CREATE TABLE t (v INTEGER NOT NULL)"));
  }
  void open() {
    // The old connection is closed before the new one opens, so nothing it holds, such as a failed
    // state, carries over.
    store.reset();
    auto db = Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    ASSERT_TRUE(db);
    // synchronous belongs to the connection and is not stored in the file, so every open() sets
    // it.
    ASSERT_TRUE(db->exec("PRAGMA synchronous = FULL"));
    store.emplace(Store{std::move(*db), std::nullopt});
  }
  // The store is closed here and not left to the destructors: in FailingDiskTest the disk belongs
  // to the derived class and is destroyed before this class's members, so the database would
  // otherwise outlive it.
  void TearDown() override {
    store.reset();
  }

  // A connection also sees its own uncommitted rows, so a count alone does not prove a commit;
  // in_autocommit() tells whether a transaction is still open.
  std::int64_t count() {
    auto stmt = store->connection.prepare("SELECT count(*) FROM t");
    EXPECT_TRUE(stmt && *stmt->step());
    return stmt->column_int64(0);
  }
  bool in_autocommit() { return sqlite3_get_autocommit(store->connection.handle()) != 0; }

  // TRY hands a failed prepare or bind straight back to the caller. The operations pass it on in
  // turn, so the runner sees the error and rolls back.
  static Result<void> insert(Transaction& tx, std::int64_t v) {
    auto stmt = TRY(tx.prepare("INSERT INTO t (v) VALUES (?1)"));
    TRY(stmt.bind(1, v));
    return stmt.run();
  }

  korvanta::testing::TempFolder folder;
  fs::path path;
  std::optional<Store> store;
};

TEST_F(TransactionTest, WriteCommitsOnSuccessAndLeavesNothingOnError) {
  auto ok = write_transaction(*store, [](Transaction& tx) -> Result<int> {
    TRY(insert(tx, 1));
    return 7;
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 7);
  EXPECT_EQ(count(), 1);

  // Two rows are written before the error, so the unchanged count of 1 shows that the whole
  // operation was undone, not just its last statement.
  auto failed = write_transaction(*store, [](Transaction& tx) -> Result<int> {
    TRY(insert(tx, 2));
    TRY(insert(tx, 3));
    return std::unexpected(CoreError::rule("customer_archived"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "business rule violated: customer_archived");
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(in_autocommit());
}

TEST_F(TransactionTest, ReadAlwaysRollsBack) {
  // The insert itself succeeds: the read runner does not refuse writes, it discards them.
  auto read = read_transaction(*store, [](Transaction& tx) -> Result<void> { return insert(tx, 1); });
  EXPECT_TRUE(read);
  EXPECT_EQ(count(), 0) << "a read transaction never commits";
  EXPECT_TRUE(in_autocommit());

  auto failed = read_transaction(*store, [](Transaction& tx) -> Result<int> {
    TRY(insert(tx, 2));
    return std::unexpected(CoreError::not_found("customer", "c1"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "customer c1 not found");
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(in_autocommit());
}

TEST_F(TransactionTest, FailedBeginDoesNotCallTheOperation) {
  auto other = Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  ASSERT_TRUE(other);
  // Holds the write lock from a second connection. In WAL mode a plain BEGIN would still succeed
  // and the conflict would appear only at the first write, inside the operation; that the
  // operation is never called shows the lock is taken at the start.
  ASSERT_TRUE(other->exec("BEGIN IMMEDIATE"));
  bool called = false;
  auto result = write_transaction(*store, [&](Transaction&) -> Result<void> {
    called = true;
    return {};
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(result.error().message(), "storage error: database is locked");
  EXPECT_FALSE(called);
  ASSERT_TRUE(other->exec("ROLLBACK"));
}

TEST_F(TransactionTest, FailedCommitDiscardsTheValueAndTheWrites) {
  // A deferred foreign key is checked only at COMMIT, which then fails.
  ASSERT_TRUE(store->connection.exec(
      "PRAGMA foreign_keys = 1; CREATE TABLE parent (id INTEGER PRIMARY KEY);"
      "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
  auto result = write_transaction(*store, [](Transaction& tx) -> Result<int> {
    TRY(insert(tx, 1));
    auto stmt = TRY(tx.prepare("INSERT INTO child (p) VALUES (99)"));
    // No parent 99 exists, yet this statement succeeds because the check is deferred.
    TRY(stmt.run());
    return 1;
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "storage error: FOREIGN KEY constraint failed");
  EXPECT_EQ(count(), 0);
  // SQLite keeps the transaction open when COMMIT fails on a deferred key, so the runner has to
  // roll back itself to get here.
  EXPECT_TRUE(in_autocommit());
  // Refused before anything was written: the store goes on.
  EXPECT_FALSE(store->connection.in_failed_state());
}

// The disk is in place before the fixture opens the database.
struct FailingDiskTest : TransactionTest {
  // googletest calls SetUp() only once the whole object is constructed, so this member exists by
  // the time open() runs.
  testing::FailingDisk disk;
};

// A COMMIT that failed on the disk may be stored after all: the store answers its failure to every
// later use, without touching the connection, until it is opened again.
TEST_F(FailingDiskTest, ACommitThatFailsOnTheDiskLeavesTheStoreFailedUntilItIsOpenedAgain) {
  using testing::DiskFault;
  using testing::failure_text;
  struct Case {
    const char* name;
    DiskFault fault;
    std::string message;
  };
  const Case cases[] = {
      {"the log's sync fails", DiskFault::sync_fails, "storage error: disk I/O error"},
      {"the disk is full", DiskFault::disk_full, "storage error: database or disk is full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    // The log exists and its header is synced, as after any earlier write of the process.
    ASSERT_TRUE(write_transaction(*store, [](Transaction& tx) { return insert(tx, 1); }));
    disk.fail(c.fault);
    auto failed = write_transaction(*store, [](Transaction& tx) -> Result<int> {
      TRY(insert(tx, 2));
      return 7;
    });
    EXPECT_EQ(failure_text(failed), c.message);
    EXPECT_TRUE(store->connection.in_failed_state());
    // The failed state is kept by the wrapper, not by an open transaction: SQLite itself is
    // already back in autocommit.
    EXPECT_TRUE(in_autocommit());

    bool called = false;
    auto read = read_transaction(*store, [&](Transaction&) -> Result<int> {
      called = true;
      return 0;
    });
    auto write = write_transaction(*store, [&](Transaction& tx) -> Result<void> {
      called = true;
      return insert(tx, 3);
    });
    // Both runners repeat the message of the failed COMMIT and stop before calling the operation.
    EXPECT_EQ(failure_text(read), c.message);
    EXPECT_EQ(failure_text(write), c.message);
    EXPECT_FALSE(called);
    EXPECT_EQ(failure_text(store->connection.prepare("SELECT count(*) FROM t")), c.message);
    EXPECT_EQ(failure_text(store->connection.exec("DELETE FROM t")), c.message);

    open();
    EXPECT_FALSE(store->connection.in_failed_state());
    // Only success is checked, not the number of rows, because row 2 may or may not have survived
    // the failed COMMIT.
    EXPECT_TRUE(write_transaction(*store, [](Transaction& tx) { return insert(tx, 4); }));
  }
}

// An authorizer that refuses the next `denials` ROLLBACK statements: the one way to make SQLite's
// ROLLBACK fail on demand.
int refuse_rollbacks(void* denials, int action, const char* operation, const char*, const char*, const char*) {
  auto& left = *static_cast<int*>(denials);
  // The action is tested first because the operation name is meaningful only for
  // SQLITE_TRANSACTION; for other actions the argument may be null, which a string_view must not
  // be built from.
  if (action == SQLITE_TRANSACTION && std::string_view(operation) == "ROLLBACK" && left > 0) {
    --left;
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

// The sink is a plain function with no state of its own, so the lines are collected at namespace
// scope and cleared for each case.
std::vector<std::string> logged;
void keep_line(std::string_view level, std::string_view message) { logged.push_back(std::string(level) + " " + std::string(message)); }

// With one denial the runner's ROLLBACK is refused, and the one made by the reset passes, so the
// connection is outside a transaction again. With two denials both are refused and the transaction
// stays open; the count is then used up, so the next write can end it before its own BEGIN.
TEST_F(TransactionTest, AFailedRollbackIsLoggedAndTheNextTransactionStartsOutsideIt) {
  struct Case {
    int denials;
    std::string line;
    bool outside_after_the_failure;
  };
  const Case cases[] = {
      {1, "ERROR ROLLBACK failed: storage error: not authorized; the connection was reset", true},
      // The reset's own ROLLBACK refused too: the next BEGIN ends the transaction first.
      {2, "ERROR ROLLBACK failed: storage error: not authorized; the connection is still inside a transaction", false},
  };
  set_log_sink(keep_line);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.denials);
    logged.clear();
    int denials = c.denials;
    sqlite3_set_authorizer(store->connection.handle(), refuse_rollbacks, &denials);
    auto failed = write_transaction(*store, [](Transaction& tx) -> Result<int> {
      TRY(insert(tx, 1));
      return std::unexpected(CoreError::rule("customer_archived"));
    });
    ASSERT_FALSE(failed);
    // The caller gets the operation's own error; the failed ROLLBACK shows up only in the log.
    EXPECT_EQ(failed.error().message(), "business rule violated: customer_archived");
    EXPECT_EQ(logged, std::vector<std::string>{c.line});
    EXPECT_EQ(in_autocommit(), c.outside_after_the_failure);

    // If this ran inside the leftover transaction, its COMMIT would store the row 1 that was meant
    // to be undone.
    auto next = write_transaction(*store, [](Transaction& tx) -> Result<int> {
      TRY(insert(tx, 2));
      return 0;
    });
    ASSERT_TRUE(next) << next.error().message();
    EXPECT_TRUE(in_autocommit());
    // SQLite keeps the pointer to denials, so the authorizer is removed before that variable goes
    // out of scope.
    sqlite3_set_authorizer(store->connection.handle(), nullptr, nullptr);
  }
  set_log_sink(nullptr);
  // Neither failed write left its row.
  EXPECT_EQ(count(), 2);
  // The total of 2 fits one row of value 2 per case, but only this query rules out that a row 1 is
  // among them.
  auto ones = store->connection.prepare("SELECT count(*) FROM t WHERE v = 1");
  ASSERT_TRUE(ones && *ones->step());
  EXPECT_EQ(ones->column_int64(0), 0);
}

}  // namespace
}  // namespace korvanta::store
