// The update commands' check and install against a local https server, with packages signed for
// the test.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "desktop/tests/test_support.hpp"
#include "desktop/updater/check_and_install.hpp"
#include "desktop/updater/package.hpp"
#include "desktop/updater/tests/update_server.hpp"
#include "store/backup/backup_dirs.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;
using updater::testing::read_file;
using updater::testing::SigningKey;
using updater::testing::TestHttpsServer;
using updater::testing::write_file;

// The real replace; the restart only noted, with whether the database was closed by then.
class NotedRestart final : public updater::Installer {
 public:
  // Keeps a reference to the fixture's pointer and not to the AppState behind it. The installer is
  // built with the fixture's members, before SetUp runs, so whatever the pointer holds by the time
  // of the restart is what gets looked at.
  explicit NotedRestart(const std::unique_ptr<AppState>& state) : state_(state) {}
  SystemResult<void> replace(const fs::path& package, const fs::path& program_file) override {
    return real_.replace(package, program_file);
  }
  // Records one list per restart, the program file first and then its arguments, and reports
  // success without starting anything. It takes the store lock to see whether the database is
  // open.
  SystemResult<void> restart(const fs::path& program_file, const std::vector<std::string>& arguments) override {
    restarts.push_back({program_file.string()});
    restarts.back().insert(restarts.back().end(), arguments.begin(), arguments.end());
    database_open_at_restart = state_->lock_store().is_open();
    return {};
  }

  std::vector<std::vector<std::string>> restarts;
  // Starts as true, so a test expecting a closed database fails if no restart took place.
  bool database_open_at_restart = true;

 private:
  const std::unique_ptr<AppState>& state_;
  updater::ProgramFileInstaller real_;
};

// The server, key, package and program file live in the test's own folder. The usual order is
// configure, offer_package, then a command, with the effects read from events, log and files.
class UpdateCommands : public CommandTest {
 protected:
  void SetUp() override { open_state(); }

  // Without a program file there is no install target: checking for updates works, but installing
  // is refused. The server's own CA file is passed along so that its certificate can be verified
  // over https.
  void configure(std::optional<fs::path> program_file = std::nullopt) {
    auto service = updater::checked_update_config(
        updater::UpdateSettings{server_.url("release"), key_.public_key(), server_.ca_file()});
    ASSERT_TRUE(service.has_value());
    std::optional<updater::InstallTarget> install;
    if (program_file) install = updater::InstallTarget{*program_file, {"korvanta", "--fenster"}, installer_};
    state_->configure_update_service(UpdateServiceConfig{*service, std::move(install)});
  }

  // Offers 0.5.0 as a package of `size` bytes, signed for `signed_version`.
  void offer_package(std::size_t size = 200'000, std::string_view signed_version = "0.5.0") {
    package_.clear();
    // Adds whole lines until the size is reached, so the package can be slightly larger than asked
    // for. Tests compare with package_.size() and not with the argument.
    for (int i = 0; package_.size() < size; ++i) package_ += fmt::format("line {} of the new program\n", i);
    // The key signs a file, so the package is written out as well as given to the server; both
    // hold the same bytes.
    write_file(dir_.path() / "signed", package_);
    server_.put("pkg", package_);
    // The signed version goes into the signature, while the release names 0.5.0 regardless.
    // Passing another version gives a signature that matches the bytes but was made for a
    // different release.
    Json release = {{"version", "0.5.0"},
                    {"url", server_.url("pkg")},
                    {"signature", key_.sign(dir_.path() / "signed", fmt::format("version:{}", signed_version))}};
    server_.put("release", to_compact_text(release));
  }

  // Members are set up in the order written here, after the base class, so dir_ and state_ can
  // already be used.
  fs::path program_ = dir_.path() / "korvanta-program";
  std::shared_ptr<NotedRestart> installer_ = std::make_shared<NotedRestart>(state_);
  TestHttpsServer server_{dir_.path() / "server"};
  SigningKey key_{dir_.path() / "key"};
  std::string package_;
};

TEST_F(UpdateCommands, WithoutAConfigurationNothingIsAsked) {
  for (std::string_view command : {"check_for_update", "install_update"}) {
    EXPECT_EQ(call_text(command), error_of("update", "update_failed", "updates are not configured")) << command;
  }
  // The server was running, so an empty request list shows that the refusal came before any
  // network access.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(app_.events.empty());
}

TEST_F(UpdateCommands, TheCheckAnswersTheNewerVersionOrNothing) {
  configure();
  server_.put("release", R"({"version":"0.5.0","pub_date":"2026-03-01T08:00:00Z","notes":"Neu: Mahnwesen",)"
                         R"("url":"https://127.0.0.1/pkg","signature":"s"})");
  // The publication date is answered in Unix seconds: 2026-03-01T08:00:00Z is 1772352000. Without
  // pub_date and notes both fields are null, as the next step shows.
  EXPECT_EQ(call_text("check_for_update"), R"(ok {"version":"0.5.0","date":1772352000,"notes":"Neu: Mahnwesen"})");

  server_.put("release", R"({"version":"0.5.0","url":"https://127.0.0.1/pkg","signature":"s"})");
  EXPECT_EQ(call_text("check_for_update"), R"(ok {"version":"0.5.0","date":null,"notes":null})");

  // Status 204 means there is nothing newer, which is an ordinary null answer here; an install
  // request treats the same status as an error.
  server_.answer_status("release", 204);
  EXPECT_EQ(call_text("check_for_update"), "ok null");
}

TEST_F(UpdateCommands, AFailedCheckIsLoggedAndAnsweredAsUpdateFailed) {
  configure();
  server_.answer_status("release", 503);
  EXPECT_EQ(call_text("check_for_update"),
            error_of("update", "update_failed", "the update service answered HTTP status 503"));
  EXPECT_EQ(last_log_message(), "ERROR update: the update service answered HTTP status 503");
}

TEST_F(UpdateCommands, AnInstallBacksUpDownloadsReplacesAndRestarts) {
  write_file(program_, "old program");
  configure(program_);
  // The default of 200,000 bytes is large enough for the download to report progress in more than
  // one step, which the event checks below rely on.
  offer_package();
  EXPECT_EQ(call_text("install_update"), "ok null");

  // One backup, in the folders made for it.
  const fs::path backups = dir_.path() / "backups" / "vor-update";
  const auto names = store::list_backup_dirs(backups);
  ASSERT_EQ(names.size(), 1u);
  const auto lines = log_lines();
  const std::string backup_line = fmt::format("update 0.4.0 -> 0.5.0: backup {}", (backups / names[0]).string());
  // Searched by the end of the line, because log lines have other text in front. The version in
  // use, 0.4.0, is part of the expected message.
  EXPECT_NE(std::ranges::find_if(lines, [&](const auto& l) { return l.ends_with("INFO " + backup_line); }), lines.end())
      << backup_line;
  EXPECT_TRUE(lines.back().ends_with("INFO update installed, restarting")) << lines.back();

  // backup, the chunks with the announced size, install.
  ASSERT_GE(app_.events.size(), 4u);
  for (const auto& [name, payload] : app_.events) EXPECT_EQ(name, "update-progress");
  EXPECT_EQ(app_.events.front().second, R"({"phase":"backup","downloaded":0,"total":null})");
  EXPECT_EQ(app_.events.back().second,
            fmt::format(R"({{"phase":"install","downloaded":{0},"total":{0}}})", package_.size()));
  std::uint64_t before = 0;
  // Goes over the events between the first and the last. The downloaded figure has to grow with
  // each event, starting above 0, and end at the full package size.
  for (std::size_t i = 1; i + 1 < app_.events.size(); ++i) {
    const Json event = parsed(app_.events[i].second);
    EXPECT_EQ(event["phase"], "download");
    EXPECT_GT(event["downloaded"].get<std::uint64_t>(), before);
    before = event["downloaded"].get<std::uint64_t>();
    EXPECT_EQ(event["total"], package_.size());
  }
  EXPECT_EQ(before, package_.size());

  EXPECT_EQ(read_file(program_), package_);
  // The downloaded package does not stay beside the program once it has taken its place.
  EXPECT_FALSE(fs::exists(updater::package_path_for(program_)));
  EXPECT_EQ(installer_->restarts, (std::vector<std::vector<std::string>>{{program_.string(), "korvanta", "--fenster"}}));
  // The database has to be closed before the restart, so the new program does not start while this
  // one still holds it.
  EXPECT_FALSE(installer_->database_open_at_restart);
}

TEST_F(UpdateCommands, WithoutAnAnnouncedSizeTheDownloadTotalIsNull) {
  write_file(program_, "old program");
  configure(program_);
  offer_package(20'000);
  // A chunked answer carries no length, so the total is unknown while downloading. The install
  // event still has one, because the number of bytes received is known by then. One download event
  // is enough here, hence at least 3 events.
  server_.send_chunked("pkg");
  EXPECT_EQ(call_text("install_update"), "ok null");
  ASSERT_GE(app_.events.size(), 3u);
  for (std::size_t i = 1; i + 1 < app_.events.size(); ++i) EXPECT_EQ(parsed(app_.events[i].second)["total"], nullptr);
  EXPECT_EQ(app_.events.back().second,
            fmt::format(R"({{"phase":"install","downloaded":{0},"total":{0}}})", package_.size()));
}

TEST_F(UpdateCommands, NothingNewerTakesNoBackupAndSendsNoEvent) {
  write_file(program_, "old program");
  configure(program_);
  server_.answer_status("release", 204);
  EXPECT_EQ(call_text("install_update"), error_of("update", "no_update", "no update available"));
  EXPECT_TRUE(app_.events.empty());
  // The folder is not even created, so the release is checked before the backup begins.
  EXPECT_FALSE(fs::exists(dir_.path() / "backups"));
}

TEST_F(UpdateCommands, APackageThatFailsItsCheckKeepsTheDatabaseOpenAndTheBackup) {
  write_file(program_, "old program");
  configure(program_);
  // The package itself is unchanged; just the version in its signature differs from the 0.5.0 on
  // offer. The check comes after backup and download, which is why a backup exists, and before the
  // replacement, so the old program is still there and the database open.
  offer_package(20'000, "0.4.9");
  EXPECT_EQ(call_text("install_update"),
            error_of("update", "update_failed", "the package signature was not made for version 0.5.0"));
  EXPECT_EQ(last_log_message(), "ERROR update: the package signature was not made for version 0.5.0");
  EXPECT_TRUE(state_->lock_store().is_open());
  EXPECT_EQ(store::list_backup_dirs(dir_.path() / "backups" / "vor-update").size(), 1u);
  EXPECT_EQ(read_file(program_), "old program");
  EXPECT_FALSE(fs::exists(updater::package_path_for(program_)));
  EXPECT_TRUE(installer_->restarts.empty());
}

TEST_F(UpdateCommands, AFailedReplaceReopensTheDatabase) {
  // A folder where the program file should be: the rename fails.
  fs::create_directories(program_);
  configure(program_);
  offer_package(20'000);
  EXPECT_EQ(call_text("install_update"),
            error_of("update", "update_failed", "cannot replace the program file: Is a directory"));
  EXPECT_EQ(last_log_message(), "ERROR update: cannot replace the program file: Is a directory");
  EXPECT_TRUE(state_->lock_store().is_open());
  EXPECT_FALSE(fs::exists(updater::package_path_for(program_)));
  EXPECT_TRUE(installer_->restarts.empty());
}

TEST_F(UpdateCommands, WithoutADatabaseTheBackupEventComesFirstThenTheRefusal) {
  write_file(program_, "old program");
  configure(program_);
  offer_package(20'000);
  // Closed after the state was opened, so the release check succeeds and the backup is the first
  // step to need the database. Its event has been sent by then, and it is the only one.
  close_database(*state_);
  EXPECT_EQ(call_text("install_update"), error_of("unavailable", "database_unavailable", "database is not open"));
  EXPECT_EQ(app_.events, (std::vector<std::pair<std::string, std::string>>{
                             {"update-progress", R"({"phase":"backup","downloaded":0,"total":null})"}}));
  EXPECT_EQ(read_file(program_), "old program");
}

TEST_F(UpdateCommands, AProcessWithoutAProgramFileNeverInstalls) {
  // No program file is passed, so there is no install target. A newer package is on offer, which
  // shows that the refusal is about this process and not about the release; it comes before any
  // event or backup.
  configure();
  offer_package(20'000);
  EXPECT_EQ(call_text("install_update"), error_of("update", "update_failed", "this program cannot install updates"));
  EXPECT_TRUE(app_.events.empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "backups"));
}

}  // namespace
}  // namespace korvanta::desktop
