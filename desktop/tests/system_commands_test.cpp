/*
 * Checks the commands that report the state of the application, set up the workspace, show the
 * update configuration, log frontend errors and open the notices. Each test opens its own state in
 * a temporary folder, sends commands through the dispatcher and compares the answers, many of them
 * as exact text including the order of the keys. Several tests close or reopen the database, or
 * set an error on the state, between two commands. The open error kept in the state links them:
 * app_status reports it and also writes to it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;

// Opens nothing in advance, so a test can place a file at the database path before open_state
// reads it.
class SystemCommands : public CommandTest {};

// The organization name is padded with spaces to show that it is trimmed before it is stored.
constexpr std::string_view init_args =
    R"({"input": {"organization_name": "  Dellen Mayer ", "device_name": "Werkstatt-PC", "owner_display_name": "Ina"}})";

TEST_F(SystemCommands, AFreshDatabaseNeedsSetupThenTheWorkspaceMakesItReady) {
  open_state();
  const std::string path = (dir_.path() / "korvanta.db").string();
  // A new database already has the newest schema before a workspace exists, so both schema
  // versions are 17 and only the workspace is missing.
  EXPECT_EQ(call_text("app_status"),
            R"(ok {"state":"needs_setup","workspace":null,"error":null,"database_path":)" + json_string_text(path) +
                R"(,"schema_version":17,"supported_schema_version":17,"pending_sync_events":0,"app_version":"0.4.0"})");

  Json workspace = ok_text("initialize_workspace", init_args);
  EXPECT_EQ(workspace["organization_name"], "Dellen Mayer");
  // The values differ from run to run, so only their type is checked.
  for (const char* key : {"id", "organization_id", "device_id", "created_at"}) EXPECT_TRUE(workspace[key].is_string()) << key;
  EXPECT_FALSE(workspace.contains("local_actor_id"));

  auto status = call_text("app_status");
  const std::string ready_prefix = R"(ok {"state":"ready","workspace":{"id":)";
  EXPECT_TRUE(status.starts_with(ready_prefix)) << status;
  Json value = ok_text("app_status");
  EXPECT_EQ(value["workspace"], workspace);
  EXPECT_TRUE(value["error"].is_null());
  EXPECT_EQ(value["schema_version"], 17);
  // Setting up the workspace queues no event itself, so the 1 further down belongs to the customer
  // alone.
  EXPECT_EQ(value["pending_sync_events"], 0);

  // Each change leaves one event for the outbox.
  ok("create_customer", {{"opId", "7d1f7a4e-4c1b-4a57-9a65-0a4f1f9d2c11"},
                         {"data", {{"kind", "individual"}, {"last_name", "Muster"}, {"country_code", "DE"}}}});
  EXPECT_EQ(ok_text("app_status")["pending_sync_events"], 1);
}

TEST_F(SystemCommands, InitializeWorkspaceRefusals) {
  open_state();
  // A missing field stops the arguments from being decoded, so the error is a plain string and not
  // the object with kind, code and fields that the command's own refusals have.
  EXPECT_EQ(call_text("initialize_workspace", R"({"input": {"device_name": "d", "owner_display_name": "o"}})"),
            "error " + json_string_text("invalid args `input` for command `initialize_workspace`: missing field "
                                        "`organization_name`"));
  // A space, an empty text and a tab are all blank after trimming. The three fields are reported
  // together in one refusal instead of stopping at the first.
  EXPECT_EQ(call_text("initialize_workspace", R"({"input": {"organization_name": " ", "device_name": "", "owner_display_name": "\t"}})"),
            R"(error {"code":"validation_failed","fields":[{"code":"required","field":"organization_name"},)"
            R"({"code":"required","field":"device_name"},{"code":"required","field":"owner_display_name"}],)"
            R"("kind":"validation","message":"validation failed: organization_name: required, device_name: required, )"
            R"(owner_display_name: required"})");
  ok_text("initialize_workspace", init_args);
  EXPECT_EQ(call_text("initialize_workspace", init_args),
            R"(error {"code":"workspace_already_initialized","fields":[],"kind":"rule",)"
            R"("message":"business rule violated: workspace_already_initialized"})");
}

TEST_F(SystemCommands, InitializeWorkspaceWithoutAStoreIsUnavailable) {
  open_state();
  // Closes only the database. The state stays in place, so commands can still be sent and have to
  // refuse by themselves.
  close_database(*state_);
  EXPECT_EQ(call_text("initialize_workspace", init_args),
            R"(error {"code":"database_unavailable","fields":[],"kind":"unavailable","message":"database is not open"})");
}

TEST_F(SystemCommands, AFailedOpenIsReportedAndStaysTheReportedErrorUntilAnOpenSucceeds) {
  {
    // The stream is closed at the end of this block, so the bytes are on disk before the state
    // opens the file.
    std::ofstream garbage(dir_.path() / "korvanta.db", std::ios::binary);
    garbage << std::string(4096, 'x');
  }
  open_state();
  Json status = ok_text("app_status");
  EXPECT_EQ(status["state"], "error");
  EXPECT_TRUE(status["workspace"].is_null());
  EXPECT_EQ(status["error"]["kind"], "database");
  EXPECT_EQ(status["error"]["code"], "corrupt_database");
  EXPECT_EQ(status["error"]["fields"], Json::array());
  EXPECT_TRUE(status["schema_version"].is_null());
  EXPECT_TRUE(status["pending_sync_events"].is_null());
  EXPECT_EQ(status["supported_schema_version"], 17);
  EXPECT_EQ(status["database_path"], (dir_.path() / "korvanta.db").string());
  // Asking again gives the same answer: reading the status neither clears the error nor tries to
  // open the database again.
  EXPECT_EQ(ok_text("app_status"), status);

  // The damaged file has to go first. Reopening then creates an empty database, which clears the
  // error and needs setup.
  fs::remove(dir_.path() / "korvanta.db");
  reopen_database(*state_);
  EXPECT_EQ(ok_text("app_status")["state"], "needs_setup");
}

TEST_F(SystemCommands, AClosedStoreWithoutAnOpenErrorReportsUnavailableAndRecordsIt) {
  open_state();
  close_database(*state_);
  Json status = ok_text("app_status");
  EXPECT_EQ(status["state"], "error");
  EXPECT_EQ(status["error"]["code"], "database_unavailable");
  EXPECT_EQ(status["error"]["message"], "database is not open");
  // The status command has recorded the error itself, so the state now holds what was reported.
  ASSERT_TRUE(state_->open_error().has_value());
  EXPECT_EQ(state_->open_error()->code, "database_unavailable");
}

TEST_F(SystemCommands, TheReportedErrorCarriesNoFieldsEvenWhenTheRecordedOneHad) {
  open_state();
  close_database(*state_);
  // Recorded with one field entry, which the reported error must not show.
  state_->set_open_error(CommandError{CommandErrorKind::Validation, "validation_failed", "m", {{"a", "required"}}});
  Json status = ok_text("app_status");
  EXPECT_EQ(status["error"], parse_json(R"({"kind":"validation","code":"validation_failed","message":"m","fields":[]})").value());
  // The recorded error has lost its fields too, since the status command stores the error in the
  // form it reports.
  EXPECT_TRUE(state_->open_error()->fields.empty());
}

TEST_F(SystemCommands, UpdateStatusReportsTheVersionAndWhetherAServiceIsConfigured) {
  open_state();
  EXPECT_EQ(call_text("update_status"), R"(ok {"configured":false,"current_version":"0.4.0"})");
  // Configuring the service on the running state is enough; the database is not reopened before
  // the second answer.
  state_->configure_update_service(UpdateServiceConfig{
      *updater::checked_update_config({"https://updates.example/korvanta", "RWTqYAe+9TecjjAdjAv63PAkYtc0u8qTmf1JnGJAMPsBeSKlYtle0eJ2", std::nullopt}),
      std::nullopt});
  EXPECT_EQ(call_text("update_status"), R"(ok {"configured":true,"current_version":"0.4.0"})");
}

TEST_F(SystemCommands, FrontendErrorsAreLoggedOnOneLineCutAfterFiveHundredCharacters) {
  struct Case {
    std::string message;
    std::string logged;
  };
  // The euro sign takes three bytes in UTF-8, so 500 characters are 1500 bytes. A cut at 500 bytes
  // would end inside a character, as 500 is not divisible by three.
  std::string euros;
  for (int i = 0; i < 600; ++i) euros += "\u20ac";
  // A carriage return and a line feed each become one space, which is why "\r\n" leaves two. An
  // empty message is still logged, with nothing after the prefix.
  const Case cases[] = {
      {std::string(600, 'a'), "ERROR frontend: " + std::string(500, 'a')},
      {euros, "ERROR frontend: " + euros.substr(0, 500 * 3)},
      {"first\r\nsecond\nthird", "ERROR frontend: first  second third"},
      {"", "ERROR frontend: "},
  };
  for (const auto& c : cases) {
    OrderedJson args = OrderedJson::object();
    args["message"] = c.message;
    EXPECT_EQ(call_text("log_frontend_error", to_compact_text(args)), "ok null");
    // The line is compared without its timestamp but with its level.
    EXPECT_EQ(last_log_message(), c.logged);
  }
}

TEST_F(SystemCommands, MissingNoticesNameTheirPathAndPresentOnesAreOpened) {
  TempFolder resources;
  // Replaces the resource folder for this test, so the notices can be missing first and present
  // later.
  app_.resources = resources.path();
  const auto notices = resources.path() / "THIRD_PARTY_NOTICES.txt";

  // The message is the full path that was looked for, quoted as JSON because a path may contain
  // characters that need escaping.
  EXPECT_EQ(call_text("open_third_party_notices"),
            R"(error {"code":"notices_missing","fields":[],"kind":"io","message":)" + json_string_text(notices.string()) +
                "}");
  // The refusal comes before the opener is called at all.
  EXPECT_TRUE(app_.opened.empty());

  std::ofstream(notices) << "notices";
  EXPECT_EQ(call_text("open_third_party_notices"), "ok null");
  EXPECT_EQ(app_.opened, std::vector<std::filesystem::path>{notices});
}

TEST(ThirdPartyNotices, TheProgramsResourceFolderHoldsTheNotices) {
  // The build places the notices beside the executables, as an installation does.
  NoDesktop plain;
  // No folder is set on this NoDesktop, so it passes the question on to the lookup the program
  // itself uses.
  auto folder = plain.resource_folder();
  ASSERT_TRUE(folder) << folder.error().text;
  EXPECT_TRUE(std::filesystem::exists(*folder / "THIRD_PARTY_NOTICES.txt")) << *folder;
}

}  // namespace
}  // namespace korvanta::desktop
