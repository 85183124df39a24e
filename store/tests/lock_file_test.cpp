#include "store/lock_file.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/tests/temp_folder.hpp"
#include "store/tests/lock_file_changes.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;


// What a second process sees when it tries the lock: 0 locked, 1 in use, 2 other failure.
int lock_in_child(const fs::path& path) {
  pid_t pid = fork();
  if (pid == 0) {
    auto lock = lock_database_file(path);
    _exit(lock ? 0 : lock.error().failure == LockFailure::InUse ? 1 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LockFile, PathReplacesTheExtension) {
  EXPECT_EQ(lock_path_for("/data/korvanta.db"), fs::path("/data/korvanta.lock"));
  EXPECT_EQ(lock_path_for("korvanta"), fs::path("korvanta.lock"));
}

TEST(LockFile, SecondProcessIsRefusedWhileHeldAndLocksAfterRelease) {
  const korvanta::testing::TempFolder folder;
  const auto path = folder.path() / "korvanta.lock";
  {
    auto lock = lock_database_file(path);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock_in_child(path), 1);
  }
  // A lock file left behind by an ended holder is taken again without complaint.
  EXPECT_EQ(lock_in_child(path), 0);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u) << "the lock file is never written";
}

// The lock file is only a name: one deleted, or replaced by a new file, under a running holder
// still keeps a second process out, and the lock is free again once the holder is gone.
TEST(LockFile, ALockFileDeletedOrReplacedUnderTheHolderStillKeepsOthersOut) {
  for (const auto& c : store::testing::kLockFileChanges) {
    SCOPED_TRACE(c.name);
    const korvanta::testing::TempFolder dir;
    const auto path = dir.path() / "korvanta.lock";
    {
      auto lock = lock_database_file(path);
      ASSERT_TRUE(lock);
      c.change(path);
      EXPECT_EQ(lock_in_child(path), 1);
    }
    EXPECT_EQ(lock_in_child(path), 0);
  }
}

TEST(LockFile, UnopenablePathFails) {
  auto lock = lock_database_file("/nonexistent-folder-korvanta/korvanta.lock");
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().failure, LockFailure::Failed);
  EXPECT_EQ(lock.error().os_text, "No such file or directory");
}

}  // namespace
}  // namespace korvanta::store
