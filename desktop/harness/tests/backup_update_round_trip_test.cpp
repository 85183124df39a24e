// Backups and updates through the built harness: the folder dialog answered from the queue, and
// an update that really replaces a throwaway program file and starts it in place of the harness.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/updater/tests/update_server.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::HarnessRun;
using testing::line_value;
using testing::lines_of;
using testing::reported;
using testing::TempFolder;

// One run over `requests` with `more` arguments, its standard output and error kept.
HarnessRun run(const fs::path& folder, const std::vector<std::string>& requests, std::vector<std::string> more = {}) {
  return testing::run_harness_reporting(folder, requests, std::move(more));
}

// Each request line gets one answer, the dialog line included, so answer 1 belongs to the
// create_backup sent before a folder was queued and answer 3 to the one sent after it.
TEST(BackupRoundTrip, TheFolderComesFromTheDialogQueue) {
  TempFolder folder;
  const fs::path target = folder.path() / "sicherung";
  const HarnessRun r = run(folder.path(), {
                                       R"({"command":"initialize_workspace","args":{"input":["Dellenwerk","PC","Ina"]}})",
                                       R"({"command":"create_backup"})",
                                       to_compact_text(Json{{"dialog", target.string()}}),
                                       R"({"command":"create_backup"})",
                                   });
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.answers.size(), 4u);
  // With nothing queued the dialog counts as closed without a choice: the command succeeds with
  // null instead of failing.
  EXPECT_EQ(r.answers[1], R"({"ok":null})");
  const Json info = line_value(r.answers[3])["ok"];
  const fs::path directory = info["directory"].get<std::string>();
  // The backup gets a folder of its own inside the chosen one, and it is this inner path, not the
  // chosen one, that a restore is later given.
  EXPECT_EQ(directory.parent_path(), target);
  EXPECT_TRUE(fs::exists(directory / "manifest.json"));
  EXPECT_EQ(info["manifest"]["organization_name"], "Dellenwerk");
  const std::string dialog =
      R"({"kind":"folder","multiple":false,"title":"Zielordner für die Datensicherung","filters":[],"proposed_name":null})";
  // The dialog is reported on both calls, also on the one that found the queue empty.
  EXPECT_EQ(reported(r, "dialog "), (std::vector<std::string>{dialog, dialog}));
}

TEST(RestoreRoundTrip, ABackupIsChosenConfirmedAndTheDataExported) {
  TempFolder folder;
  const fs::path target = folder.path() / "sicherung";
  // The backup is made before any customer exists. The customer created in the next run is
  // therefore missing from it, and an empty customer list after the restore shows that the
  // database was really replaced.
  const HarnessRun first = run(folder.path(), {
                                           R"({"command":"initialize_workspace","args":{"input":["Dellenwerk","PC","Ina"]}})",
                                           to_compact_text(Json{{"dialog", target.string()}}),
                                           R"({"command":"create_backup"})",
                                       });
  ASSERT_EQ(first.answers.size(), 3u);
  const std::string backup = line_value(first.answers[2])["ok"]["directory"].get<std::string>();

  const fs::path exported = folder.path() / "daten.json";
  // Answers by index: 0 the customer, 1 the confirm that comes too early, 2 and 7 the dialog
  // lines, 3 the choice, 4 the restore, 5 the list, 6 the recovery, 8 the export. A request put in
  // between shifts the checks below.
  const HarnessRun r = run(folder.path(), {
      R"({"command":"create_customer","args":{"opId":"5f0c6f8e-2b7d-4a0e-9c3a-1d2e3f405162","data":{"kind":"individual","first_name":"Max","last_name":"Muster","country_code":"DE"}}})",
      R"({"command":"confirm_restore"})",
      to_compact_text(Json{{"dialog", backup}}),
      R"({"command":"choose_backup_for_restore"})",
      R"({"command":"confirm_restore"})",
      R"({"command":"list_customers","args":{"search":"","includeArchived":true}})",
      R"({"command":"recover_restore"})",
      to_compact_text(Json{{"dialog", exported.string()}}),
      R"({"command":"export_all_data"})",
  });
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.answers.size(), 9u);
  EXPECT_TRUE(r.answers[0].starts_with(R"({"ok":{)")) << r.answers[0];
  // confirm_restore works on the backup that choose_backup_for_restore selected earlier in the
  // same process, so without a selection it is a rule error.
  EXPECT_EQ(r.answers[1],
            R"({"error":{"code":"no_backup_selected","fields":[],"kind":"rule","message":"no backup selected"}})");
  EXPECT_EQ(line_value(r.answers[3])["ok"]["directory"], backup);
  const std::string previous = line_value(r.answers[4])["ok"]["previous_database"].get<std::string>();
  // The replaced database is kept in the data folder under a new name. Only the start of that name
  // is compared, as the test does not know its ending.
  EXPECT_TRUE(previous.starts_with((folder.path() / "data" / "korvanta.db.pre-restore-").string())) << previous;
  EXPECT_EQ(line_value(r.answers[5])["ok"], Json::array());
  // The restore above ran to its end, so there is no interrupted one to pick up.
  EXPECT_EQ(r.answers[6], R"({"ok":"NothingToRecover"})");
  EXPECT_EQ(line_value(r.answers[8])["ok"], exported.string());
  const Json data = line_value(updater::testing::read_file(exported));
  EXPECT_EQ(data["tables"]["customer"], Json::array());
  // The organization did exist when the backup was made. Finding it beside an empty customer table
  // shows that the export read the restored data and not a blank database.
  EXPECT_EQ(data["tables"]["organization"][0]["name"], "Dellenwerk");

  const auto dialogs = reported(r, "dialog ");
  // Only the choice of the backup and the export open a dialog; neither confirm_restore call does.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0],
            R"({"kind":"folder","multiple":false,"title":"Datensicherung auswählen","filters":[],"proposed_name":null})");
  EXPECT_TRUE(dialogs[1].starts_with(
      R"({"kind":"save","multiple":false,"title":"Alle Daten exportieren","filters":[{"name":"JSON","extensions":["json"]}],"proposed_name":"korvanta-daten-)"))
      << dialogs[1];
}

// The package is a program of its own: it notes its arguments and whether the database lock is
// free, which it is only when the harness left no descriptor of it open across the exec.
constexpr std::string_view new_program = R"(#!/bin/sh
data="$2"
printf '%s\n' "$@" > "$data/restarted-with"
if flock -n "$data/korvanta.lock" true; then echo free; else echo held; fi > "$data/lock-after-restart"
)";

// An update service on this machine offering 0.5.0, and an old program file for the update to
// replace.
class UpdateRoundTrip : public ::testing::Test {
 protected:
  // The old program gets mode 0755 here, which is the mode the new file is checked for after the
  // update.
  void SetUp() override {
    updater::testing::write_file(program, old_program);
    fs::permissions(program, static_cast<fs::perms>(0755));
  }

  // Offers `package`, signed for 0.5.0.
  void offer(std::string_view package) {
    // The signature is made over a file, so the package is written to disk first; the server is
    // then given the same bytes. The version stands in the release and again in the text handed to
    // sign, and the two have to be changed together.
    updater::testing::write_file(folder.path() / "signed", package);
    server.put("pkg", package);
    server.put("release", to_compact_text(Json{{"version", "0.5.0"},
                                               {"url", server.url("pkg")},
                                               {"signature", key.sign(folder.path() / "signed", "version:0.5.0")}}));
  }

  // The update options with the key in the form given, then `more`.
  std::vector<std::string> options(const std::string& public_key, std::vector<std::string> more = {}) const {
    std::vector<std::string> all = {"--update-endpoint", server.url("release"), "--update-public-key", public_key,
                                    "--update-ca-file", server.ca_file().string()};
    all.insert(all.end(), more.begin(), more.end());
    // The target goes last, after `more`. The restart test compares the whole argument list in
    // order, so it builds its expectation from this same vector.
    all.insert(all.end(), {"--update-target", program.string()});
    return all;
  }

  static constexpr std::string_view old_program = "#!/bin/sh\necho old program\n";
  // The order of these members matters: the server, the key and the program path are all built
  // from the folder's path, so the folder has to be constructed first, and it is destroyed last.
  TempFolder folder;
  updater::testing::TestHttpsServer server{folder.path() / "server"};
  updater::testing::SigningKey key{folder.path() / "key"};
  const fs::path program = folder.path() / "korvanta";
};

TEST_F(UpdateRoundTrip, TheNewProgramFileIsStartedWithTheSameArguments) {
  offer(new_program);
  // The key as a publisher gives it to the build: the base64 text of minisign's key file.
  const std::vector<std::string> more = options(key.public_key_file());
  const HarnessRun r = run(folder.path(),
                    {R"({"command":"initialize_workspace","args":{"input":["Dellenwerk","PC","Ina"]}})",
                     R"({"command":"install_update"})"},
                    more);
  // The new program ended the run: it answers nothing.
  EXPECT_EQ(r.status, 0);
  // Only initialize_workspace was answered. The process was replaced while it handled
  // install_update, and the status above is already that of the shell script.
  ASSERT_EQ(r.answers.size(), 1u);

  const fs::path data = folder.path() / "data";
  std::vector<std::string> arguments = {data.string()};
  // The data folder option comes before all others, which is why the script finds the folder in
  // its second argument.
  arguments.insert(arguments.begin(), "--data-dir");
  arguments.insert(arguments.end(), more.begin(), more.end());
  EXPECT_EQ(lines_of(data / "restarted-with"), arguments);
  EXPECT_EQ(lines_of(data / "lock-after-restart"), std::vector<std::string>{"free"});
  EXPECT_EQ(updater::testing::read_file(program), new_program);
  struct stat s {};
  ASSERT_EQ(::stat(program.c_str(), &s), 0);
  // The mask keeps the permission bits together with setuid, setgid and sticky and drops the file
  // type, so the comparison also fails if one of the special bits is set.
  EXPECT_EQ(s.st_mode & 07777, 0755u);

  const auto events = reported(r, "event ");
  // How many download events arrive is left open; only the first and the last are fixed. The
  // backup phase comes first and has no total yet.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), R"({"name":"update-progress","payload":{"phase":"backup","downloaded":0,"total":null}})");
  // Doubled braces are literal ones to fmt, and {0} is used twice, so the last event must report
  // the package's full size both as downloaded and as total.
  EXPECT_EQ(events.back(), fmt::format(R"({{"name":"update-progress","payload":{{"phase":"install","downloaded":{0},"total":{0}}}}})",
                                       new_program.size()));
  const auto log = lines_of(data / "logs" / "korvanta.log");
  ASSERT_FALSE(log.empty());
  // The script writes nothing to this log, so its last line is the last one the harness wrote
  // before the restart.
  EXPECT_TRUE(log.back().ends_with("INFO update installed, restarting")) << log.back();
  // is_empty throws when the folder does not exist, so a backup that was never made fails the test
  // as well.
  EXPECT_FALSE(fs::is_empty(data / "backups" / "vor-update"));
}

TEST_F(UpdateRoundTrip, ADownloadThatNeverEndsIsStoppedAtItsBound) {
  // The package itself has 64 * 1024 = 65,536 bytes, well under the bound of 1,000,000 set below;
  // the bound is only passed because the server keeps on sending.
  offer(std::string(64 * 1024, 'k'));
  server.send_endless("pkg");
  // The key is passed as public_key() here and as the key file's text in the other test, so both
  // forms are exercised. app_status follows to show that the process outlives the failed update.
  const HarnessRun r = run(folder.path(),
                           {R"({"command":"initialize_workspace","args":{"input":["Dellenwerk","PC","Ina"]}})",
                            R"({"command":"install_update"})", R"({"command":"app_status"})"},
                           options(key.public_key(), {"--update-max-bytes", "1000000"}));
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.answers.size(), 3u);
  const std::string failure = "the update package is larger than 1000000 bytes";
  // Both sides are compared as parsed JSON, so the order of the keys does not matter.
  EXPECT_EQ(line_value(r.answers[1]),
            (Json{{"error", {{"code", "update_failed"}, {"fields", Json::array()}, {"kind", "update"}, {"message", failure}}}}));
  EXPECT_EQ(line_value(r.answers[2])["ok"]["state"], "ready");
  // A failed download leaves no partial file beside the program, and the program itself keeps its
  // old bytes.
  EXPECT_FALSE(fs::exists(folder.path() / "korvanta.partial"));
  EXPECT_EQ(updater::testing::read_file(program), old_program);
  const auto events = reported(r, "event ");
  ASSERT_GE(events.size(), 2u);
  EXPECT_TRUE(events.back().starts_with(R"({"name":"update-progress","payload":{"phase":"download",)")) << events.back();
  // Progress stops in the download phase, and even the last count reported stays within the bound:
  // the bytes that went past it are not announced.
  EXPECT_LE(line_value(events.back())["payload"]["downloaded"].get<std::uint64_t>(), 1000000u);
  const auto log = lines_of(folder.path() / "data" / "logs" / "korvanta.log");
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().ends_with("ERROR update: " + failure)) << log.back();
}

}  // namespace
}  // namespace korvanta::desktop::harness
