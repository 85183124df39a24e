// The backup command through the dispatcher: the folder dialog, the answer and its failures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "base/date.hpp"
#include "base/timestamp.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/backup/write_backup.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which the byte for byte comparison below needs. A file
// that cannot be opened reads as an empty string, the same as an empty file.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class BackupCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_state();
    // The manifest and export tests look for this organization name again.
    workspace_ = ok_text("initialize_workspace", R"({"input":["Dellenwerk Müller","PC","Ina"]})");
  }

  // A logo setting naming a file the store does not hold.
  void refer_to_missing_file(const std::string& sha256) {
    // The guard lives until the function returns, so the store stays locked while the statement
    // runs. The row is inserted directly because `update_document_settings` refuses a logo whose
    // file is not stored.
    auto guard = state_->lock_store();
    // Doubled braces are format escapes: the stored value reads `{"logo":{"sha256":"..."}}`. The
    // ids come from the workspace row, so without a workspace the statement would insert nothing
    // and still succeed.
    auto done = guard.store().connection.exec(fmt::format(
        "INSERT INTO organization_setting (organization_id, key, value, version, updated_at, updated_by) SELECT "
        "organization_id, 'documents.settings', '{{\"logo\":{{\"sha256\":\"{}\"}}}}', 1, '2026-01-01T00:00:00.000Z', "
        "local_actor_id FROM workspace",
        sha256));
    ASSERT_TRUE(done) << done.error().message();
  }

  Json workspace_;
  // Two levels deep and not created by the fixture, so a test can tell from the missing `usb`
  // folder that nothing was written. The initializer reads `dir_`, which is ready by then because
  // base class members are built first.
  fs::path target_ = dir_.path() / "usb" / "sicherungen";
};

TEST_F(BackupCommands, CancellingTheFolderDialogAnswersNullAndWritesNothing) {
  // No answer was queued in `dialog_answers`, which the dialog treats as cancelled. That is a
  // success with null, not an error.
  EXPECT_EQ(call_text("create_backup"), "ok null");
  ASSERT_EQ(app_.dialogs.size(), 1u);
  const FileDialog& dialog = app_.dialogs.front();
  EXPECT_EQ(dialog.kind, FileDialogKind::Folder);
  EXPECT_EQ(dialog.title, "Zielordner für die Datensicherung");
  EXPECT_FALSE(dialog.multiple);
  EXPECT_TRUE(dialog.filters.empty());
  EXPECT_EQ(dialog.proposed_name, std::nullopt);
  EXPECT_FALSE(fs::exists(dir_.path() / "usb"));
}

TEST_F(BackupCommands, AnswersTheFolderAndTheManifestItWrote) {
  app_.dialog_answers.push_back(std::vector{target_});
  const Json info = ok_text("create_backup");
  ASSERT_TRUE(info.is_object());
  const fs::path directory = info["directory"].get<std::string>();
  EXPECT_EQ(directory.parent_path(), target_);
  EXPECT_TRUE(directory.filename().string().starts_with("korvanta-backup-"));
  // The name reads the very instant the manifest carries.
  const auto created_at = parse_timestamp(info["manifest"]["created_at"].get<std::string>());
  // An assertion, because the next line dereferences the value.
  ASSERT_TRUE(created_at.has_value());
  EXPECT_EQ(directory.filename().string(), store::backup_folder_name(*created_at));

  // Compares parsed values, so spacing and member order go unnoticed here; the next test works on
  // the raw text for that.
  EXPECT_EQ(info["manifest"], parsed(file_text(directory / "manifest.json")));
  EXPECT_EQ(info["manifest"]["files"][0]["name"], "korvanta.db");
  EXPECT_EQ(info["manifest"]["organization_name"], "Dellenwerk Müller");
}

TEST_F(BackupCommands, TheManifestInTheAnswerKeepsItsMemberOrder) {
  app_.dialog_answers.push_back(std::vector{target_});
  const std::string answer = call_text("create_backup");
  ASSERT_TRUE(answer.starts_with(R"(ok {"directory":")")) << answer;
  EXPECT_NE(answer.find(R"(,"manifest":{"format_version":1,"app_version":"0.4.0","created_at":")"), std::string::npos)
      << answer;
  EXPECT_NE(answer.find(R"(","workspace_id":")"), std::string::npos) << answer;
  // One brace closes the manifest and one the answer, so the manifest has to be the last member.
  EXPECT_TRUE(answer.ends_with("}}")) << answer;
  // Byte for byte: the folder, then the manifest compact in the order of its file.
  const std::string directory = parsed(answer.substr(3))["directory"].get<std::string>();
  // `OrderedJson` keeps the members in the order of the file, where a plain `Json` would sort them
  // and hide a change.
  EXPECT_EQ(answer, "ok {\"directory\":" + json_string_text(directory) + ",\"manifest\":" +
                        to_compact_text(OrderedJson::parse(file_text(fs::path(directory) / "manifest.json"))) + "}");
}

TEST_F(BackupCommands, WithoutAnOpenStoreNothingIsWritten) {
  close_database(*state_);
  // An answer is queued although the store is closed, so the missing folder cannot be put down to
  // a cancelled dialog.
  app_.dialog_answers.push_back(std::vector{target_});
  EXPECT_EQ(call_text("create_backup"), error_of("unavailable", "database_unavailable", "database is not open"));
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(BackupCommands, AMissingStoredFileFailsTheBackupLoggedAndLeavesNoFolder) {
  // Has the length and the digits of a SHA-256 in hex, but no content was stored under it.
  const std::string sha(64, 'a');
  refer_to_missing_file(sha);
  // Created beforehand because `fs::is_empty` throws on a path that does not exist. What must be
  // gone at the end is the backup's own folder inside it.
  fs::create_directories(target_);
  app_.dialog_answers.push_back(std::vector{target_});
  const Json rejection = error("create_backup", Json::object());
  EXPECT_EQ(rejection["kind"], "backup");
  EXPECT_EQ(rejection["code"], "backup_failed");
  const std::string message = rejection["message"].get<std::string>();
  EXPECT_TRUE(message.starts_with("backup error: photo " + sha + " cannot be backed up: ")) << message;
  EXPECT_TRUE(message.ends_with("attachment_file_missing")) << message;
  // The log carries the same text the caller receives, behind its level.
  EXPECT_EQ(last_log_message(), "ERROR " + message);
  EXPECT_TRUE(fs::is_empty(target_));
}

// Restore: the choice kept in memory, the confirmation that uses it up, recovery.
class RestoreCommands : public BackupCommands {
 protected:
  // Leaves one customer that the backup does not contain. The customer count then tells the
  // databases apart: 1 means the current one is open, 0 the one from the backup.
  void SetUp() override {
    BackupCommands::SetUp();
    app_.dialog_answers.push_back(std::vector{target_});
    backup_ = ok_text("create_backup")["directory"].get<std::string>();
    // After the backup: a customer the restore takes away again.
    ok("create_customer", {{"opId", "7d1f7a4e-4c1b-4a57-9a65-0a4f1f9d2c11"},
                           {"data", {{"kind", "individual"}, {"first_name", "Max"}, {"last_name", "Muster"}, {"country_code", "DE"}}}});
    // Forgets the dialog that creating the backup opened, so tests count from their own first
    // dialog.
    app_.dialogs.clear();
  }

  // The choice dialog answered with `folder` (or cancelled).
  std::string choose(std::optional<fs::path> folder) {
    // A cancelled dialog is queued as an explicit empty answer, which keeps the queue in step with
    // the calls.
    app_.dialog_answers.push_back(folder ? std::optional(std::vector{*folder}) : std::nullopt);
    return call_text("choose_backup_for_restore");
  }

  fs::path backup_;
};

TEST_F(RestoreCommands, TheChoiceIsCheckedAndKeptUntilTheConfirmationUsesItUp) {
  // Without a choice, confirming is refused, while cancelling succeeds and changes nothing.
  EXPECT_EQ(call_text("confirm_restore"), error_of("rule", "no_backup_selected", "no backup selected"));
  EXPECT_EQ(call_text("cancel_restore"), "ok null");

  const Json chosen = parsed(choose(backup_).substr(3));
  EXPECT_EQ(chosen["directory"], backup_.string());
  EXPECT_EQ(chosen["manifest"], parsed(file_text(backup_ / "manifest.json")));
  ASSERT_EQ(app_.dialogs.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].kind, FileDialogKind::Folder);
  EXPECT_EQ(app_.dialogs[0].title, "Datensicherung auswählen");

  // A cancelled or refused choice keeps the one pending.
  EXPECT_EQ(choose(std::nullopt), "ok null");
  fs::path partial = backup_;
  // `+=` appends to the last name without a separator, giving a sibling folder. The copy is
  // complete, so its name alone makes the choice fail as an interrupted backup.
  partial += ".partial";
  fs::copy(backup_, partial, fs::copy_options::recursive);
  EXPECT_EQ(choose(partial), error_of("backup", "backup_failed",
                                      "backup error: incomplete backup (interrupted while writing)"));

  // Succeeds with the first choice, as neither the cancelled dialog nor the refused folder
  // replaced it.
  const std::string confirmation = call_text("confirm_restore");
  const std::string previous = parsed(confirmation.substr(3))["previous_database"].get<std::string>();
  EXPECT_EQ(confirmation, "ok {\"previous_database\":" + json_string_text(previous) + "}");
  // The replaced database is not deleted: it stays beside the new one under this name, and the
  // answer says where.
  EXPECT_TRUE(previous.starts_with((dir_.path() / "korvanta.db.pre-restore-").string())) << previous;
  EXPECT_TRUE(fs::exists(previous));
  EXPECT_EQ(count("customer"), 0);  // reopened, on the backup's database
  EXPECT_EQ(call_text("confirm_restore"), error_of("rule", "no_backup_selected", "no backup selected"));

  ASSERT_TRUE(choose(backup_).starts_with("ok "));
  // Cancelling drops the choice just as confirming does, so the confirmation that follows finds
  // nothing to restore.
  EXPECT_EQ(call_text("cancel_restore"), "ok null");
  EXPECT_EQ(call_text("confirm_restore"), error_of("rule", "no_backup_selected", "no backup selected"));
}

TEST_F(RestoreCommands, AFailedRestoreStillUsesUpTheChoiceAndReopens) {
  ASSERT_TRUE(choose(backup_).starts_with("ok "));
  // The folder was intact when chosen, so only a check made at confirmation can notice these extra
  // bytes. The temporary stream closes at the end of the statement, so they are on disk before the
  // next call.
  std::ofstream(backup_ / "korvanta.db", std::ios::app) << "changed after the choice";
  EXPECT_EQ(call_text("confirm_restore"),
            error_of("backup", "backup_failed", "backup error: korvanta.db does not match its checksum"));
  // The failed restore left the current database in place and open, with its later customer.
  EXPECT_EQ(count("customer"), 1);
  EXPECT_EQ(call_text("confirm_restore"), error_of("rule", "no_backup_selected", "no backup selected"));
}

TEST_F(RestoreCommands, RecoveryFinishesAnInterruptedRestoreAndReopens) {
  // Without a journal, recovery changes nothing and the open database stays usable.
  EXPECT_EQ(call_text("recover_restore"), R"(ok "NothingToRecover")");
  EXPECT_EQ(count("customer"), 1);

  // As a restore leaves it when it stops right after its journal.
  close_database(*state_);
  const fs::path database = dir_.path() / "korvanta.db";
  // The live database stays in its place and the backup's copy lies beside it under the temporary
  // name. Recovery has to keep the live one, which the customer count of 1 confirms, and remove
  // the copy.
  fs::copy_file(backup_ / "korvanta.db", database.string() + ".restore-tmp");
  std::ofstream(database.string() + ".restore-journal") << R"({"previous":null,"started_at":"2026-01-31T08:15:00.042Z"})";
  reopen_database(*state_);
  // With a journal present, reopening leaves the store closed until `recover_restore` has dealt
  // with it.
  EXPECT_FALSE(state_->lock_store().is_open());
  EXPECT_EQ(call_text("recover_restore"), R"(ok "RolledBack")");
  EXPECT_EQ(count("customer"), 1);
  EXPECT_FALSE(fs::exists(database.string() + ".restore-tmp"));
}

TEST_F(RestoreCommands, AWindowWithoutTheDatabaseLockTouchesNoFile) {
  ASSERT_TRUE(choose(backup_).starts_with("ok "));
  // A second state on the same file while `state_` still holds the lock, as a second window would
  // have.
  auto other = open_app_state(dir_.path() / "korvanta.db", std::make_unique<MemorySecretStore>());
  ASSERT_FALSE(other->holds_lock());
  app_.dialog_answers.push_back(std::vector{backup_});
  // Choosing a backup works without the lock; the refusal comes at confirmation, before any file
  // changes.
  ASSERT_TRUE(call_body("choose_backup_for_restore", Json::object(), other.get()).starts_with("ok "));
  const std::string in_use =
      error_of("database", "database_in_use", "the database is already open in another Korvanta window");
  EXPECT_EQ(call_body("confirm_restore", Json::object(), other.get()), in_use);
  // Recovery would have a journal to act on here. Its unchanged text afterwards shows that the
  // lock is checked first.
  std::ofstream(dir_.path() / "korvanta.db.restore-journal") << "{}";
  EXPECT_EQ(call_body("recover_restore", Json::object(), other.get()), in_use);
  EXPECT_EQ(file_text(dir_.path() / "korvanta.db.restore-journal"), "{}");
  fs::remove(dir_.path() / "korvanta.db.restore-journal");
  EXPECT_EQ(count("customer"), 1);
}

// The export of all data: read under the store, written through the save dialog.
TEST_F(BackupCommands, TheExportIsWrittenWhereTheSaveDialogSays) {
  const fs::path file = dir_.path() / "export" / "daten.json";
  fs::create_directories(file.parent_path());
  // A cancelled export must leave this file alone, and a confirmed one must replace all of it.
  std::ofstream(file) << "the user's earlier file";
  EXPECT_EQ(call_text("export_all_data"), "ok null");
  EXPECT_EQ(file_text(file), "the user's earlier file");

  app_.dialog_answers.push_back(std::vector{file});
  EXPECT_EQ(call_text("export_all_data"), "ok " + json_string_text(file.string()));
  // Two, because the cancelled call above opened a dialog as well.
  ASSERT_EQ(app_.dialogs.size(), 2u);
  const FileDialog& dialog = app_.dialogs.back();
  EXPECT_EQ(dialog.kind, FileDialogKind::Save);
  EXPECT_EQ(dialog.title, "Alle Daten exportieren");
  EXPECT_EQ(dialog.proposed_name, "korvanta-daten-" + fmt_date(local_date(now_millis())) + ".json");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "JSON");
  EXPECT_EQ(dialog.filters[0].extensions, std::vector<std::string>{"json"});

  const std::string text = file_text(file);
  const Json data = parsed(text);
  EXPECT_EQ(data["format"], "korvanta-export");
  EXPECT_EQ(data["tables"]["organization"][0]["name"], "Dellenwerk Müller");
  // Unlike command answers, the export is indented by two spaces, and it ends without a newline.
  EXPECT_TRUE(text.starts_with("{\n  \"exported_at\": \"")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("\n}")) << text.substr(text.size() - 10);
  // The folder holds the export alone, so writing it leaves no temporary file behind.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), std::vector<fs::path>{file});
}

TEST_F(BackupCommands, TheExportRefusesBeforeOrAfterTheDialog) {
  // In the way of the file: a file where its folder should be.
  std::ofstream(dir_.path() / "kein-ordner") << "";
  // The dialog succeeds and the write fails, because a path cannot lead through a regular file.
  // The system's own error text ends the message.
  app_.dialog_answers.push_back(std::vector{dir_.path() / "kein-ordner" / "daten.json"});
  const Json refused = error("export_all_data", Json::object());
  EXPECT_EQ(refused["kind"], "io");
  EXPECT_EQ(refused["code"], "write_failed");
  EXPECT_TRUE(refused["message"].get<std::string>().ends_with("Not a directory")) << refused;

  close_database(*state_);
  // Cleared so that the empty list below proves the closed store is noticed before any dialog
  // opens.
  app_.dialogs.clear();
  EXPECT_EQ(call_text("export_all_data"), error_of("unavailable", "database_unavailable", "database is not open"));
  EXPECT_TRUE(app_.dialogs.empty());
}

}  // namespace
}  // namespace korvanta::desktop
