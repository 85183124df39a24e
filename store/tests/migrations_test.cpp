#include <sqlite3.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/sha256.hpp"
#include "base/timestamp.hpp"
#include "store/backup/restore_backup.hpp"
#include "store/backup/write_backup.hpp"
#include "store/migrate.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/queries/list_statements.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;

// SQLITE_OPEN_NOMUTEX leaves out SQLite's lock on the connection, so a connection opened with
// these flags must not be used by two threads at once. A missing file is created.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

// One row of schema_migration, copied out of the statement. Equality covers applied_at as well, so
// comparing rows before and after a run also reveals a row that was rewritten with the same
// version and checksum.
struct MigrationRow {
  std::int64_t version;
  std::string name;
  std::string checksum;
  std::string applied_at;
  friend bool operator==(const MigrationRow&, const MigrationRow&) = default;
};

// Stand-in scripts: each creates its own table and logs its version, so a test sees what ran.
std::vector<Migration> stand_ins(int count) {
  // Built once and kept for the whole run, so the texts outlive each list made from them and a
  // Migration may refer to its script without owning it.
  static const std::vector<std::string> scripts = [] {
    std::vector<std::string> texts;
    for (int v = 1; v <= 9; ++v) {
      texts.push_back("CREATE TABLE t" + std::to_string(v) +
                      " (x INTEGER) STRICT;\nINSERT INTO ran (version) VALUES (" + std::to_string(v) + ");\n");
    }
    return texts;
  }();
  static const char* const names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  std::vector<Migration> list;
  // Versions start at 1 and array positions at 0. The count must not go above 9, the number of
  // scripts and names. The scripts insert into the table ran, which a test has to create first if
  // any of them is to succeed.
  for (int v = 1; v <= count; ++v) list.push_back({v, names[v - 1], scripts[static_cast<std::size_t>(v - 1)]});
  return list;
}

// Holds one database file per test and the connection to it. The helpers read through db, so what
// they report is what that connection sees, including anything it has not committed yet.
struct MigrationsTest : ::testing::Test {
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test processes that run side by side from opening
    // each other's file.
    path =
        fs::temp_directory_path() / ("korvanta-migrations-" + std::to_string(::getpid()) + "-" + info->name() + ".db");
    // A run that was killed earlier may have left files under the same name, and a stale journal
    // beside a new database could be taken for its own. They go before the file is opened.
    remove_files();
    db = open();
    // SQLite enforces foreign keys per connection, so this holds for this connection alone.
    // FailedCommitIsRolledBack depends on it: without enforcement its COMMIT would succeed.
    ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON"));
  }
  void TearDown() override {
    // The connection is closed before its files are removed, so SQLite does not have them open or
    // write to them any more.
    db.reset();
    remove_files();
  }
  void remove_files() {
    // The journal, the write-ahead log and its shared memory stand beside the database under these
    // suffixes. Removing a file that is not there is no error.
    for (auto suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(fs::path(path.string() + suffix));
  }
  std::optional<Database> open() {
    auto opened = Database::open(path, kOpenFlags);
    EXPECT_TRUE(opened) << opened.error().message();
    return std::move(*opened);
  }

  // Reads the whole record in version order, whatever order the rows were written in. WriteLog is
  // what shows the order of writing.
  std::vector<MigrationRow> rows() {
    auto stmt = db->prepare("SELECT version, name, checksum, applied_at FROM schema_migration ORDER BY version");
    EXPECT_TRUE(stmt);
    std::vector<MigrationRow> out;
    while (*stmt->step()) {
      // The texts are copied because SQLite's column text is valid only until the statement steps
      // again.
      out.push_back({stmt->column_int64(0), std::string(stmt->column_text(1)), std::string(stmt->column_text(2)),
                     std::string(stmt->column_text(3))});
    }
    return out;
  }
  std::vector<std::int64_t> versions() {
    std::vector<std::int64_t> out;
    for (const auto& row : rows()) out.push_back(row.version);
    return out;
  }
  std::vector<std::int64_t> ran() {
    auto stmt = db->prepare("SELECT version FROM ran ORDER BY rowid");
    EXPECT_TRUE(stmt);
    std::vector<std::int64_t> out;
    while (*stmt->step()) out.push_back(stmt->column_int64(0));
    return out;
  }
  // Looks the name up among tables, indexes and triggers alike, since sqlite_master lists them
  // all.
  bool exists(std::string_view name) {
    auto stmt = db->prepare("SELECT count(*) FROM sqlite_master WHERE name = ?1");
    EXPECT_TRUE(stmt && stmt->bind(1, name));
    // This step is needed and not just checked: it moves the statement to the row that the next
    // line reads.
    EXPECT_TRUE(*stmt->step());
    return stmt->column_int64(0) == 1;
  }
  // Records a migration as applied without running it, with the checksum the runner would write.
  void record(const Migration& migration, std::string checksum = {}) {
    // An empty checksum stands for the right one, so test cases spell out a checksum only where it
    // is meant to be wrong.
    if (checksum.empty()) checksum = migration_checksum(migration.sql);
    auto stmt = db->prepare(
        "INSERT INTO schema_migration (version, name, checksum, applied_at) "
        "VALUES (?1, ?2, ?3, '2024-01-01T00:00:00.000Z')");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->bind(1, migration.version));
    ASSERT_TRUE(stmt->bind(2, migration.name));
    ASSERT_TRUE(stmt->bind(3, checksum));
    ASSERT_TRUE(stmt->run());
  }
  // Makes the record table ahead of the runner, so that rows can be put in first. The runner then
  // has no table to create, and the commit for it is missing from the count. It fails if the table
  // already exists.
  void create_record_table() {
    ASSERT_TRUE(db->exec(
        "CREATE TABLE schema_migration (version INTEGER PRIMARY KEY, name TEXT NOT NULL, checksum TEXT NOT NULL,"
        " applied_at TEXT NOT NULL) STRICT"));
  }
  // SQLite leaves autocommit mode between BEGIN and the end of the transaction, so true means that
  // the runner left nothing open, also after a failure.
  bool in_autocommit() { return sqlite3_get_autocommit(db->handle()) != 0; }

  fs::path path;
  std::optional<Database> db;
};

// Counts commits and lists the versions recorded, in the order the runner wrote them.
struct WriteLog {
  // Counts each commit on the connection, including that of the record table, so a first run on an
  // empty file gives one more than the number of migrations.
  int commits = 0;
  std::vector<std::int64_t> recorded;
  // The connection that holds the hooks, or null before attach. It must stay open until this
  // object is gone, so a test that replaces db does so before it attaches.
  sqlite3* attached = nullptr;

  WriteLog() = default;
  // The hooks hold the address of this object; a copy would be destroyed as well and would take
  // the hooks away from the original.
  WriteLog(const WriteLog&) = delete;
  WriteLog& operator=(const WriteLog&) = delete;
  ~WriteLog() {
    if (attached == nullptr) return;
    // Removes the hooks while the object still exists. The fixture's connection lives longer than
    // a log in a test body, and a later commit would otherwise write into a dead object.
    sqlite3_commit_hook(attached, nullptr, nullptr);
    sqlite3_update_hook(attached, nullptr, nullptr);
  }

  void attach(Database& db) {
    attached = db.handle();
    sqlite3_commit_hook(
        db.handle(),
        [](void* self) {
          ++static_cast<WriteLog*>(self)->commits;
          // Zero lets the commit go on; any other value would make SQLite turn it into a rollback.
          return 0;
        },
        this);
    sqlite3_update_hook(
        db.handle(),
        [](void* self, int op, const char*, const char* table, sqlite3_int64 rowid) {
          // The hook reports changes to every ordinary table, so the scripts' own inserts are
          // filtered out. For a table whose version is its INTEGER PRIMARY KEY, the rowid is the
          // version itself.
          if (op == SQLITE_INSERT && std::string_view(table) == "schema_migration") {
            static_cast<WriteLog*>(self)->recorded.push_back(rowid);
          }
        },
        this);
  }
};

// Compares the scripts built into the program with the files in the migrations folder. A new
// script needs a line here, and the fixed versions and counts in later tests move with it.
TEST(CompiledMigrations, AreTheScriptFilesByteForByte) {
  const std::tuple<std::int64_t, std::string_view, std::string_view> expected[] = {
      {1, "foundation", "0001_foundation.sql"},
      {2, "invoicing", "0002_invoicing.sql"},
      {3, "accounting_exports", "0003_accounting_exports.sql"},
      {4, "damage_case", "0004_damage_case.sql"},
      {5, "attachments", "0005_attachments.sql"},
      {6, "case_documents", "0006_case_documents.sql"},
      {7, "email", "0007_email.sql"},
      {8, "staff", "0008_staff.sql"},
      {9, "payment_reminders", "0009_payment_reminders.sql"},
      {10, "job_calendar", "0010_job_calendar.sql"},
      {11, "job_owner_indexes", "0011_job_owner_indexes.sql"},
      {12, "recipient_name_and_payment_sums", "0012_recipient_name_and_payment_sums.sql"},
      {13, "created_in_period", "0013_created_in_period.sql"},
      {14, "recipient_name_whole_text", "0014_recipient_name_whole_text.sql"},
      {15, "job_invoices_index", "0015_job_invoices_index.sql"},
      {16, "job_list_order_index", "0016_job_list_order_index.sql"},
      {17, "vehicle_list_order_index", "0017_vehicle_list_order_index.sql"},
  };
  const auto compiled = compiled_migrations();
  // The sizes must match before the loop, which uses one index for both lists.
  ASSERT_EQ(compiled.size(), std::size(expected));
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    const auto& [version, name, file] = expected[i];
    EXPECT_EQ(compiled[i].version, version);
    EXPECT_EQ(compiled[i].name, name);
    // Binary mode keeps line endings as they are on disk; a translated one would hide a difference
    // from the compiled text.
    std::ifstream in(fs::path(KORVANTA_MIGRATIONS_DIR) / file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(compiled[i].sql, bytes.str()) << file;
  }
}

// The checksum is the SHA-256 of the script with every carriage return left out, whether it stands
// before a line feed, after one or alone. A blank before the line end or one more line feed
// changes it. So a script may be checked out with either kind of line ending and still match its
// row, but no other edit goes unnoticed.
TEST(MigrationChecksum, IgnoresCarriageReturnsAndNothingElse) {
  const std::string_view lf = "CREATE TABLE a (x INTEGER);\nCREATE TABLE b (y INTEGER);\n";
  EXPECT_EQ(migration_checksum(lf), sha256_hex(lf));
  EXPECT_EQ(migration_checksum("CREATE TABLE a (x INTEGER);\r\nCREATE TABLE b (y INTEGER);\r\n"), sha256_hex(lf));
  EXPECT_EQ(migration_checksum("CREATE TABLE a (x INTEGER);\r\n\rCREATE TABLE b (y INTEGER);\n\r"), sha256_hex(lf));
  EXPECT_NE(migration_checksum("CREATE TABLE a (x INTEGER);\nCREATE TABLE b (y INTEGER); \n"), sha256_hex(lf));
  EXPECT_NE(migration_checksum("CREATE TABLE a (x INTEGER);\nCREATE TABLE b (y INTEGER);\n\n"), sha256_hex(lf));
}

TEST_F(MigrationsTest, EmptyDatabaseEndsWithOneCheckedRowPerScript) {
  WriteLog log;
  log.attach(*db);
  ASSERT_TRUE(run_migrations(*db));

  const auto compiled = compiled_migrations();
  const auto applied = rows();
  // The number is written out rather than taken from the compiled list, so a script added or lost
  // has to be acknowledged here. It also keeps the index below within both lists.
  ASSERT_EQ(applied.size(), 17u);
  for (std::size_t i = 0; i < applied.size(); ++i) {
    EXPECT_EQ(applied[i].version, compiled[i].version);
    EXPECT_EQ(applied[i].name, compiled[i].name);
    EXPECT_EQ(applied[i].checksum, migration_checksum(compiled[i].sql));
    // 24 characters are the length of a time such as 2024-01-01T00:00:00.000Z, with milliseconds
    // and a closing Z.
    EXPECT_EQ(applied[i].applied_at.size(), 24u) << applied[i].applied_at;
    EXPECT_TRUE(parse_timestamp(applied[i].applied_at)) << applied[i].applied_at;
  }
  EXPECT_EQ(log.recorded, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(log.commits, 1 + 17) << "the record table, then each migration on its own";
  EXPECT_TRUE(in_autocommit());

  // The schema version is the highest one recorded, which is 17 after a full run.
  auto version = current_schema_version(*db);
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, 17);
}

TEST_F(MigrationsTest, SecondRunWritesNothing) {
  ASSERT_TRUE(run_migrations(*db));
  const auto before = rows();

  // A fresh connection, as every start-up makes one.
  db = open();
  // The new connection is important for the last check: sqlite3_total_changes64 counts from the
  // opening of a connection, so the first run's inserts do not appear in it. The log is attached
  // only now, because replacing db closes the old connection.
  WriteLog log;
  log.attach(*db);
  ASSERT_TRUE(run_migrations(*db));
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(log.commits, 0);
  EXPECT_TRUE(log.recorded.empty());
  EXPECT_EQ(sqlite3_total_changes64(db->handle()), 0);
}

// A missing table and an empty one are told apart. Without the table the version cannot be read
// and the error is SQLite's own; with an empty table the answer is 0, before the first migration.
TEST_F(MigrationsTest, SchemaVersionIsZeroWithoutRowsAndStorageWithoutTable) {
  auto missing = current_schema_version(*db);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(missing.error().message(), "storage error: no such table: schema_migration");

  create_record_table();
  auto empty = current_schema_version(*db);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, 0);
}

// The whole record is checked before the first script runs. In the first case versions 1, 3, 4 and
// 5 are missing and could be applied, yet nothing may run because version 6 is unknown. Running
// the missing ones first would change a database that belongs to a newer program.
TEST_F(MigrationsTest, RefusesUnknownOrAlteredRowsBeforeApplyingAnything) {
  const auto list = stand_ins(5);
  struct Case {
    const char* what;
    // The text "upper" is a mark of its own: the loop replaces it by the right checksum in capital
    // letters, to show that the comparison respects case.
    std::vector<std::pair<std::int64_t, std::string>> recorded;  // version, checksum ("" = the right one)
    std::string_view message;
  };
  const Case cases[] = {
      {"a newer version, other versions missing",
       {{2, ""}, {6, ""}},
       "incompatible database: schema version 6 is newer than this application supports (5); please update Korvanta"},
      {"a far newer version",
       {{1, ""}, {1000, ""}},
       "incompatible database: schema version 1000 is newer than this application supports (5); please update "
       "Korvanta"},
      {"an altered checksum",
       {{1, ""}, {3, "0" + migration_checksum(list[2].sql).substr(1)}},
       "incompatible database: migration 3 (three) does not match the applied schema"},
      {"an upper-case checksum",
       {{4, "upper"}},
       "incompatible database: migration 4 (four) does not match the applied schema"},
      {"a checksum of the script with a blank added",
       {{2, migration_checksum(std::string(list[1].sql) + " ")}},
       "incompatible database: migration 2 (two) does not match the applied schema"},
      {"the first failure in version order wins",
       {{2, "x"}, {7, ""}},
       "incompatible database: migration 2 (two) does not match the applied schema"},
      // No program writes a version below 1: the record was altered, the database is not newer.
      {"version 0",
       {{0, "x"}, {1, ""}},
       "incompatible database: migration 0 (unknown) does not match the applied schema"},
      {"a negative version",
       {{-3, "x"}},
       "incompatible database: migration -3 (unknown) does not match the applied schema"},
  };
  // Each round starts from dropped tables, so no row of the case before can cause the refusal. The
  // log is declared inside the loop and lets go of the connection before the next round drops
  // them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(
        db->exec("DROP TABLE IF EXISTS schema_migration; DROP TABLE IF EXISTS ran; "
                 "CREATE TABLE ran (version INTEGER) STRICT"));
    create_record_table();
    for (const auto& [version, checksum] : c.recorded) {
      Migration known = version >= 1 && version <= 5 ? list[static_cast<std::size_t>(version - 1)]
                                                     : Migration{version, "later", "SELECT 1;"};
      if (checksum == "upper") {
        std::string upper = migration_checksum(known.sql);
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        record(known, upper);
      } else {
        record(known, checksum);
      }
    }
    const auto before = rows();
    WriteLog log;
    log.attach(*db);

    auto result = run_migrations(*db, list);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::IncompatibleDatabase);
    EXPECT_EQ(result.error().message(), c.message);
    // Three views of the same promise: no script ran, the rows are as they were, and nothing was
    // committed, not even something without visible effect.
    EXPECT_TRUE(ran().empty());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(log.commits, 0);
  }
}

// Simulates a database migrated by a program whose scripts had Windows line endings and then
// opened by one whose scripts have plain ones. The second run must accept the recorded checksums.
TEST_F(MigrationsTest, RowsWrittenFromCrLfScriptsVerify) {
  ASSERT_TRUE(db->exec("CREATE TABLE ran (version INTEGER) STRICT"));
  auto lf = stand_ins(3);
  std::vector<std::string> crlf_texts;
  for (const auto& m : lf) {
    std::string text;
    for (char ch : m.sql) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // All texts are finished before the list below is made from them. Growing this vector moves
    // its strings, which could leave an earlier reference to one of them pointing nowhere.
    crlf_texts.push_back(std::move(text));
  }
  std::vector<Migration> crlf;
  for (std::size_t i = 0; i < lf.size(); ++i) crlf.push_back({lf[i].version, lf[i].name, crlf_texts[i]});

  ASSERT_TRUE(run_migrations(*db, crlf));
  ASSERT_TRUE(run_migrations(*db, lf));
  // Each version appears once, so the second run recognised the rows and did not apply the scripts
  // again.
  EXPECT_EQ(ran(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(MigrationsTest, AppliesEveryMissingVersionInOrderEachInItsOwnTransaction) {
  ASSERT_TRUE(db->exec("CREATE TABLE ran (version INTEGER) STRICT"));
  create_record_table();
  const auto list = stand_ins(6);
  // Versions 1, 2 and 4 are recorded without being run, so their tables never come into being.
  // That is how the checks for t1 and t4 at the end show that the runner trusts the record and
  // does not look for the tables.
  record(list[0]);
  record(list[1]);
  record(list[3]);

  WriteLog log;
  log.attach(*db);
  ASSERT_TRUE(run_migrations(*db, list));
  EXPECT_EQ(ran(), (std::vector<std::int64_t>{3, 5, 6}));
  EXPECT_EQ(log.recorded, (std::vector<std::int64_t>{3, 5, 6}));
  // Three missing migrations make three commits. There is no fourth for the record table, because
  // it was created before the log was attached.
  EXPECT_EQ(log.commits, 3);
  EXPECT_EQ(versions(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(exists("t1"));
  EXPECT_FALSE(exists("t4"));
  EXPECT_TRUE(exists("t3"));
}

// The same gap with the compiled scripts: 1, 2 and 4 are really executed, and 3 is then applied to
// a schema that already has the changes of 4. The two must therefore not depend on the order in
// which they arrive.
TEST_F(MigrationsTest, RealScriptsFillAGapBelowAnAppliedVersion) {
  const auto compiled = compiled_migrations();
  create_record_table();
  for (int v : {1, 2, 4}) {
    ASSERT_TRUE(db->exec(compiled[static_cast<std::size_t>(v - 1)].sql));
    record(compiled[static_cast<std::size_t>(v - 1)]);
  }
  WriteLog log;
  log.attach(*db);
  ASSERT_TRUE(run_migrations(*db));
  EXPECT_EQ(log.recorded, (std::vector<std::int64_t>{3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  // 17 scripts less the three already recorded leave 14, each committed by itself.
  EXPECT_EQ(log.commits, 14);
  EXPECT_TRUE(exists("accounting_export"));
  EXPECT_TRUE(exists("payment_reminder"));
}

TEST_F(MigrationsTest, FailingScriptKeepsEarlierVersionsAndNothingOfItself) {
  std::vector<Migration> list(compiled_migrations().begin(), compiled_migrations().end());
  // Position 5 is version 6. The failing statement is added at the end, so the script has already
  // created its table, index and trigger when it breaks off, and there is something to undo. The
  // text is kept in a variable of its own, which lasts until the run is over.
  const std::string broken = std::string(list[5].sql) + "\nINSERT INTO no_such_table (x) VALUES (1);\n";
  list[5].sql = broken;

  auto result = run_migrations(*db, list);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(result.error().message(), "storage error: no such table: no_such_table");
  // The five migrations before the failure were committed separately and stay. Of the sixth,
  // neither the row nor any of its objects may remain, or the next attempt would meet a table that
  // already exists.
  EXPECT_EQ(versions(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(exists("case_document"));
  EXPECT_FALSE(exists("case_document_by_job"));
  EXPECT_FALSE(exists("case_document_guard_update"));
  EXPECT_TRUE(exists("attachment"));
  EXPECT_TRUE(in_autocommit());

  // The next start resumes with the first missing version.
  ASSERT_TRUE(run_migrations(*db));
  EXPECT_EQ(versions(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
}

// Covers a failure in the COMMIT itself, when each statement of the script has passed. SQLite
// keeps the transaction open after such a refusal, so the runner has to roll back explicitly;
// otherwise the connection would stay inside it and the child table would still be visible.
TEST_F(MigrationsTest, FailedCommitIsRolledBack) {
  ASSERT_TRUE(db->exec("CREATE TABLE ran (version INTEGER) STRICT"));
  auto list = stand_ins(2);
  // A deferred foreign key violation lets every statement pass and fails the COMMIT itself.
  list[1].sql =
      "PRAGMA defer_foreign_keys = ON;\n"
      "CREATE TABLE parent (id INTEGER PRIMARY KEY) STRICT;\n"
      "CREATE TABLE child (parent_id INTEGER REFERENCES parent (id)) STRICT;\n"
      "INSERT INTO child (parent_id) VALUES (7);\n";

  auto result = run_migrations(*db, list);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "storage error: FOREIGN KEY constraint failed");
  // Version 1 was committed in its own transaction before, so it survives the rollback of version
  // 2.
  EXPECT_TRUE(in_autocommit());
  EXPECT_EQ(versions(), (std::vector<std::int64_t>{1}));
  EXPECT_FALSE(exists("child"));
}

// The record table exists already and the other connection holds the write lock, so the runner can
// read the record but cannot begin to write. The table ran is not needed, since no script gets as
// far as running.
TEST_F(MigrationsTest, LockedDatabaseFailsAtBeginAndLeavesNoTransaction) {
  create_record_table();
  auto other = open();
  ASSERT_TRUE(other->exec("BEGIN IMMEDIATE"));

  auto result = run_migrations(*db, stand_ins(2));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(result.error().message(), "storage error: database is locked");
  EXPECT_TRUE(in_autocommit());

  // The lock is released before the record is read again; it must still be empty, so the failed
  // start left no row behind.
  ASSERT_TRUE(other->exec("ROLLBACK"));
  EXPECT_TRUE(versions().empty());
}

// The columns here have no type, so SQLite stores the version '1' as text. The runner must report
// that and not convert it, as a record in this form was not written by its own table definition.
TEST_F(MigrationsTest, UnreadableRecordIsAStorageError) {
  ASSERT_TRUE(
      db->exec("CREATE TABLE schema_migration (version, name, checksum, applied_at);"
               "INSERT INTO schema_migration VALUES ('1', 'foundation', 'abc', 'x')"));
  auto result = run_migrations(*db, stand_ins(1));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "storage error: schema_migration.version is not an integer");
}

// Builds a version 8 database with case documents of every shape, then lets migration 9 rebuild
// the table: every row must come through unchanged, and the new kind and narrowed index apply.
TEST_F(MigrationsTest, RebuildOfCaseDocumentKeepsEveryRow) {
  const auto compiled = compiled_migrations();
  // Only the first eight scripts run, which leaves the table as it was before the rebuild. The
  // later call without a list applies the remaining ones.
  ASSERT_TRUE(run_migrations(*db, compiled.first(8)));
  ASSERT_TRUE(db->exec(R"sql(
    INSERT INTO organization (id, name, created_at) VALUES ('00000000-0000-7000-8000-000000000001', 'Werkstatt', 't');
    INSERT INTO device (id, organization_id, display_name, registered_at)
      VALUES ('00000000-0000-7000-8000-000000000002', '00000000-0000-7000-8000-000000000001', 'PC', 't');
    INSERT INTO actor (id, organization_id, kind, display_name, created_at)
      VALUES ('00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000001', 'local_owner', 'Ana',
        't');
    INSERT INTO customer (id, organization_id, kind, last_name, country_code, version, created_at, updated_at,
        created_by, updated_by)
      VALUES ('00000000-0000-7000-8000-000000000004', '00000000-0000-7000-8000-000000000001', 'individual', 'Kraus',
        'DE', 1, 't', 't', '00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000003');
    INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at,
        created_by, updated_by)
      VALUES ('00000000-0000-7000-8000-000000000005', '00000000-0000-7000-8000-000000000001', 'A-1',
        '00000000-0000-7000-8000-000000000004', 'anfrage', 1, 't', 't', '00000000-0000-7000-8000-000000000003',
        '00000000-0000-7000-8000-000000000003');
    INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, customer_id,
        currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, config_version, issued_at, issued_by,
        device_id)
      VALUES ('00000000-0000-7000-8000-000000000006', '00000000-0000-7000-8000-000000000001', 'invoice', 'R-1',
        '2024-01-01', '2024-01-01', '00000000-0000-7000-8000-000000000004', 'EUR', 100, 19, 119, '{}',
        '0000000000000000000000000000000000000000000000000000000000000000', 1, 't',
        '00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000002');
    INSERT INTO case_document (id, organization_id, job_id, issued_document_id, kind, title, file_name, media_type,
        size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by, archived_at)
      VALUES
      ('00000000-0000-7000-8000-0000000000d3', '00000000-0000-7000-8000-000000000001',
        '00000000-0000-7000-8000-000000000005', NULL, 'upload', 'Gutachten Müller ✓', 'gutachten.pdf',
        'application/pdf', 123456, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',
        '{"upload":{"name":"a b.pdf"}}', 3, '2024-01-01T10:00:00.000Z', '2024-02-01T10:00:00.000Z',
        '00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000003', '2024-02-01T10:00:00.000Z'),
      ('00000000-0000-7000-8000-0000000000d1', '00000000-0000-7000-8000-000000000001', NULL,
        '00000000-0000-7000-8000-000000000006', 'invoice', 'Rechnung R-1', 'R-1.pdf', 'application/pdf', 1,
        'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', '{ "issued" : true }', 1,
        '2024-01-01T10:00:00.000Z', '2024-01-01T10:00:00.000Z', '00000000-0000-7000-8000-000000000003',
        '00000000-0000-7000-8000-000000000003', NULL),
      ('00000000-0000-7000-8000-0000000000d2', '00000000-0000-7000-8000-000000000001',
        '00000000-0000-7000-8000-000000000005', NULL, 'photo_report', 'Fotos', 'fotos.pdf', 'image/webp', 9,
        'cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc', '[]', 2, 'a', 'b',
        '00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000003', NULL);
  )sql"));
  // quote() writes NULL as a word without quotation marks and text with them, so the two stay
  // distinct; joining a bare NULL with || would make the whole row NULL. typeof adds the storage
  // class of the two numbers. The inner ORDER BY fixes the order, as the rows were inserted as d3,
  // d1, d2.
  const std::string_view all_columns =
      "SELECT group_concat(quote(id) || quote(organization_id) || quote(job_id) || quote(issued_document_id) ||"
      " quote(kind) || quote(title) || quote(file_name) || quote(media_type) || quote(size_bytes) || quote(sha256) ||"
      " quote(source) || quote(version) || quote(created_at) || quote(updated_at) || quote(created_by) ||"
      " quote(updated_by) || quote(archived_at) || typeof(size_bytes) || typeof(version), '|')"
      " FROM (SELECT * FROM case_document ORDER BY id)";
  // The query folds all rows into a single text, so one step is enough and the two states compare
  // as two strings.
  auto dump = [&] {
    auto stmt = db->prepare(all_columns);
    EXPECT_TRUE(stmt && *stmt->step());
    return std::string(stmt->column_text(0));
  };
  const std::string before = dump();

  auto reminder_kind = db->exec(
      "INSERT INTO case_document (id, organization_id, job_id, kind, title, file_name, media_type, size_bytes,"
      " sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES"
      " ('00000000-0000-7000-8000-0000000000d4', '00000000-0000-7000-8000-000000000001',"
      " '00000000-0000-7000-8000-000000000005', 'reminder', 'Mahnung', 'm.pdf', 'application/pdf', 1,"
      " 'dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd', '{}', 1, 't', 't',"
      " '00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000003')");
  // This refusal also proves that the database really stands before version 9. If the kind were
  // accepted already, the comparison afterwards would say nothing about the rebuild.
  ASSERT_FALSE(reminder_kind) << "the kind 'reminder' arrives with version 9";
  // Only the beginning is compared, because SQLite goes on with the text of the constraint.
  EXPECT_TRUE(reminder_kind.error().message().starts_with("storage error: CHECK constraint failed: kind IN"));

  ASSERT_TRUE(run_migrations(*db));
  EXPECT_EQ(dump(), before);
  // The name under which the new table was filled must be gone, so a half-finished rename would
  // show here.
  EXPECT_FALSE(exists("case_document_new"));
  // SQLite drops a table's indexes and triggers together with the table, so a rebuild has to
  // create them again. One that is forgotten causes no error by itself, which is why they are
  // looked up by name.
  for (auto name : {"case_document_by_job", "case_document_one_pdf_per_issued_document", "case_document_guard_update",
                    "case_document_guard_delete", "payment_reminder"}) {
    EXPECT_TRUE(exists(name)) << name;
  }
  auto check = db->prepare("PRAGMA foreign_key_check");
  ASSERT_TRUE(check);
  EXPECT_FALSE(*check->step());
  // The guards came back with the table.
  auto deleted = db->exec("DELETE FROM case_document WHERE id = '00000000-0000-7000-8000-0000000000d2'");
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().message(), "storage error: case_document: rows are archived, not deleted");
}

// A workspace of version 11 with issued documents whose snapshots name their recipients in every
// shape the text can take; the snapshots are built by json_object, so each is the JSON of the name.
constexpr std::string_view kVersion11Documents = R"sql(
INSERT INTO organization (id, name, created_at)
  VALUES ('00000000-0000-7000-8000-000000000001', 'Werkstatt', '2024-01-01T00:00:00.000Z');
INSERT INTO device (id, organization_id, display_name, registered_at)
  VALUES ('00000000-0000-7000-8000-000000000002', '00000000-0000-7000-8000-000000000001', 'PC',
    '2024-01-01T00:00:00.000Z');
INSERT INTO actor (id, organization_id, kind, display_name, created_at)
  VALUES ('00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000001', 'local_owner', 'Ana',
    '2024-01-01T00:00:00.000Z');
INSERT INTO workspace (id, organization_id, device_id, local_actor_id, created_at)
  VALUES ('00000000-0000-7000-8000-000000000009', '00000000-0000-7000-8000-000000000001',
    '00000000-0000-7000-8000-000000000002', '00000000-0000-7000-8000-000000000003', '2024-01-01T00:00:00.000Z');
INSERT INTO customer (id, organization_id, kind, last_name, country_code, version, created_at, updated_at,
    created_by, updated_by)
  VALUES ('00000000-0000-7000-8000-000000000004', '00000000-0000-7000-8000-000000000001', 'individual', 'Kraus',
    'DE', 1, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', '00000000-0000-7000-8000-000000000003',
    '00000000-0000-7000-8000-000000000003');
CREATE TEMP TABLE named (number TEXT, snapshot TEXT, kind TEXT, gross INTEGER, corrects TEXT);
INSERT INTO named VALUES
  ('R-1', json_object('recipient', json_object('name', 'Anna Müller', 'city', 'München')), 'invoice', 119, NULL),
  ('R-2', json_object('recipient', json_object('name', 'Bäcker "Nord" \ GmbH')), 'invoice', 119, NULL),
  ('R-3', json_object('recipient', json_object('name', '')), 'invoice', 119, NULL),
  ('R-4', json_object('recipient', json_object('name', 'Ölwechsel 🚗' || char(10) || 'Zeile 2')), 'invoice', 119,
    NULL),
  ('R-5', '{}', 'invoice', 119, NULL),
  ('S-1', json_object('recipient', json_object('name', 'Anna Müller')), 'cancellation', -119,
    '00000000-0000-7000-8000-000000000101');
INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, customer_id,
    corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, config_version,
    issued_at, issued_by, device_id)
  SELECT '00000000-0000-7000-8000-0000000001' || printf('%02d', rowid), '00000000-0000-7000-8000-000000000001', kind,
    number, '2024-01-01', '2024-01-01', '00000000-0000-7000-8000-000000000004', corrects, 'EUR',
    gross - 19 * sign(gross), 19 * sign(gross), gross, snapshot,
    '0000000000000000000000000000000000000000000000000000000000000000', 1, 't',
    '00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000002'
  FROM named ORDER BY rowid;
INSERT INTO payment (id, organization_id, document_id, amount, method, received_on, recorded_at, recorded_by,
    device_id)
  VALUES ('00000000-0000-7000-8000-0000000002aa', '00000000-0000-7000-8000-000000000001',
    '00000000-0000-7000-8000-000000000102', 50, 'cash', '2024-01-02', 't', '00000000-0000-7000-8000-000000000003',
    '00000000-0000-7000-8000-000000000002');
DROP TABLE named;
)sql";

// Each document's name as the program reads it, by number; none where the column is NULL.
std::vector<std::pair<std::string, std::optional<std::string>>> recipient_names(Database& db) {
  auto stmt = db.prepare("SELECT document_number, recipient_name FROM issued_document ORDER BY document_number");
  EXPECT_TRUE(stmt);
  std::vector<std::pair<std::string, std::optional<std::string>>> names;
  while (stmt && *stmt->step()) {
    std::optional<std::string> name;
    // NULL and an empty name are different answers: R-3 has a recipient whose name is empty, R-5
    // has no recipient in its snapshot. Reading the text alone could blur the two.
    if (stmt->column_type(1) != SQLITE_NULL) name = std::string(stmt->column_text(1));
    names.emplace_back(std::string(stmt->column_text(0)), name);
  }
  return names;
}

// What the backfill must produce for kVersion11Documents, in the order of the document numbers, as
// recipient_names lists them. Quotation marks, the backslash, the line break and the characters
// beyond ASCII must come back from JSON as the plain name.
const std::vector<std::pair<std::string, std::optional<std::string>>> kBackfilledNames = {
    {"R-1", "Anna Müller"},
    {"R-2", R"(Bäcker "Nord" \ GmbH)"},
    {"R-3", ""},
    {"R-4", "Ölwechsel 🚗\nZeile 2"},
    {"R-5", std::nullopt},  // a snapshot without a recipient, as none the program writes
    {"S-1", "Anna Müller"},
};

// SQLite keeps the text of the CREATE statement as it was written, so comparing it before and
// after shows whether a trigger was restored word for word.
std::string schema_text(Database& db, std::string_view name) {
  auto stmt = db.prepare("SELECT sql FROM sqlite_schema WHERE name = ?1");
  EXPECT_TRUE(stmt && stmt->bind(1, name) && *stmt->step()) << name;
  return stmt ? std::string(stmt->column_text(0)) : std::string();
}

// The one update issued documents ever see is the backfill: their guard is back afterwards,
// exactly as it was written, and the name beside each snapshot is the snapshot's own.
TEST_F(MigrationsTest, RecipientNamesAreCopiedFromEachSnapshotAndTheGuardReturns) {
  const auto compiled = compiled_migrations();
  // The documents go in at version 11, before there is a recipient_name column, so their names can
  // only come from the migration.
  ASSERT_TRUE(run_migrations(*db, compiled.first(11)));
  ASSERT_TRUE(db->exec(kVersion11Documents));
  const std::string guard = schema_text(*db, "issued_document_immutable");

  ASSERT_TRUE(run_migrations(*db));
  EXPECT_EQ(recipient_names(*db), kBackfilledNames);
  // IS NOT counts NULL as equal to NULL, so R-5 agrees with its snapshot. With <> a name missing
  // beside a real one would give NULL, and the row would escape the count.
  auto agree = db->prepare(
      "SELECT count(*) FROM issued_document WHERE recipient_name IS NOT json_extract(snapshot, '$.recipient.name')");
  ASSERT_TRUE(agree && *agree->step());
  EXPECT_EQ(agree->column_int64(0), 0);

  EXPECT_EQ(schema_text(*db, "issued_document_immutable"), guard);
  // The guard's text alone does not prove that it works, so an update is tried as well. R-5 is
  // chosen because its name is NULL, and even filling that in must be refused.
  auto updated = db->exec("UPDATE issued_document SET recipient_name = 'Anna' WHERE document_number = 'R-5'");
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error().message(), "storage error: issued_document: issued documents are immutable");

  // The sums of the payments are answered from the index that took the old one's place.
  EXPECT_FALSE(exists("payment_by_document"));
  auto plan = db->prepare(
      "EXPLAIN QUERY PLAN SELECT COALESCE(SUM(amount), 0) FROM payment"
      " WHERE document_id = ?1 AND organization_id = ?2");
  ASSERT_TRUE(plan && *plan->step());
  // The fourth column of the plan holds its description. COVERING means that the amounts are read
  // from the index itself, without a visit to the payment table for each row.
  EXPECT_EQ(plan->column_text(3),
            "SEARCH payment USING COVERING INDEX payment_sum_by_document (document_id=? AND organization_id=?)");
  auto check = db->prepare("PRAGMA foreign_key_check");
  ASSERT_TRUE(check);
  EXPECT_FALSE(*check->step());
}

// A job's invoices are read from their own range of the job's index, whatever the workshop's other
// invoices are: the dashboard's index, ordered the same way, must not win by walking them all.
TEST_F(MigrationsTest, AJobsInvoicesAreOneRangeOfTheJobIndex) {
  // The plan is taken from a database without documents, so it rests on the schema and the query
  // alone. EXPLAIN QUERY PLAN does not run the statement, and the parameters can stay unbound.
  ASSERT_TRUE(run_migrations(*db));
  auto plan = db->prepare(
      "EXPLAIN QUERY PLAN SELECT d.id AS id FROM issued_document AS d"
      " WHERE d.organization_id = ?1 AND d.job_id = ?2 AND d.kind = 'invoice' AND NOT " +
      std::string(kDocumentCancelledSql) + " ORDER BY d.issue_date, d.document_number");
  ASSERT_TRUE(plan && *plan->step());
  // The first step must narrow the index by all three columns. A plan that used organization_id
  // alone would give the same rows but read through many more of them.
  EXPECT_EQ(plan->column_text(3), "SEARCH d USING INDEX issued_document_by_job (organization_id=? AND job_id=? AND kind=?)");
}

// The job and vehicle lists come in their indexes' order: a sort of every row before the first
// would keep a page that takes the list in pieces waiting for the whole of it.
TEST_F(MigrationsTest, TheLongListsAreReadInTheOrderOfTheirIndexes) {
  ASSERT_TRUE(run_migrations(*db));
  // Each list query is paired with the step that must appear in its plan. The two vehicle queries
  // share one index, as do the two job queries.
  const std::pair<ListQuery, std::string_view> cases[] = {
      {ListQuery::jobs, "SEARCH job USING INDEX job_list_order (organization_id=?)"},
      {ListQuery::job_items, "SEARCH job USING INDEX job_list_order (organization_id=?)"},
      {ListQuery::vehicles, "SEARCH vehicle USING INDEX vehicle_list_order (organization_id=? AND archived_at=?)"},
      {ListQuery::vehicles_with_names,
       "SEARCH vehicle USING INDEX vehicle_list_order (organization_id=? AND archived_at=?)"},
  };
  for (const auto& [query, expected] : cases) {
    auto plan = db->prepare("EXPLAIN QUERY PLAN " + list_statement(query));
    ASSERT_TRUE(plan);
    // All steps are collected, since SQLite reports a sort as a separate step that can come after
    // the search.
    std::vector<std::string> steps;
    while (*plan->step()) steps.emplace_back(plan->column_text(3));
    EXPECT_TRUE(std::ranges::any_of(steps, [&](const std::string& step) { return step == expected; }))
        << fmt::format("{}", fmt::join(steps, "\n"));
    // SQLite names a sort in its plan as a TEMP B-TREE. Finding the right index is not enough:
    // rows can be searched through it and still be sorted afterwards.
    EXPECT_FALSE(std::ranges::any_of(steps, [](const std::string& step) { return step.contains("TEMP B-TREE"); }))
        << fmt::format("{}", fmt::join(steps, "\n"));
  }
}

// Leaves the database `older` as `prepare` makes it at `version`, takes a backup of it as that
// version does and restores the backup beside it: the two files a newer program finds. Answers the
// restored file, or nothing when a step failed (the failure is reported).
fs::path restored_backup_of(const fs::path& older, std::int64_t version,
                            const std::function<void(Database&)>& prepare) {
  const fs::path folder = older.parent_path();
  fs::path backup;
  {
    auto opened = Database::open(older, kOpenFlags);
    if (!opened) {
      ADD_FAILURE() << opened.error().message();
      return {};
    }
    // A failed ASSERT inside prepare leaves only that function, and the work here goes on. The
    // version in the backup's manifest is therefore compared below, which shows a database that
    // was not fully prepared.
    prepare(*opened);
    // The store takes over the connection. The block ends before the restore, so the older file is
    // closed by then and both files are at rest when the caller opens them.
    Store store{std::move(*opened), folder};
    auto written = write_backup(store, folder / "usb");
    if (!written) {
      ADD_FAILURE() << written.error().message();
      return {};
    }
    EXPECT_EQ(written->manifest.schema_version, version);
    backup = written->directory;
  }
  const fs::path restored = folder / "restored" / "korvanta.db";
  // The restored file gets a folder of its own, because both databases carry the same file name;
  // the folder is made before restore_backup is called.
  fs::create_directories(restored.parent_path());
  if (auto restore = restore_backup(backup, restored); !restore) {
    ADD_FAILURE() << restore.error().message();
    return {};
  }
  return restored;
}

// A database left by the version before, opened as the program opens it, and a backup taken by
// that version, restored: both arrive with the names filled in.
TEST_F(MigrationsTest, AnOlderDatabaseOpenedOrRestoredFromABackupGetsItsRecipientNames) {
  const fs::path folder = testing::fresh_folder("older-database");
  const fs::path older = folder / "korvanta.db";
  const fs::path restored = restored_backup_of(older, 11, [](Database& opened) {
    ASSERT_TRUE(run_migrations(opened, compiled_migrations().first(11)));
    ASSERT_TRUE(opened.exec(kVersion11Documents));
  });
  // An empty path means that a step failed and has been reported already, so there is nothing left
  // to open.
  ASSERT_FALSE(restored.empty());

  for (const fs::path& database : {older, restored}) {
    // open_store must bring the file up to date by itself: the test makes no call to
    // run_migrations on either database after the backup.
    auto store = open_store(database);
    ASSERT_TRUE(store) << database << ": " << store.error().message();
    // If the version cannot be read, value_or turns the error into 0, which fails the comparison
    // instead of ending the test.
    EXPECT_EQ(current_schema_version(store->connection).value_or(0), compiled_migrations().back().version) << database;
    EXPECT_EQ(recipient_names(store->connection), kBackfilledNames) << database;
  }
  fs::remove_all(folder);
}

// A recipient's name may hold U+0000: the guard of version 12 read the snapshot's name only up to
// it and refused the exact copy beside it. A database of version 13, opened as the program opens
// it or restored from a backup taken at that version, takes such a document once upgraded.
TEST_F(MigrationsTest, AfterTheUpgradeADocumentWhoseNameHoldsU0000IsTakenByAnOlderOrRestoredDatabase) {
  // The same statement is used before and after the upgrade. It gives the name twice, once as a
  // JSON escape and once with char(0), so an insert is accepted only if the guard compares the two
  // in full.
  constexpr std::string_view kNulNamedDocument = R"sql(
INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, customer_id,
    currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, config_version, issued_at, issued_by,
    device_id, recipient_name)
  VALUES ('00000000-0000-7000-8000-000000000199', '00000000-0000-7000-8000-000000000001', 'invoice', 'R-9',
    '2024-01-01', '2024-01-01', '00000000-0000-7000-8000-000000000004', 'EUR', 100, 19, 119,
    '{"recipient":{"name":"Ast\u0000Zweig"}}', '0000000000000000000000000000000000000000000000000000000000000000',
    1, 't', '00000000-0000-7000-8000-000000000003', '00000000-0000-7000-8000-000000000002',
    'Ast' || char(0) || 'Zweig');
)sql";
  const fs::path folder = testing::fresh_folder("version-13-database");
  const fs::path older = folder / "korvanta.db";
  const fs::path restored = restored_backup_of(older, 13, [&](Database& opened) {
    // The database is built in two steps: the documents are inserted at version 11, without a
    // name, and the move to 13 fills the names in. R-9 is then tried under the old guard, and its
    // refusal shows that the database has the fault the upgrade must remove.
    ASSERT_TRUE(run_migrations(opened, compiled_migrations().first(11)));
    ASSERT_TRUE(opened.exec(kVersion11Documents));
    ASSERT_TRUE(run_migrations(opened, compiled_migrations().first(13)));
    auto refused = opened.exec(kNulNamedDocument);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "storage error: issued_document: recipient name differs from the snapshot");
  });
  ASSERT_FALSE(restored.empty());

  auto expected = kBackfilledNames;
  // Position 5 lies between R-5 and S-1, where the order by number puts R-9. The length 9 is given
  // because the literal would otherwise end at its zero byte, after "Ast".
  expected.insert(expected.begin() + 5, {"R-9", std::string("Ast\0Zweig", 9)});
  for (const fs::path& database : {older, restored}) {
    auto store = open_store(database);
    ASSERT_TRUE(store) << database << ": " << store.error().message();
    EXPECT_EQ(current_schema_version(store->connection).value_or(0), 17) << database;
    // The refused attempt at version 13 left no row, so the same id and number are still free
    // here. Reading the names back then shows that the part behind the zero byte was kept as well.
    auto taken = store->connection.exec(kNulNamedDocument);
    EXPECT_TRUE(taken) << database << ": " << taken.error().message();
    EXPECT_EQ(recipient_names(store->connection), expected) << database;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace korvanta::store
