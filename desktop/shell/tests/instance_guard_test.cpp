/*
 * Exercises the lock and the socket that let one instance run and later starts signal it. A claim
 * has three outcomes: a guard, a null pointer when another holder has the lock, or an error.
 * Signals wait at the socket until the guard's holder accepts them, and destroying the guard gives
 * up both lock and socket. The paths lie in a temporary folder, away from a running program's own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/tests/temp_folder.hpp"
#include "desktop/shell/instance_guard.hpp"

namespace korvanta::desktop::shell {
namespace {

namespace fs = std::filesystem;

class InstanceGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths = {folder / "app.korvanta.desktop.instance", folder / "app.korvanta.desktop.instance.socket"};
  }

  korvanta::testing::TempFolder temp;
  // Refers to the path `temp` supplies, so `temp` has to be declared, and thereby built, first.
  const fs::path& folder = temp.path();
  InstancePaths paths;
};

TEST_F(InstanceGuardTest, SecondClaimFindsTheFirstAndItsRequestArrives) {
  auto first = InstanceGuard::claim(paths);
  ASSERT_TRUE(first.has_value()) << first.error().text;
  ASSERT_NE(*first, nullptr);
  EXPECT_EQ((*first)->accept_requests(), 0);

  // flock belongs to the open file, so a second open in this process is refused like another
  // process would be.
  auto second = InstanceGuard::claim(paths);
  ASSERT_TRUE(second.has_value()) << second.error().text;
  // A lock already held is no error: the claim succeeds with a null pointer, which tells the
  // caller to signal instead.
  EXPECT_EQ(*second, nullptr);

  ASSERT_TRUE(signal_running_instance(paths).has_value());
  ASSERT_TRUE(signal_running_instance(paths).has_value());
  // Accepting takes all waiting requests at once and returns their number, so two signals give 2
  // and the next call gives 0.
  EXPECT_EQ((*first)->accept_requests(), 2);
  EXPECT_EQ((*first)->accept_requests(), 0);
}

TEST_F(InstanceGuardTest, EndedInstanceFreesTheLockAndItsSocket) {
  {
    auto first = InstanceGuard::claim(paths);
    ASSERT_TRUE(first.has_value() && *first != nullptr);
    EXPECT_TRUE(fs::exists(paths.socket));
  }
  // The guard's destructor ran at the end of the block and removed the socket file.
  EXPECT_FALSE(fs::exists(paths.socket));
  auto again = InstanceGuard::claim(paths);
  ASSERT_TRUE(again.has_value()) << again.error().text;
  EXPECT_NE(*again, nullptr);
}

TEST_F(InstanceGuardTest, LeftoverSocketFileOfACrashedStartIsReplaced) {
  // An ordinary file at the socket's path would block a bind, and nobody holds the lock, so the
  // claim has to clear it away.
  std::ofstream(paths.socket) << "stale";
  auto guard = InstanceGuard::claim(paths);
  ASSERT_TRUE(guard.has_value()) << guard.error().text;
  ASSERT_NE(*guard, nullptr);
  ASSERT_TRUE(signal_running_instance(paths).has_value());
  EXPECT_EQ((*guard)->accept_requests(), 1);
}

TEST_F(InstanceGuardTest, UnopenableLockIsAnErrorNamingThePath) {
  const InstancePaths missing{folder / "no-such-folder" / "instance", folder / "no-such-folder" / "socket"};
  auto guard = InstanceGuard::claim(missing);
  ASSERT_FALSE(guard.has_value());
  EXPECT_EQ(guard.error().text, "cannot open " + missing.lock.string() + ": No such file or directory");
}

TEST(InstancePaths, RuntimeFolderWhenAbsoluteElseDataFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the `setenv` calls below may invalidate the pointer `getenv` returned.
  const std::string restore = saved != nullptr ? saved : "";

  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(instance_paths("/data").lock, "/run/user/1000/app.korvanta.desktop.instance");
  EXPECT_EQ(instance_paths("/data").socket, "/run/user/1000/app.korvanta.desktop.instance.socket");
  ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);
  // A relative runtime folder is passed over just like an unset one.
  EXPECT_EQ(instance_paths("/data").lock, "/data/app.korvanta.desktop.instance");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(instance_paths("/data").lock, "/data/app.korvanta.desktop.instance");

  // Needed only when the variable was set before; otherwise the unset above already left things as
  // they were.
  if (saved != nullptr) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
}

}  // namespace
}  // namespace korvanta::desktop::shell
