// Choosing and confirming a restore through the built harness binary with backups that must not
// be restored: a database whose schema is not the one this program made, and files that never end
// or never open. Each is refused with its backup error, within the run's deadline, and the
// database in use stays as it was. A database SQLite analysed is no foreign schema, and a disk
// that is full during a restore is no damaged database.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/harness/tests/http_harness.hpp"
#include "desktop/updater/tests/update_server.hpp"
#include "store/backup/backup_database.hpp"
#include "store/backup/manifest.hpp"
#include "store/migrate.hpp"
#include "store/sqlite.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::dialog;
using testing::HarnessRun;
using testing::line_value;
using testing::request;
using testing::TempFolder;

constexpr std::chrono::seconds kDeadline{60};

const Json kCustomer = request(
    "create_customer", {{"opId", "0190f7a1-0000-7000-8000-00000000c001"},
                        {"data", {{"kind", "individual"}, {"last_name", "Ober"}, {"country_code", "DE"}}}});
const Json kListCustomers = request("list_customers", {{"search", ""}, {"includeArchived", true}});

Json backup_refusal(const std::string& message) {
  return Json{{"error", {{"code", "backup_failed"}, {"fields", Json::array()}, {"kind", "backup"}, {"message", message}}}};
}

// The schema a backup must not bring back: a trigger of its own that rewrites the workshop on the
// next new customer, and the guards that keep sent reminders unchanged dropped.
constexpr std::string_view kForeignSchema =
    "CREATE TRIGGER customer_takes_organization AFTER INSERT ON customer BEGIN "
    "UPDATE organization SET name = 'übernommen'; END;"
    "DROP TRIGGER payment_reminder_no_update;"
    "DROP TRIGGER payment_reminder_no_delete;";

// Changes the backup's database and lists its new size and digest, so that only the schema is
// wrong and every checksum holds.
void change_backup_database(const fs::path& backup, std::string_view sql) {
  {
    auto db = store::Database::open(backup / "korvanta.db", store::kOpenReadWrite);
    ASSERT_TRUE(db) << db.error().message();
    auto changed = db->exec(sql);
    ASSERT_TRUE(changed) << changed.error().message();
  }
  auto manifest = store::parse_manifest(updater::testing::read_file(backup / "manifest.json"));
  ASSERT_TRUE(manifest) << manifest.error().message();
  const auto digest = store::hash_file(backup / "korvanta.db");
  ASSERT_TRUE(digest) << digest.error().message();
  manifest->files.at(0).size = digest->size;
  manifest->files.at(0).sha256 = digest->sha256;
  updater::testing::write_file(backup / "manifest.json", store::manifest_to_pretty_json(*manifest));
}

// The refusal names the first foreign object, the trigger, before the dropped guards.
std::string schema_refusal_text() {
  return fmt::format("backup error: database schema does not match version {}: trigger customer_takes_organization",
                     store::compiled_migrations().back().version);
}

// A workshop with a backup of it, and one customer added after the backup that a restore would
// take away again.
class RestoreRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    const HarnessRun first = run({
        request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
        dialog((folder.path() / "sicherung").string()),
        request("create_backup", Json::object()),
        kCustomer,
    });
    ASSERT_EQ(first.answers.size(), 4u);
    backup = line_value(first.answers[2])["ok"]["directory"].get<std::string>();
    ASSERT_TRUE(line_value(first.answers[3]).contains("ok")) << first.answers[3];
  }

  HarnessRun run(const std::vector<Json>& requests) {
    return testing::run_requests_within(folder.path(), requests, kDeadline);
  }

  // A copy of the backup to spoil, under the backup's own name inside `case_name`.
  fs::path copy_of_backup(std::string_view case_name) {
    const fs::path copy = folder.path() / "faelle" / case_name / backup.filename();
    fs::create_directories(copy.parent_path());
    fs::copy(backup, copy, fs::copy_options::recursive);
    return copy;
  }

  // The database in use still holds the customer added after the backup, and no restore left a
  // file beside it.
  void expect_database_untouched() {
    const HarnessRun r = run({kListCustomers});
    ASSERT_EQ(r.answers.size(), 1u);
    EXPECT_EQ(line_value(r.answers[0])["ok"].size(), 1u) << r.answers[0];
    for (const auto& entry : fs::directory_iterator(data())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("korvanta.db.")) << entry.path();
    }
  }

  fs::path data() const { return folder.path() / "data"; }

  TempFolder folder;
  fs::path backup;
};

TEST_F(RestoreRefusals, AChosenBackupWithAForeignSchemaIsRefused) {
  const fs::path spoiled = copy_of_backup("schema");
  change_backup_database(spoiled, kForeignSchema);
  const HarnessRun r = run({
      dialog(spoiled.string()),
      request("choose_backup_for_restore", Json::object()),
      request("confirm_restore", Json::object()),
      kCustomer,
  });
  ASSERT_EQ(r.answers.size(), 4u);
  EXPECT_EQ(line_value(r.answers[1]), backup_refusal(schema_refusal_text()));
  EXPECT_EQ(r.answers[2],
            R"({"error":{"code":"no_backup_selected","fields":[],"kind":"rule","message":"no backup selected"}})");
  expect_database_untouched();
}

// The restore checks the folder again: a backup spoiled after it was chosen is refused at
// confirmation, before anything is replaced.
TEST_F(RestoreRefusals, ABackupSpoiledAfterItWasChosenIsRefusedAtConfirmation) {
  const fs::path chosen = copy_of_backup("later");
  {
    testing::HttpHarness harness(data());
    harness.set_read_timeout(static_cast<int>(kDeadline.count()));
    ASSERT_EQ(harness.send("POST", "/harness/dialog", harness.with_token() + "Content-Type: application/json\r\n", to_compact_text(Json(chosen.string()))).status,
              200);
    const testing::Reply picked = harness.command("choose_backup_for_restore", "{}");
    ASSERT_EQ(picked.status, 200) << picked.body;
    change_backup_database(chosen, kForeignSchema);
    const testing::Reply refused = harness.command("confirm_restore", "{}");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(line_value(refused.body), backup_refusal(schema_refusal_text())["error"]);
    const testing::Reply customers = harness.command("list_customers", R"({"search":"","includeArchived":true})");
    EXPECT_EQ(line_value(customers.body).size(), 1u) << customers.body;
  }
  expect_database_untouched();
}

// ANALYZE (or PRAGMA optimize) makes SQLite's statistics tables in the workspace; it still backs
// up, and the backup restores.
TEST_F(RestoreRefusals, AWorkspaceSqliteAnalysedBacksUpAndRestores) {
  {
    auto db = store::Database::open(data() / "korvanta.db", store::kOpenReadWrite);
    ASSERT_TRUE(db) << db.error().message();
    auto analysed = db->exec("ANALYZE; PRAGMA optimize;");
    ASSERT_TRUE(analysed) << analysed.error().message();
  }
  const HarnessRun backed_up = run({dialog((folder.path() / "analysiert").string()), request("create_backup", Json::object())});
  ASSERT_EQ(backed_up.answers.size(), 2u);
  const Json written = line_value(backed_up.answers[1]);
  ASSERT_TRUE(written.contains("ok")) << backed_up.answers[1];
  const HarnessRun restored = run({
      dialog(written["ok"]["directory"].get<std::string>()),
      request("choose_backup_for_restore", Json::object()),
      request("confirm_restore", Json::object()),
      kListCustomers,
  });
  ASSERT_EQ(restored.answers.size(), 4u);
  EXPECT_TRUE(line_value(restored.answers[2]).contains("ok")) << restored.answers[2];
  EXPECT_EQ(line_value(restored.answers[3])["ok"].size(), 1u) << restored.answers[3];
}

// A manifest that never ends, one too large to be a manifest, and a database that never opens
// are each refused at once instead of filling the memory or waiting for a writer.
TEST_F(RestoreRefusals, FilesThatNeverEndOrNeverOpenAreRefused) {
  struct Case {
    std::string name;
    void (*spoil)(const fs::path&);
    std::string error;
  };
  const std::vector<Case> cases = {
      {"manifest linked to /dev/zero",
       [](const fs::path& b) {
         fs::remove(b / "manifest.json");
         fs::create_symlink("/dev/zero", b / "manifest.json");
       },
       "backup error: read manifest: not a regular file"},
      {"manifest of 5 MiB",
       [](const fs::path& b) { fs::resize_file(b / "manifest.json", 5 * 1024 * 1024); },
       "backup error: read manifest: File too large"},
      {"database a FIFO",
       [](const fs::path& b) {
         fs::remove(b / "korvanta.db");
         ASSERT_EQ(::mkfifo((b / "korvanta.db").c_str(), 0600), 0);
       },
       "backup error: open: not a regular file"},
      {"database linked to /dev/zero",
       [](const fs::path& b) {
         fs::remove(b / "korvanta.db");
         fs::create_symlink("/dev/zero", b / "korvanta.db");
       },
       "backup error: open: not a regular file"},
  };
  std::vector<Json> requests;
  for (const auto& c : cases) {
    const fs::path spoiled = copy_of_backup(c.name);
    c.spoil(spoiled);
    requests.push_back(dialog(spoiled.string()));
    requests.push_back(request("choose_backup_for_restore", Json::object()));
  }
  requests.push_back(request("confirm_restore", Json::object()));
  const HarnessRun r = run(requests);
  ASSERT_EQ(r.answers.size(), requests.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(line_value(r.answers[2 * i + 1]), backup_refusal(cases[i].error)) << cases[i].name;
  }
  EXPECT_EQ(line_value(r.answers.back())["error"]["code"], "no_backup_selected");
  expect_database_untouched();
}

// Writes `file` until the file system it lies on has no space left.
void fill_until_full(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  const std::string block(64 * 1024, 'x');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
  }
}

Json app_status_of(const testing::HttpHarness& harness) {
  return line_value(harness.command("app_status", "{}").body);
}

// A full disk is no damaged database: the start-up open and the reopen after a restore that ran
// out of space report the storage error, and once space is freed the next app_status (the front
// end's retry) opens the database in the same process, and a restore then succeeds. The data
// folder is a small tmpfs; where mounting one is not permitted the test is skipped.
TEST(RestoreOnAFullDisk, IsAStorageFailureAndTheDatabaseOpensOnceSpaceIsFreed) {
  TempFolder folder;
  const fs::path data = folder.path() / "data";
  fs::create_directories(data);
  if (::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=8m") != 0) {
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{data};

  const HarnessRun first = testing::run_requests_within(folder.path(),
                                                        {
                                                            request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
                                                            dialog((folder.path() / "sicherung").string()),
                                                            request("create_backup", Json::object()),
                                                            kCustomer,
                                                        },
                                                        kDeadline);
  ASSERT_EQ(first.answers.size(), 4u);
  const std::string backup = line_value(first.answers[2])["ok"]["directory"].get<std::string>();
  const fs::path filler = data / "filler";
  fill_until_full(filler);

  testing::HttpHarness harness(data);
  harness.set_read_timeout(static_cast<int>(kDeadline.count()));
  auto expect_storage_failure = [&](std::string_view when) {
    const Json status = app_status_of(harness);
    EXPECT_EQ(status["state"], "error") << when << ": " << status;
    EXPECT_EQ(status["error"]["kind"], "internal") << when << ": " << status;
    EXPECT_EQ(status["error"]["code"], "internal") << when << ": " << status;
    EXPECT_TRUE(status["error"]["message"].get<std::string>().starts_with("storage error: ")) << when << ": " << status;
  };
  expect_storage_failure("at start-up");
  auto choose = [&] {
    ASSERT_EQ(harness.send("POST", "/harness/dialog", harness.with_token() + "Content-Type: application/json\r\n",
                           to_compact_text(Json(backup)))
                  .status,
              200);
    const testing::Reply picked = harness.command("choose_backup_for_restore", "{}");
    ASSERT_EQ(picked.status, 200) << picked.body;
  };
  choose();
  const testing::Reply refused = harness.command("confirm_restore", "{}");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(line_value(refused.body), backup_refusal("backup error: copy backup: No space left on device")["error"]);
  expect_storage_failure("after the restore");

  fs::remove(filler);
  EXPECT_EQ(app_status_of(harness)["state"], "ready");
  const testing::Reply before = harness.command("list_customers", R"({"search":"","includeArchived":true})");
  EXPECT_EQ(line_value(before.body).size(), 1u) << before.body;
  choose();
  const testing::Reply restored = harness.command("confirm_restore", "{}");
  EXPECT_EQ(restored.status, 200) << restored.body;
  const testing::Reply after = harness.command("list_customers", R"({"search":"","includeArchived":true})");
  EXPECT_EQ(line_value(after.body).size(), 0u) << after.body;
}

}  // namespace
}  // namespace korvanta::desktop::harness
