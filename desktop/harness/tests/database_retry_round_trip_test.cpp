// The database's lock and its reopen through the built harness, in the ways they were found to go
// wrong: a FIFO in the lock file's place, which a start-up and a second one beside it opened and
// waited on for ever; a lock file that a full disk would not let be created, which stayed refused
// until a restart and was called another window's; and a restore that failed on a full disk, after
// which every command answered "database is not open" until app_status happened to be called. The
// full disk is a small tmpfs; where mounting one is not permitted those tests are skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/harness/tests/http_harness.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::dialog;
using testing::HarnessRun;
using testing::line_value;
using testing::request;
using testing::TempFolder;

constexpr std::chrono::seconds kDeadline{30};

const Json kAppStatus = request("app_status", Json::object());
const Json kListCustomers = request("list_customers", {{"search", ""}, {"includeArchived", true}});

Json command_error(std::string_view kind, std::string_view code, std::string_view message) {
  return Json{{"kind", kind}, {"code", code}, {"message", message}, {"fields", Json::array()}};
}

const Json kUnavailable = command_error("unavailable", "database_unavailable", "database is not open");

// A tmpfs of `options` on `folder`, taken away with the object. Skips the test where no tmpfs may
// be mounted (a user other than root).
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, const char* options) : folder_(folder) {
    fs::create_directories(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) reason_ = std::strerror(errno);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

  // Empty files until no inode is left; they are removed again with free_inodes.
  void use_every_inode() {
    for (int i = 0;; ++i) {
      const fs::path file = folder_ / ("filler-" + std::to_string(i));
      std::ofstream created(file);
      if (!created) break;
      fillers_.push_back(file);
    }
  }
  void free_inodes() {
    for (const auto& file : fillers_) fs::remove(file);
    fillers_.clear();
  }
  // One file written until no space is left.
  void use_all_space() {
    std::ofstream out(folder_ / "filler", std::ios::binary);
    const std::string block(64 * 1024, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  }
  void free_space() { fs::remove(folder_ / "filler"); }

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string reason_;
  std::vector<fs::path> fillers_;
};

Json status_of(const testing::HttpHarness& harness) { return line_value(harness.command("app_status", "{}").body); }

// Two harnesses at once on a data folder whose lock file is a FIFO: both answer at once that the
// lock cannot be taken, and leave the FIFO as it was.
TEST(DatabaseLock, AFifoInTheLockFilesPlaceIsRefusedAtOnceByEveryProcess) {
  TempFolder first;
  TempFolder second;
  const fs::path data = first.path() / "data";
  fs::create_directories(data);
  ASSERT_EQ(::mkfifo((data / "korvanta.lock").c_str(), 0644), 0);
  fs::create_directory_symlink(data, second.path() / "data");

  const std::vector<Json> requests = {kAppStatus, kListCustomers};
  auto beside =
      std::async(std::launch::async, [&] { return testing::run_requests_within(second.path(), requests, kDeadline); });
  const HarnessRun one = testing::run_requests_within(first.path(), requests, kDeadline);
  const HarnessRun other = beside.get();
  for (const HarnessRun* run : {&one, &other}) {
    ASSERT_EQ(run->answers.size(), 2u);
    const Json status = line_value(run->answers[0])["ok"];
    EXPECT_EQ(status["state"], "error") << status;
    EXPECT_EQ(status["error"], command_error("database", "lock_failed", "not a regular file")) << status;
    EXPECT_EQ(line_value(run->answers[1])["error"], kUnavailable);
  }
  EXPECT_EQ(fs::symlink_status(data / "korvanta.lock").type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(data / "korvanta.db"));
}

// No inode left when the lock file is to be created at the first start: the lock failed, not
// another window's, also for a restore; once an inode is free the next command takes the lock and
// opens the database, in the same process.
TEST(DatabaseLock, ALockFileThatANoSpaceDiskRefusedIsTakenOnceThereIsSpace) {
  TempFolder folder;
  const fs::path data = folder.path() / "data";
  SmallDisk disk(data, "size=8m,nr_inodes=64");
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.reason();
  disk.use_every_inode();

  testing::HttpHarness harness(data);
  harness.set_read_timeout(static_cast<int>(kDeadline.count()));
  const Json no_space = command_error("database", "lock_failed", "No space left on device");
  const Json status = status_of(harness);
  EXPECT_EQ(status["state"], "error") << status;
  EXPECT_EQ(status["error"], no_space) << status;
  EXPECT_EQ(line_value(harness.command("confirm_restore", "{}").body), no_space);
  EXPECT_EQ(line_value(harness.command("list_customers", R"({"search":"","includeArchived":true})").body),
            kUnavailable);
  EXPECT_FALSE(fs::exists(data / "korvanta.lock"));

  disk.free_inodes();
  // The store is open: only the workspace is still to be set up.
  EXPECT_EQ(line_value(harness.command("list_customers", R"({"search":"","includeArchived":true})").body),
            command_error("rule", "workspace_not_initialized", "business rule violated: workspace_not_initialized"));
  EXPECT_EQ(status_of(harness)["state"], "needs_setup");
  EXPECT_EQ(line_value(harness.command("confirm_restore", "{}").body),
            command_error("rule", "no_backup_selected", "no backup selected"));
  EXPECT_TRUE(fs::is_regular_file(data / "korvanta.lock"));
}

// A restore that fails on a full disk leaves no store open; once space is freed the next command,
// whichever it is, opens the database again, without app_status and without a restart.
TEST(DatabaseReopen, AfterARestoreFailedOnAFullDiskTheNextCommandOpensOnceSpaceIsFreed) {
  TempFolder folder;
  const fs::path data = folder.path() / "data";
  SmallDisk disk(data, "size=8m");
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.reason();
  const HarnessRun first = testing::run_requests_within(
      folder.path(),
      {request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
       dialog((folder.path() / "sicherung").string()), request("create_backup", Json::object()),
       request("create_customer", {{"opId", "0190f7a1-0000-7000-8000-00000000c059"},
                                   {"data", {{"kind", "individual"}, {"last_name", "Ober"}, {"country_code", "DE"}}}})},
      kDeadline);
  ASSERT_EQ(first.answers.size(), 4u);
  const std::string backup = line_value(first.answers[2])["ok"]["directory"].get<std::string>();
  disk.use_all_space();

  testing::HttpHarness harness(data);
  harness.set_read_timeout(static_cast<int>(kDeadline.count()));
  ASSERT_EQ(harness
                .send("POST", "/harness/dialog", harness.with_token() + "Content-Type: application/json\r\n",
                      to_compact_text(Json(backup)))
                .status,
            200);
  ASSERT_EQ(harness.command("choose_backup_for_restore", "{}").status, 200);
  const Json refused = line_value(harness.command("confirm_restore", "{}").body);
  EXPECT_EQ(refused["code"], "backup_failed") << refused;
  const testing::Reply while_full = harness.command("list_customers", R"({"search":"","includeArchived":true})");
  EXPECT_EQ(while_full.status, 400);
  EXPECT_EQ(line_value(while_full.body), kUnavailable);

  disk.free_space();
  const testing::Reply listed = harness.command("list_customers", R"({"search":"","includeArchived":true})");
  EXPECT_EQ(listed.status, 200) << listed.body;
  EXPECT_EQ(line_value(listed.body).size(), 1u) << listed.body;
}

}  // namespace
}  // namespace korvanta::desktop::harness
