#include "desktop/app_state.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "desktop/commands/body_frame.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/tests/failing_disk.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<AppState> open_in(const fs::path& folder) {
  return open_app_state(folder / "korvanta.db", std::make_unique<MemorySecretStore>());
}

void write_file(const fs::path& file, std::string_view content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
}

// The store's answer to a trivial read, or the command error the state gives instead.
std::string probe(AppState& state) {
  auto answer = run_read_body(state, [](store::Store& store) -> Result<std::string> {
    auto statement = TRY(store.connection.prepare("SELECT 'open'"));
    TRY(statement.step());
    return std::string(statement.column_text(0));
  });
  return answer ? *answer : answer.error().code;
}

// A second process holding the database's lock until the object is dropped.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& database) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      auto lock = store::lock_database_file(store::lock_path_for(database));
      char ok = lock ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char ignored;
      (void)!read(release[0], &ignored, 1);  // returns at end of file, when the parent closes it
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    if (ok != 'y') throw std::runtime_error("the child could not take the lock");
  }
  ~LockHolder() {
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST(AppState, AFreshFolderOpensWithAnEmptyLockFileBesideTheDatabase) {
  TempFolder dir;
  auto state = open_in(dir.path());
  EXPECT_EQ(probe(*state), "open");
  EXPECT_EQ(state->open_error(), std::nullopt);
  EXPECT_TRUE(state->holds_lock());
  EXPECT_EQ(state->database_path(), dir.path() / "korvanta.db");
  EXPECT_TRUE(fs::exists(dir.path() / "korvanta.db"));
  ASSERT_TRUE(fs::exists(dir.path() / "korvanta.lock"));
  EXPECT_EQ(fs::file_size(dir.path() / "korvanta.lock"), 0u);
}

TEST(AppState, AFileThatIsNoDatabaseLeavesTheStateFailedWithTheLoggedReason) {
  TempFolder dir;
  write_file(dir.path() / "korvanta.db", std::string(4096, 'x'));
  const auto lines_before = log_lines().size();
  auto state = open_in(dir.path());
  EXPECT_EQ(probe(*state), "database_unavailable");
  auto error = state->open_error();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind, CommandErrorKind::Database);
  EXPECT_EQ(error->code, "corrupt_database");
  EXPECT_TRUE(error->message.starts_with("database integrity check failed: ")) << error->message;
  EXPECT_EQ(log_lines().size(), lines_before + 1);
  EXPECT_EQ(last_log_message(), "ERROR " + error->message);
  EXPECT_TRUE(state->holds_lock());
}

TEST(AppState, ALockHeldByAnotherProcessLocksThisOneOutForGood) {
  TempFolder dir;
  const auto lines_before = log_lines().size();
  std::unique_ptr<AppState> state;
  {
    LockHolder other(dir.path() / "korvanta.db");
    state = open_in(dir.path());
  }
  const CommandError in_use{CommandErrorKind::Database, "database_in_use",
                            "the database is already open in another Korvanta window", {}};
  EXPECT_EQ(state->open_error(), in_use);
  EXPECT_FALSE(state->holds_lock());
  EXPECT_EQ(probe(*state), "database_unavailable");
  EXPECT_FALSE(fs::exists(dir.path() / "korvanta.db"));
  EXPECT_EQ(log_lines().size(), lines_before);
  // The other process is gone, but without the lock there is no way back short of a restart.
  reopen_database(*state);
  EXPECT_EQ(probe(*state), "database_unavailable");
  EXPECT_EQ(state->open_error(), in_use);
}

TEST(AppState, ALockLeftByAnEndedProcessIsTakenAgain) {
  TempFolder dir;
  { LockHolder ended(dir.path() / "korvanta.db"); }
  auto state = open_in(dir.path());
  EXPECT_EQ(probe(*state), "open");
}

TEST(AppState, CloseLeavesTheOpenErrorAloneAndReopenOpensAgain) {
  TempFolder dir;
  auto state = open_in(dir.path());
  close_database(*state);
  EXPECT_EQ(probe(*state), "database_unavailable");
  close_database(*state);
  EXPECT_EQ(state->open_error(), std::nullopt);
  reopen_database(*state);
  EXPECT_EQ(probe(*state), "open");
  // Reopening an open store closes it first and opens again.
  reopen_database(*state);
  EXPECT_EQ(probe(*state), "open");
}

TEST(AppState, AFailingReopenReplacesTheErrorAndASuccessfulOneClearsIt) {
  TempFolder dir;
  write_file(dir.path() / "korvanta.db", std::string(4096, 'x'));
  auto state = open_in(dir.path());
  ASSERT_EQ(state->open_error()->code, "corrupt_database");

  // With the bad file gone the reopen creates a fresh database and forgets the error.
  fs::remove(dir.path() / "korvanta.db");
  state->set_open_error(command_error(CommandErrorKind::Database, "corrupt_database", "earlier"));
  reopen_database(*state);
  EXPECT_EQ(probe(*state), "open");
  EXPECT_EQ(state->open_error(), std::nullopt);

  close_database(*state);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dir.path() / (std::string("korvanta.db") + suffix));
  write_file(dir.path() / "korvanta.db", "not a database either, but longer than a header of sixteen bytes");
  reopen_database(*state);
  EXPECT_EQ(probe(*state), "database_unavailable");
  ASSERT_TRUE(state->open_error().has_value());
  EXPECT_EQ(state->open_error()->code, "corrupt_database");
}

// The write-ahead log cannot be opened while a folder stands under its name: a storage failure
// that passes once the folder is gone, as a full disk passes once space is freed. The next command
// opens then, whichever it is; a failure that describes the file is not retried, and a store that
// was closed is opened again only by a reopen.
TEST(AppState, AStorageFailureIsRetriedAndOpensOnceItsCauseIsGone) {
  TempFolder dir;
  const fs::path wal_folder = dir.path() / "korvanta.db-wal";
  { open_in(dir.path()); }
  fs::create_directory(wal_folder);
  auto state = open_in(dir.path());
  const CommandError storage{CommandErrorKind::Internal, "internal", "storage error: unable to open database file", {}};
  EXPECT_EQ(state->open_error(), storage);
  ASSERT_EQ(probe(*state), "database_unavailable");
  EXPECT_EQ(state->open_error(), storage);

  fs::remove(wal_folder);
  EXPECT_EQ(probe(*state), "open");
  EXPECT_EQ(state->open_error(), std::nullopt);

  // A damaged file stays reported until a reopen, even once the file is sound again.
  close_database(*state);
  const fs::path database = dir.path() / "korvanta.db";
  fs::rename(database, dir.path() / "sound.db");
  write_file(database, std::string(4096, 'x'));
  reopen_database(*state);
  ASSERT_EQ(state->open_error()->code, "corrupt_database");
  fs::rename(dir.path() / "sound.db", database);
  EXPECT_EQ(probe(*state), "database_unavailable");
  EXPECT_EQ(state->open_error()->code, "corrupt_database");
  reopen_database(*state);
  EXPECT_EQ(probe(*state), "open");

  // Closed after a failure that may pass (a restore, an update under way): no command opens it.
  close_database(*state);
  fs::create_directory(wal_folder);
  reopen_database(*state);
  ASSERT_EQ(state->open_error(), storage);
  close_database(*state);
  fs::remove(wal_folder);
  EXPECT_EQ(probe(*state), "database_unavailable");
  reopen_database(*state);
  EXPECT_EQ(probe(*state), "open");
}

// A lock file that could not be made (here a folder in its place, as a full disk or an I/O error
// refuses one) is tried again by the next command, which then opens the database. Should another
// process have taken the lock meanwhile, that is final as at start-up.
TEST(AppState, ALockThatCouldNotBeMadeIsTriedAgainByTheNextCommand) {
  const CommandError failed{CommandErrorKind::Database, "lock_failed", "Is a directory", {}};
  const CommandError in_use{CommandErrorKind::Database, "database_in_use",
                            "the database is already open in another Korvanta window", {}};
  TempFolder dir;
  const fs::path lock = dir.path() / "korvanta.lock";
  fs::create_directory(lock);
  auto state = open_in(dir.path());
  EXPECT_EQ(state->open_error(), failed);
  EXPECT_FALSE(state->holds_lock());
  EXPECT_EQ(probe(*state), "database_unavailable");
  EXPECT_EQ(state->open_error(), failed);
  EXPECT_FALSE(fs::exists(dir.path() / "korvanta.db"));
  // A reopen needs the lock; only a command's retry takes it.
  fs::remove(lock);
  reopen_database(*state);
  EXPECT_EQ(state->open_error(), failed);
  EXPECT_EQ(probe(*state), "open");
  EXPECT_TRUE(state->holds_lock());
  EXPECT_EQ(state->open_error(), std::nullopt);
  EXPECT_TRUE(fs::is_regular_file(lock));

  TempFolder other_dir;
  fs::create_directory(other_dir.path() / "korvanta.lock");
  auto other = open_in(other_dir.path());
  ASSERT_EQ(other->open_error(), failed);
  fs::remove(other_dir.path() / "korvanta.lock");
  {
    LockHolder holder(other_dir.path() / "korvanta.db");
    EXPECT_EQ(probe(*other), "database_unavailable");
    EXPECT_EQ(other->open_error(), in_use);
  }
  EXPECT_EQ(probe(*other), "database_unavailable");
  EXPECT_EQ(other->open_error(), in_use);
  EXPECT_FALSE(other->holds_lock());
}

// A COMMIT whose sync failed may be stored after all: the store it leaves unsettled is opened
// again from the disk before the next command runs, and that command runs.
TEST(AppState, AStoreUnsettledByItsCommitIsOpenedAgainBeforeTheNextCommand) {
  store::testing::FailingDisk disk;
  TempFolder dir;
  auto state = open_in(dir.path());
  auto insert = [&](std::int64_t v) {
    return run_write_body(*state, [v](store::Transaction& tx) -> Result<std::int64_t> {
      auto create = TRY(tx.prepare("CREATE TABLE IF NOT EXISTS probe_rows (v INTEGER)"));
      TRY(create.run());
      auto stmt = TRY(tx.prepare("INSERT INTO probe_rows (v) VALUES (?1)"));
      TRY(stmt.bind(1, v));
      TRY(stmt.run());
      return v;
    });
  };
  ASSERT_TRUE(insert(1));
  disk.fail(store::testing::DiskFault::sync_fails);
  const auto failed = insert(2);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (CommandError{CommandErrorKind::Internal, "internal", "storage error: disk I/O error", {}}));
  {
    auto guard = state->lock_store();
    ASSERT_TRUE(guard.is_open());
    EXPECT_TRUE(guard.store().connection.in_failed_state());
  }
  EXPECT_EQ(probe(*state), "open");
  EXPECT_EQ(state->open_error(), std::nullopt);
  auto guard = state->lock_store();
  ASSERT_TRUE(guard.is_open());
  EXPECT_FALSE(guard.store().connection.in_failed_state());
}

TEST(AppState, PendingRestoreHoldsAtMostOneChoiceUntilTakenOrCleared) {
  TempFolder dir;
  auto state = open_in(dir.path());
  EXPECT_EQ(state->take_pending_restore(), std::nullopt);
  state->set_pending_restore({dir.path() / "a"});
  state->set_pending_restore({dir.path() / "b"});
  auto taken = state->take_pending_restore();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->directory, dir.path() / "b");
  EXPECT_EQ(state->take_pending_restore(), std::nullopt);
  state->set_pending_restore({dir.path() / "c"});
  state->clear_pending_restore();
  EXPECT_EQ(state->take_pending_restore(), std::nullopt);
}

}  // namespace
}  // namespace korvanta::desktop
