#include "store/lock_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/tests/temp_folder.hpp"
#include "store/tests/lock_file_changes.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;


// What a second process sees when it tries the lock.
struct Attempt {
  int outcome = -1;  // 0 locked, 1 in use, 2 other failure, -1 still waiting at the deadline
  std::string os_text;
};

// The attempt of a second process, which is killed when it has not answered within five seconds.
Attempt lock_in_child(const fs::path& path) {
  int text[2];
  if (pipe(text) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(text[0]);
    alarm(5);
    auto lock = lock_database_file(path);
    if (!lock) (void)!write(text[1], lock.error().os_text.data(), lock.error().os_text.size());
    _exit(lock ? 0 : lock.error().failure == LockFailure::InUse ? 1 : 2);
  }
  close(text[1]);
  Attempt attempt;
  char buffer[256];
  for (ssize_t n; (n = read(text[0], buffer, sizeof buffer)) > 0;) attempt.os_text.append(buffer, static_cast<std::size_t>(n));
  close(text[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  attempt.outcome = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return attempt;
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
    EXPECT_EQ(lock_in_child(path).outcome, 1);
  }
  // A lock file left behind by an ended holder is taken again without complaint.
  EXPECT_EQ(lock_in_child(path).outcome, 0);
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
      EXPECT_EQ(lock_in_child(path).outcome, 1);
    }
    EXPECT_EQ(lock_in_child(path).outcome, 0);
  }
}

// Whatever stands in the lock file's place, the answer comes at once: anything but a regular file
// is a lock that cannot be taken, and stays as it was.
TEST(LockFile, AnythingButARegularFileInItsPlaceIsRefusedAtOnce) {
  struct Case {
    const char* name;
    // Puts it there; a descriptor to close after the attempt, or -1.
    int (*put)(const fs::path& lock);
    std::string os_text;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& lock) { return mkfifo(lock.c_str(), 0644) == 0 ? -1 : -2; }, "not a regular file"},
      // A reader lets an open for writing through at once.
      {"a FIFO with a reader",
       [](const fs::path& lock) { return mkfifo(lock.c_str(), 0644) == 0 ? open(lock.c_str(), O_RDONLY | O_NONBLOCK) : -2; },
       "not a regular file"},
      {"a link to a file",
       [](const fs::path& lock) {
         { std::ofstream target(lock.string() + ".target"); }
         fs::create_symlink(lock.string() + ".target", lock);
         return -1;
       },
       "not a regular file"},
      {"a folder", [](const fs::path& lock) { return fs::create_directory(lock) ? -1 : -2; }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const korvanta::testing::TempFolder dir;
    const auto path = dir.path() / "korvanta.lock";
    const int reader = c.put(path);
    ASSERT_NE(reader, -2) << "cannot put it in place";
    const auto type = fs::symlink_status(path).type();
    const Attempt attempt = lock_in_child(path);
    if (reader >= 0) close(reader);
    EXPECT_EQ(attempt.outcome, 2);
    EXPECT_EQ(attempt.os_text, c.os_text);
    EXPECT_EQ(fs::symlink_status(path).type(), type);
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
