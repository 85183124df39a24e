// Restoring a backup and recovering an interrupted restore: the files beside the database at
// every point a crash can stop the restore, and what recovery makes of each.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "base/tests/small_tmpfs.hpp"
#include "store/backup/recover_restore.hpp"
#include "store/backup/restore_backup.hpp"
#include "store/backup/write_backup.hpp"
#include "store/files/file_store.hpp"
#include "store/migrate.hpp"
#include "store/backup/verify_backup.hpp"
#include "store/tests/backup_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using testing::BackupFixture;
using testing::failure_text;
using testing::file_text;
using testing::folder_listing;
using testing::FolderFixture;
using testing::put_file;

// The database files beside D, by the suffix appended to D's name ("" for D itself).
std::vector<std::string> database_files(const fs::path& database) {
  std::vector<std::string> names;
  const std::string base = database.filename().string();
  for (const auto& entry : fs::directory_iterator(database.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(base)) continue;
    std::string suffix = name.substr(base.size());
    // The stamp of a previous database differs from run to run.
    if (suffix.starts_with(".pre-restore-")) suffix.replace(13, 19, std::string(19, '#'));
    names.push_back(suffix);
  }
  std::ranges::sort(names);
  return names;
}

class Restore : public BackupFixture {
 protected:
  void SetUp() override {
    BackupFixture::SetUp();
    if (HasFatalFailure()) return;
    database = folder / "korvanta.db";
    photo = add_photo("photo bytes");
    logo = add_photo("logo bytes");
    set_logo(logo);
    auto written = write_backup(*store, folder / "usb");
    ASSERT_TRUE(written) << written.error().message();
    backup = written->directory;
    // After the backup: a second customer that the restore takes away again.
    add_customer();
    store.reset();
  }

  void add_customer() {
    exec(fmt::format("INSERT INTO customer (id, organization_id, kind, country_code, version, created_at, updated_at, "
                     "created_by, updated_by) VALUES ('{0}', '{1}', 'business', 'DE', 1, '{3}', '{3}', '{2}', '{2}')",
                     uuid_string(new_id()), uuid_string(workspace.organization_id),
                     uuid_string(workspace.local_actor_id), "2026-01-02T00:00:00.000Z"));
  }

  // The customers of the database at D, opened as the program opens it; -1 when it does not open.
  std::int64_t customers() {
    auto opened = open_store(database);
    if (!opened) {
      last_open_error = opened.error().message();
      return -1;
    }
    auto count = opened->connection.prepare("SELECT COUNT(*) FROM customer");
    EXPECT_TRUE(count && count->step().value_or(false));
    return count ? count->column_int64(0) : -1;
  }

  std::string journal_text() { return file_text(path_with_suffix(database, journal_suffix)); }

  fs::path database;
  std::string last_open_error;
  fs::path backup;
  std::string photo;
  std::string logo;
};

TEST_F(Restore, TheBackupReplacesTheDatabaseWhichIsKeptUnderItsStampedName) {
  // Left by an earlier attempt that failed before its journal.
  put_file(path_with_suffix(database, ".restore-tmp"), "stale");
  put_file(path_with_suffix(database, ".restore-tmp-wal"), "stale");
  ASSERT_EQ(customers(), 2) << last_open_error;

  auto restored = restore_backup(backup, database);
  ASSERT_TRUE(restored) << restored.error().message();
  ASSERT_TRUE(restored->previous_database.has_value());
  const std::string previous = restored->previous_database->string();
  EXPECT_TRUE(previous.starts_with(database.string() + ".pre-restore-")) << previous;
  EXPECT_EQ(previous.size(), database.string().size() + 13 + 19);
  EXPECT_EQ(restored->manifest.files.front().name, "korvanta.db");
  EXPECT_EQ(database_files(database), (std::vector<std::string>{"", ".pre-restore-###################"}));
  EXPECT_EQ(customers(), 1);
  auto former = open_store(*restored->previous_database);
  ASSERT_TRUE(former) << former.error().message();
}

// A workspace SQLite analysed holds its statistics tables: it backs up, restores, and the restored
// database, statistics and all, backs up again.
TEST_F(Restore, ADatabaseSqliteAnalysedBacksUpAndRestores) {
  fs::path analysed;
  {
    auto opened = open_store(database);
    ASSERT_TRUE(opened) << opened.error().message();
    ASSERT_EQ(failure_text(opened->connection.exec("ANALYZE; PRAGMA optimize;")), "<ok>");
    auto written = write_backup(*opened, folder / "usb-analysed");
    ASSERT_TRUE(written) << written.error().message();
    analysed = written->directory;
  }
  ASSERT_EQ(failure_text(restore_backup(backup, database)), "<ok>");
  ASSERT_EQ(failure_text(restore_backup(analysed, database)), "<ok>");
  EXPECT_EQ(customers(), 2);
  auto restored = open_store(database);
  ASSERT_TRUE(restored) << restored.error().message();
  EXPECT_EQ(failure_text(write_backup(*restored, folder / "usb-again")), "<ok>");
}

TEST_F(Restore, OnlyMissingOrDamagedStoredFilesAreWrittenBack) {
  const fs::path photo_path = stored_file_path(folder, photo).value();
  const fs::path logo_path = stored_file_path(folder, logo).value();
  fs::remove(photo_path);
  struct stat before {};
  ASSERT_EQ(::stat(logo_path.c_str(), &before), 0);
  const fs::path unlisted = stored_file_path(folder, std::string(64, 'e')).value();
  fs::create_directories(unlisted.parent_path());
  put_file(unlisted, "not in the backup");

  ASSERT_EQ(failure_text(restore_backup(backup, database)), "<ok>");
  EXPECT_EQ(file_text(photo_path), "photo bytes");
  struct stat after {};
  ASSERT_EQ(::stat(logo_path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // intact: not written again
  EXPECT_TRUE(fs::exists(unlisted));

  put_file(logo_path, "damaged!!!");
  ASSERT_TRUE(restore_backup(backup, database));
  EXPECT_EQ(file_text(logo_path), "logo bytes");
}

TEST_F(Restore, RefusalsBeforeTheJournalLeaveTheDatabaseAsItWas) {
  // A backup of a database without a workspace.
  const fs::path empty_folder = folder / "empty";
  fs::create_directories(empty_folder);
  fs::path empty_backup;
  {
    auto empty = open_store(empty_folder / "korvanta.db");
    ASSERT_TRUE(empty) << empty.error().message();
    auto written = write_backup(*empty, folder / "usb-empty");
    ASSERT_TRUE(written) << written.error().message();
    empty_backup = written->directory;
  }
  const fs::path photo_path = stored_file_path(folder, photo).value();
  fs::remove(photo_path);
  EXPECT_EQ(failure_text(restore_backup(empty_backup, database)), "backup error: backup contains no workspace");
  EXPECT_FALSE(fs::exists(photo_path));

  // The backup's copy of a file the store lacks cannot be read.
  fs::remove(backup / "attachments" / photo);
  fs::create_directory(backup / "attachments" / photo);
  EXPECT_TRUE(failure_text(restore_backup(backup, database)).starts_with("backup error: "));

  put_file(path_with_suffix(database, journal_suffix), "{}");
  EXPECT_EQ(failure_text(restore_backup(empty_backup, database)),
            "backup error: a restore was interrupted; run recovery before opening the database");
  fs::remove(path_with_suffix(database, journal_suffix));
  EXPECT_EQ(customers(), 2);
}

TEST_F(Restore, WithoutADatabaseNothingIsMovedAside) {
  fs::remove(database);
  auto restored = restore_backup(backup, database);
  ASSERT_TRUE(restored) << restored.error().message();
  EXPECT_EQ(restored->previous_database, std::nullopt);
  EXPECT_EQ(customers(), 1);

  fs::remove(database);
  ASSERT_FALSE(restore_backup(backup, database, RestoreStop::after_journal));
  EXPECT_EQ(journal_text().substr(0, 31), R"({"previous":null,"started_at":")");
  EXPECT_EQ(failure_text(recover_interrupted_restore(database)), "<ok>");
  EXPECT_EQ(customers(), 1);
}

// A disk with room for part of the backup's database: the copy fails with the system's own error,
// not the "Input/output error" of a copy cut short, and the database is not touched.
TEST_F(Restore, ADiskThatFillsUpDuringTheCopyIsNoSpaceLeft) {
  const fs::path small = folder / "klein";
  const std::size_t room = 64 * 1024;
  ASSERT_GT(fs::file_size(backup / "korvanta.db"), room);
  const korvanta::testing::SmallTmpfs disk(small, room);
  if (!disk.skip_reason().empty()) GTEST_SKIP() << disk.skip_reason();
  EXPECT_EQ(failure_text(restore_backup(backup, small / "korvanta.db")),
            "backup error: copy backup: No space left on device");
  EXPECT_FALSE(fs::exists(small / "korvanta.db"));
}

// The data folder moved to `to` until dropped, and `database` with it.
class MovedFolder {
 public:
  MovedFolder(const fs::path& from, fs::path to, fs::path& database)
      : from_(from), to_(std::move(to)), database_(database), home_(database) {
    fs::rename(from_, to_);
    database_ = to_ / home_.filename();
  }
  MovedFolder(const MovedFolder&) = delete;
  MovedFolder& operator=(const MovedFolder&) = delete;
  ~MovedFolder() {
    fs::rename(to_, from_);
    database_ = home_;
  }

 private:
  fs::path from_;
  fs::path to_;
  fs::path& database_;
  fs::path home_;
};

// Each stop is settled in the folder the restore ran in, and as well after the data folder was
// moved between the interruption and the recovery: only putting the previous database back
// depends on the path the journal names, and no stop leaves that to do.
TEST_F(Restore, EveryStopIsSettledByRecovery) {
  const struct {
    RestoreStop stop;
    bool opens_before_recovery;
    RecoveryOutcome outcome;
    std::int64_t customers;  // 1: the backup's database, 2: the one from before
  } cases[] = {
      {RestoreStop::before_journal, true, RecoveryOutcome::NothingToRecover, 2},
      {RestoreStop::inside_journal, true, RecoveryOutcome::NothingToRecover, 2},
      {RestoreStop::after_journal, false, RecoveryOutcome::RolledBack, 2},
      {RestoreStop::after_move_aside, false, RecoveryOutcome::RestoreCompleted, 1},
      {RestoreStop::before_move_in, false, RecoveryOutcome::RestoreCompleted, 1},
      {RestoreStop::before_journal_end, false, RecoveryOutcome::RestoreCompleted, 1},
  };
  const fs::path pristine = folder / "pristine.db";
  fs::copy_file(database, pristine);
  for (const bool moved : {false, true}) for (const auto& c : cases) {
    const auto label = fmt::format("stop {}{}", static_cast<int>(c.stop), moved ? ", folder moved" : "");
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with("korvanta.db")) fs::remove(entry.path());
    }
    fs::copy_file(pristine, database);

    EXPECT_EQ(failure_text(restore_backup(backup, database, c.stop)), "backup error: restore stopped") << label;
    EXPECT_EQ(customers() != -1, c.opens_before_recovery) << label;
    std::optional<MovedFolder> elsewhere;
    if (moved) elsewhere.emplace(folder, folder.string() + "-moved", database);
    auto outcome = recover_interrupted_restore(database);
    ASSERT_TRUE(outcome) << label << ": " << outcome.error().message();
    EXPECT_EQ(*outcome, c.outcome) << label;
    EXPECT_FALSE(fs::exists(path_with_suffix(database, journal_suffix))) << label;
    EXPECT_EQ(customers(), c.customers) << label;
    EXPECT_EQ(recover_interrupted_restore(database), RecoveryOutcome::NothingToRecover) << label;
  }
}

TEST_F(Restore, SideFilesTravelWithTheDatabaseTheyBelongTo) {
  // Stopped after D was moved aside: its write-ahead log, still under D's name, would be replayed
  // into the restored database. Recovery moves it to the previous database.
  ASSERT_FALSE(restore_backup(backup, database, RestoreStop::after_move_aside));
  put_file(path_with_suffix(database, "-wal"), "old log");
  ASSERT_EQ(recover_interrupted_restore(database), RecoveryOutcome::RestoreCompleted);
  EXPECT_EQ(database_files(database),
            (std::vector<std::string>{"", ".pre-restore-###################", ".pre-restore-###################-wal"}));
  EXPECT_EQ(customers(), 1);

  // Put back: with the staging copy gone and no D, the previous database returns to D, its side
  // files with it.
  ASSERT_FALSE(restore_backup(backup, database, RestoreStop::before_move_in));
  fs::remove(path_with_suffix(database, staging_suffix));
  const auto journal = parse_restore_journal(journal_text());
  ASSERT_TRUE(journal && journal->previous);
  put_file(path_with_suffix(*journal->previous, "-shm"), "its shared memory");
  ASSERT_EQ(recover_interrupted_restore(database), RecoveryOutcome::RolledBack);
  EXPECT_EQ(database_files(database), (std::vector<std::string>{"", "-shm", ".pre-restore-###################",
                                                                ".pre-restore-###################-wal"}));
  EXPECT_EQ(file_text(path_with_suffix(database, "-shm")), "its shared memory");
}

// After the data folder moved: a side file under D's name joins the previous database in the new
// folder; putting the previous database back, the one row that renames the path the journal
// names, refuses a path outside the folder, and the journal stays.
TEST_F(Restore, AMovedFolderKeepsSideFilesWithThePreviousDatabaseAndRefusesToPutItBack) {
  ASSERT_FALSE(restore_backup(backup, database, RestoreStop::after_move_aside));
  put_file(path_with_suffix(database, "-wal"), "old log");
  {
    MovedFolder elsewhere(folder, folder.string() + "-moved", database);
    ASSERT_EQ(recover_interrupted_restore(database), RecoveryOutcome::RestoreCompleted);
    EXPECT_EQ(database_files(database),
              (std::vector<std::string>{"", ".pre-restore-###################", ".pre-restore-###################-wal"}));
    EXPECT_EQ(customers(), 1);
  }

  ASSERT_FALSE(restore_backup(backup, database, RestoreStop::before_move_in));
  fs::remove(path_with_suffix(database, staging_suffix));
  const std::string journal = journal_text();
  MovedFolder elsewhere(folder, folder.string() + "-moved", database);
  EXPECT_EQ(failure_text(recover_interrupted_restore(database)),
            "backup error: invalid restore journal: the previous database is not the database's own pre-restore copy");
  EXPECT_EQ(journal_text(), journal);
  EXPECT_FALSE(fs::exists(database));
}

TEST_F(Restore, AJournalThatCannotBeTrustedIsRefusedAndStays) {
  const fs::path journal = path_with_suffix(database, journal_suffix);
  const std::string stamp = "20260131-081500-042";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "backup error: invalid restore journal: "},
      {R"({"previous":null})", "backup error: invalid restore journal: missing field `started_at`"},
      {R"({"started_at":"2026-01-31T08:15:00.042Z","started_at":"2026-01-31T08:15:00.042Z"})",
       "backup error: invalid restore journal: duplicate field `started_at`"},
      {fmt::format(R"({{"previous":"{}","started_at":"2026-01-31T08:15:00.042Z"}})", (folder / "elsewhere.db").string()),
       "backup error: invalid restore journal: the previous database is not the database's own pre-restore copy"},
      {fmt::format(R"({{"previous":"{}.pre-restore-{}/../../x","started_at":"2026-01-31T08:15:00.042Z"}})",
                   database.string(), stamp),
       "backup error: invalid restore journal: the previous database is not the database's own pre-restore copy"},
      {R"({"previous":null,"started_at":"2026-01-31T08:15:00.042Z","note":1})",
       "backup error: cannot recover: neither restored nor previous database found"},
  };
  fs::remove(database);
  for (const auto& c : cases) {
    put_file(journal, c.text);
    const std::string failure = failure_text(recover_interrupted_restore(database));
    EXPECT_TRUE(failure.starts_with(c.message)) << c.text << "\n" << failure;
    EXPECT_EQ(file_text(journal), c.text);
  }
}

// Databases an older program made: migrated only so far, with a workspace.
class OlderBackups : public FolderFixture {};

TEST_F(OlderBackups, AnOlderSchemaVerifiesAndIsRestoredAtTheCurrentOne) {
  const auto migrations = compiled_migrations();
  const std::int64_t newest = migrations.back().version;
  for (const std::int64_t version : {std::int64_t{1}, newest / 2, newest - 1}) {
    SCOPED_TRACE(version);
    const fs::path older = folder / ("v" + std::to_string(version));
    fs::create_directories(older / "restored");
    fs::path backup;
    {
      auto db = Database::open(older / "korvanta.db", kStoreOpenFlags);
      ASSERT_TRUE(db) << db.error().message();
      ASSERT_EQ(failure_text(run_migrations(*db, migrations.first(static_cast<std::size_t>(version)))), "<ok>");
      Store store{std::move(*db), older};
      ASSERT_EQ(failure_text(create_workspace(store, {"Alte Werkstatt", "PC", "Inhaber"})), "<ok>");
      auto written = write_backup(store, older / "usb");
      ASSERT_TRUE(written) << written.error().message();
      EXPECT_EQ(written->manifest.schema_version, version);
      backup = written->directory;
    }
    EXPECT_EQ(failure_text(verify_backup(backup)), "<ok>");
    const fs::path database = older / "restored" / "korvanta.db";
    ASSERT_EQ(failure_text(restore_backup(backup, database)), "<ok>");
    auto restored = open_store(database);
    ASSERT_TRUE(restored) << restored.error().message();
    EXPECT_EQ(failure_text(store_schema_version(*restored)), "<ok>");
    EXPECT_EQ(store_schema_version(*restored).value_or(-1), newest);
  }
}

}  // namespace
}  // namespace korvanta::store
