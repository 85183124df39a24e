// A backup and a restore through the built harness with their file calls recorded (file_calls.c).
// The power cut at every point: every state a cut after any call leaves, rebuilt under strict
// POSIX rules (power_cut.hpp) and read with the program's own readers. A folder with a backup's
// final name holds a complete backup that verifies; after a restore the database opens, through
// recovery where a journal asks for it, as the old one or the restored one, with every stored file
// its rows name. And a failing disk at every step of the restore that may touch the database: the
// answer says what ends up in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/harness/tests/power_cut/file_calls_run.hpp"
#include "desktop/harness/tests/power_cut/power_cut.hpp"
#include "desktop/harness/tests/power_cut/workshop.hpp"
#include "store/backup/backup_database.hpp"
#include "store/backup/recover_restore.hpp"
#include "store/backup/verify_backup.hpp"
#include "store/files/file_store.hpp"
#include "store/store.hpp"

namespace korvanta::desktop::harness::power_cut {
namespace {

namespace fs = std::filesystem;
using testing::dialog;
using testing::request;

// What is wrong with the finished backups in `parent`, if anything: each must verify and hold
// exactly what its manifest lists. `finished` counts them.
std::optional<std::string> check_finished_backups(const fs::path& parent, std::size_t& finished) {
  finished = 0;
  if (!fs::exists(parent)) return std::nullopt;
  for (const auto& entry : fs::directory_iterator(parent)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("korvanta-backup-") || name.ends_with(".partial")) continue;
    const auto manifest = store::verify_backup(entry.path());
    if (!manifest) return name + ": " + manifest.error().message();
    std::set<std::string> listed = {"manifest.json"};
    for (const auto& file : manifest->files) {
      listed.insert(file.name);
      if (file.name.starts_with("attachments/")) listed.insert("attachments");
    }
    std::set<std::string> found;
    for (const auto& inner : fs::recursive_directory_iterator(entry.path())) {
      found.insert(fs::relative(inner.path(), entry.path()).generic_string());
    }
    if (found != listed) return name + ": holds files its manifest does not list";
    ++finished;
  }
  return std::nullopt;
}

// The customers of the database at `database` as the program opens it, after the recovery that a
// refused open asks for; and every stored file its rows name must be there, intact.
Expected<std::int64_t, std::string> open_and_count(const fs::path& database) {
  auto opened = store::open_store(database);
  if (!opened && opened.error().message().find("restore was interrupted") != std::string::npos) {
    const auto recovered = store::recover_interrupted_restore(database);
    if (!recovered) return std::unexpected("recovery: " + recovered.error().message());
    opened = store::open_store(database);
  }
  if (!opened) return std::unexpected("open: " + opened.error().message());
  const auto hashes = store::referenced_files(database);
  if (!hashes) return std::unexpected("referenced files: " + hashes.error().message());
  for (const auto& file : *hashes) {
    const auto bytes = store::read_stored_file(database.parent_path(), file.sha256, file.max_bytes);
    if (!bytes) return std::unexpected("stored file " + file.sha256 + ": " + bytes.error().message());
  }
  auto count = opened->connection.prepare("SELECT COUNT(*) FROM customer");
  if (!count || !count->step().value_or(false)) return std::unexpected(std::string("cannot count the customers"));
  return count->column_int64(0);
}

class BackupCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root);
    workshop = make_workshop(root, folder.path() / "Fotos", "Ober");
    ASSERT_FALSE(workshop.photo_sha256.empty());
  }

  // The calls of one create_backup into the backup folder, and the disk they started from.
  std::pair<Disk, Recording> record_backup() {
    Disk start = Disk::of_folder(root);
    const HarnessRun run = run_with_calls(folder.path(), data, root, log,
                                          {dialog(backups.string()), request("create_backup", Json::object())});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.answers.size(), 2u);
    if (run.answers.size() == 2) {
      EXPECT_TRUE(testing::line_value(run.answers[1]).contains("ok")) << run.answers[1];
    }
    return {std::move(start), read_recording(log)};
  }

  // Every cut state of the backup: the findings, and how many states held a finished backup.
  std::pair<std::vector<std::string>, std::size_t> cut_backup(Disk start, const Recording& recording) {
    std::size_t with_backup = 0;
    auto findings = run_cuts(std::move(start), recording, [&](const Cut&) -> std::optional<std::string> {
      std::size_t finished = 0;
      if (auto wrong = check_finished_backups(backups, finished)) return wrong;
      if (finished > 0) ++with_backup;
      const auto customers = open_and_count(data / "korvanta.db");
      if (!customers) return "the database in use: " + customers.error();
      if (*customers != 1) return "the database in use lost its customer";
      return std::nullopt;
    });
    return {std::move(findings), with_backup};
  }

  testing::TempFolder folder;
  fs::path root = folder.path() / "disk";
  fs::path data = root / "data";
  fs::path backups = root / "sicherung";
  fs::path log = folder.path() / "calls.log";
  Workshop workshop;
};

TEST_F(BackupCalls, NoCutLeavesAFinalNameOnAnIncompleteBackup) {
  auto [start, recording] = record_backup();
  const auto [findings, with_backup] = cut_backup(std::move(start), recording);
  EXPECT_EQ(findings, std::vector<std::string>{});
  // The last states hold the backup: the answer came only once it was on the disk.
  EXPECT_GT(with_backup, 0u);
}

// The check finds the fault it is there for: without the flush of the working folder before its
// rename, a cut leaves the final name on a folder whose manifest never reached the disk.
TEST_F(BackupCalls, WithoutTheWorkingFolderFlushedACutLosesTheManifest) {
  auto [start, recording] = record_backup();
  // The last flush of the working folder, the one right before its rename.
  const auto flush = std::ranges::find_if(recording.calls.rbegin(), recording.calls.rend(), [](const FileCall& call) {
    return call.call == "fsync" && call.path.ends_with(".partial") && call.path.find("/sicherung/") != std::string::npos;
  });
  ASSERT_NE(flush, recording.calls.rend());
  ASSERT_EQ(std::next(flush.base())->call, "rename");
  recording.calls.erase(std::next(flush).base());
  const auto [findings, with_backup] = cut_backup(std::move(start), recording);
  ASSERT_FALSE(findings.empty());
  EXPECT_NE(findings.front().find("backup error: read manifest: No such file or directory"), std::string::npos)
      << findings.front();
}

// The names in the backup folder.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

// Killed as the photo is copied, the backup leaves its working folder; the next backup into the
// same folder removes it, as nobody holds it any more.
TEST_F(BackupCalls, WhatABackupKilledMidwayLeftGoesWithTheNext) {
  auto [start, recording] = record_backup();
  const auto copying = std::ranges::find_if(recording.calls, [](const FileCall& call) {
    return call.call == "open" && call.path.find(".partial/attachments/") != std::string::npos;
  });
  ASSERT_NE(copying, recording.calls.end());
  start.write_state(Survival::synced);
  CallFaults faults;
  faults.kill_at = copying->count;
  const HarnessRun killed = run_with_calls(folder.path(), data, root, log,
                                           {dialog(backups.string()), request("create_backup", Json::object())}, faults);
  EXPECT_EQ(killed.status, -1);
  const auto left = names_in(backups);
  ASSERT_EQ(left.size(), 1u);
  ASSERT_TRUE(left[0].ends_with(".partial")) << left[0];
  EXPECT_TRUE(fs::exists(backups / left[0] / "korvanta.db"));

  const fs::path made = backup_of(root, backups);
  EXPECT_EQ(names_in(backups), std::vector<std::string>{made.filename().string()});
}

// Each flush of the backup fails once: the backup answers that failure and leaves no folder of its
// own under either name. The last one, the backup folder's own after the rename, is a failure too:
// the answer never says a backup is made that a power cut could take away.
TEST_F(BackupCalls, AFailedFlushFailsTheBackupAndLeavesNoFolder) {
  auto [start, recording] = record_backup();
  std::vector<const FileCall*> flushes;
  for (const FileCall& call : recording.calls) {
    if (call.call == "fsync" && call.path.starts_with(backups.string())) flushes.push_back(&call);
  }
  ASSERT_GE(flushes.size(), 6u);
  for (const FileCall* flush : flushes) {
    SCOPED_TRACE(flush->label());
    start.write_state(Survival::synced);
    CallFaults faults;
    faults.fail_at = flush->count;
    const HarnessRun run = run_with_calls(folder.path(), data, root, log,
                                          {dialog(backups.string()), request("create_backup", Json::object())}, faults);
    ASSERT_EQ(run.answers.size(), 2u);
    const Json error = testing::line_value(run.answers[1])["error"];
    EXPECT_TRUE(error.value("message", "").ends_with(": Input/output error")) << run.answers[1];
    if (flush == flushes.back()) {
      EXPECT_EQ(error.value("message", ""), "backup error: finalize backup: Input/output error");
    }
    EXPECT_EQ(names_in(backups), std::vector<std::string>{});
  }
}

class RestoreCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backup comes from another workshop with one customer and a photo; the database in use
    // has two customers and lacks the photo, so the restore writes it back.
    const fs::path source = folder.path() / "quelle";
    fs::create_directories(source);
    const Workshop backed_up = make_workshop(source, folder.path() / "Fotos", "Ober");
    photo = backed_up.photo_sha256;
    backup = backup_of(source, root / "sicherung");
    ASSERT_FALSE(backup.empty());
    fs::create_directories(root);
    const Workshop in_use = make_workshop(root, std::nullopt, "Alt");
    add_customer(root, "Zweit");
  }

  std::vector<Json> restore_requests() const {
    return {dialog(backup.string()), request("choose_backup_for_restore", Json::object()),
            request("confirm_restore", Json::object())};
  }

  std::pair<Disk, Recording> record_restore() {
    Disk start = Disk::of_folder(root);
    const HarnessRun run = run_with_calls(folder.path(), data, root, log, restore_requests());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.answers.size(), 3u);
    if (run.answers.size() == 3) {
      EXPECT_TRUE(testing::line_value(run.answers[2]).contains("ok")) << run.answers[2];
    }
    return {std::move(start), read_recording(log)};
  }

  testing::TempFolder folder;
  fs::path root = folder.path() / "disk";
  fs::path data = root / "data";
  fs::path log = folder.path() / "calls.log";
  fs::path backup;
  std::string photo;
};

TEST_F(RestoreCalls, EveryCutLeavesTheOldOrTheRestoredDatabaseWithItsFiles) {
  auto [start, recording] = record_restore();
  std::size_t old_states = 0;
  std::size_t restored_states = 0;
  const auto findings = run_cuts(std::move(start), recording, [&](const Cut&) -> std::optional<std::string> {
    const auto customers = open_and_count(data / "korvanta.db");
    if (!customers) return customers.error();
    if (*customers == 2) {
      ++old_states;
    } else if (*customers == 1) {
      ++restored_states;
    } else {
      return "neither the old nor the restored database: " + std::to_string(*customers) + " customers";
    }
    return std::nullopt;
  });
  EXPECT_EQ(findings, std::vector<std::string>{});
  EXPECT_GT(old_states, 0u);
  EXPECT_GT(restored_states, 0u);
}

// A stamp ("20260131-081500-042") in a path, which differs from run to run, as "#".
std::string without_stamps(const std::string& path) {
  static const std::regex stamp("[0-9]{8}-[0-9]{6}-[0-9]{3}");
  return std::regex_replace(path, stamp, "#");
}

// Each call from the restore journal's first write to the flush after its removal fails once
// (EIO), and from it on every call that changes the disk fails. The answer of confirm_restore
// follows what the journal decided: done, and the restored database in place; "backup_failed",
// and the old one in place; or, when the journal had committed to the backup but nothing more
// could be done, "restore_unfinished", and the restored database in place once recovery has run.
TEST_F(RestoreCalls, AFailingDiskIsAnsweredByWhatEndsUpInPlace) {
  auto [start, recording] = record_restore();
  const auto& calls = recording.calls;
  const auto first = std::ranges::find_if(calls, [](const FileCall& c) {
    return c.call == "open" && c.path.ends_with(".restore-journal.partial");
  });
  const auto removal = std::ranges::find_if(calls, [](const FileCall& c) {
    return c.call == "unlink" && c.path.ends_with(".restore-journal");
  });
  ASSERT_NE(first, calls.end());
  ASSERT_NE(removal, calls.end());
  const auto last = std::find_if(removal, calls.end(), [](const FileCall& c) { return c.call == "fsync"; });
  ASSERT_NE(last, calls.end());

  std::map<std::string, int> answered;
  for (auto call = first; call <= last; ++call) {
    if (call->count == 0 || call->call == "close") continue;
    for (const bool persistent : {false, true}) {
      if (persistent && !call->changes_disk()) continue;
      const std::string label = call->label() + (persistent ? ", and every change after it" : "");
      SCOPED_TRACE(label);
      start.write_state(Survival::synced);
      CallFaults faults;
      (persistent ? faults.fail_from : faults.fail_at) = call->count;
      const fs::path fault_log = folder.path() / "fault.log";
      const HarnessRun run = run_with_calls(folder.path(), data, root, fault_log, restore_requests(), faults);
      ASSERT_EQ(run.status, 0);
      ASSERT_EQ(run.answers.size(), 3u);
      const auto failed = read_recording(fault_log);
      const auto injected = std::ranges::find_if(failed.calls, &FileCall::injected);
      ASSERT_NE(injected, failed.calls.end());
      ASSERT_EQ(injected->call + " " + without_stamps(injected->path), call->call + " " + without_stamps(call->path));

      const Json answer = testing::line_value(run.answers[2]);
      const std::string outcome = answer.contains("ok") ? "done" : answer["error"].value("code", "");
      ++answered[outcome];
      const auto after = run_plain(root, {request("recover_restore", Json::object()), request("list_customers", {{"search", ""}, {"includeArchived", true}})});
      const std::string recovered = after.at(0)["ok"].get<std::string>();
      const std::size_t customers = after.at(1)["ok"].size();
      if (outcome == "done") {
        EXPECT_EQ(recovered, "NothingToRecover");
        EXPECT_EQ(customers, 1u);
      } else if (outcome == "backup_failed") {
        EXPECT_NE(recovered, "RestoreCompleted");
        EXPECT_EQ(customers, 2u);
        EXPECT_EQ(answer["error"]["kind"], "backup");
        EXPECT_TRUE(answer["error"].value("message", "").ends_with(": Input/output error")) << answer;
      } else if (outcome == "restore_unfinished") {
        EXPECT_TRUE(persistent);
        EXPECT_EQ(recovered, "RestoreCompleted");
        EXPECT_EQ(customers, 1u);
        EXPECT_EQ(answer["error"]["kind"], "backup");
        EXPECT_TRUE(answer["error"].value("message", "").starts_with(
            "backup error: the restore is committed but not finished: "))
            << answer;
      } else {
        ADD_FAILURE() << "answered " << answer;
      }
    }
  }
  // Every way the answer can go was met.
  EXPECT_GT(answered["done"], 0);
  EXPECT_GT(answered["backup_failed"], 0);
  EXPECT_GT(answered["restore_unfinished"], 0);
}

}  // namespace
}  // namespace korvanta::desktop::harness::power_cut
