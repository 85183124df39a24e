// The backup commands: backups, restoring one and recovering from an interrupted restore, and the
// export of all data.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/date.hpp"
#include "base/timestamp.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/save_copy.hpp"
#include "store/backup/recover_restore.hpp"
#include "store/backup/restore_backup.hpp"
#include "store/backup/verified_backup.hpp"
#include "store/backup/manifest_json.hpp"
#include "store/backup/verify_backup.hpp"
#include "store/export/export_all.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

// A backup as the page is shown it: its folder and its manifest, compact, in its written order.
struct BackupInfo {
  std::string directory;
  store::BackupManifest manifest;
};

// Where a restore moved the database it replaced, none when there was none.
struct RestoreConfirmation {
  std::optional<std::string> previous_database;
};

}  // namespace

}  // namespace korvanta::desktop

namespace korvanta::store {

template <>
struct RecordFields<desktop::BackupInfo> {
  using V = desktop::BackupInfo;
  static constexpr std::string_view name = "BackupInfo";
  static constexpr std::tuple fields{member_field<&V::directory>("directory"), member_field<&V::manifest>("manifest")};
};

template <>
struct RecordFields<desktop::RestoreConfirmation> {
  using V = desktop::RestoreConfirmation;
  static constexpr std::string_view name = "RestoreConfirmation";
  static constexpr std::tuple fields{member_field<&V::previous_database>("previous_database")};
};

}  // namespace korvanta::store

namespace korvanta::desktop {

namespace {

std::string backup_info_text(const store::WrittenBackup& backup) {
  return to_compact_text(OrderedJson(BackupInfo{backup.directory.string(), backup.manifest}));
}

// Restore and recovery move the database file itself. Only the process holding its lock may: in
// another window the database is open and in use. A lock that could not be made is tried again
// first, as before any command, and one still not taken answers why (another window's, or the
// system's reason).
Expected<void, CommandError> holds_database(AppState& state) {
  (void)state.lock_store_for_command();
  if (!state.holds_lock()) {
    return std::unexpected(state.open_error().value_or(database_in_use_error()));
  }
  return {};
}

// The outcome's name as a JSON string. The store is reopened only after a recovery that succeeded.
Outcome recover_restore(Call& c) {
  AppState* state = TRY(c.state());
  TRY(holds_database(*state));
  const auto outcome = TRY(mapped(store::recover_interrupted_restore(state->database_path())));
  reopen_database(*state);
  return JsonAnswer{json_string_text(store::recovery_outcome_name(outcome))};
}

// {previous_database}. The pending choice is used up whatever happens, and the store is reopened
// on whatever the restore left. A restore whose journal committed to the backup but which could
// not be finished is "restore_unfinished": the recovery that the refused reopen asks for
// completes it.
Outcome confirm_restore(Call& c) {
  AppState* state = TRY(c.state());
  TRY(holds_database(*state));
  const auto pending = state->take_pending_restore();
  if (!pending) return std::unexpected(command_error(CommandErrorKind::Rule, "no_backup_selected", "no backup selected"));
  close_database(*state);
  auto restored = store::restore_backup(pending->directory, state->database_path());
  reopen_database(*state);
  const store::RestoredBackup done = TRY(mapped(std::move(restored)));
  if (done.unfinished) {
    // Not "backup_failed": the backup's database is what the recovery puts in place.
    CommandError unfinished = command_error_from_core(*done.unfinished);
    unfinished.code = "restore_unfinished";
    return std::unexpected(std::move(unfinished));
  }
  RestoreConfirmation confirmation;
  if (done.previous_database) confirmation.previous_database = done.previous_database->string();
  return JsonAnswer{to_compact_text(OrderedJson(confirmation))};
}

Outcome cancel_restore(Call& c) {
  AppState* state = TRY(c.state());
  state->clear_pending_restore();
  return JsonAnswer{"null"};
}

// The store is held from before the copy until the verification is done, so nothing writes in
// between; the dialog is shown before, when nothing is held.
Outcome create_backup(Call& c) {
  AppState* state = TRY(c.state());
  const auto folder = TRY(c.app().choose_folder("Zielordner für die Datensicherung"));
  if (!folder) return JsonAnswer{"null"};
  return answer(
      run_read_body(*state, [&](store::Store& store) { return store::write_verified_backup(store, *folder); }),
      backup_info_text);
}

// The folder is checked without holding the store; only its path is kept, and the restore checks
// it again. A cancelled or refused choice leaves an earlier one pending.
Outcome choose_backup_for_restore(Call& c) {
  AppState* state = TRY(c.state());
  const auto folder = TRY(c.app().choose_folder("Datensicherung auswählen"));
  if (!folder) return JsonAnswer{"null"};
  store::BackupManifest manifest = TRY(mapped(store::verify_backup(*folder)));
  state->set_pending_restore(PendingRestore{*folder});
  return JsonAnswer{backup_info_text(store::WrittenBackup{*folder, std::move(manifest)})};
}

// The path of the written file, or null. All tables are read under one hold of the store, which
// is released before the dialog opens.
Outcome export_all_data(Call& c) {
  AppState* state = TRY(c.state());
  const Json data = TRY(run_read_body(*state, store::export_all_tables));
  const std::string text = to_pretty_text(data);
  const std::string proposed = "korvanta-daten-" + fmt_date(local_date(now_millis())) + ".json";
  return answer(save_user_copy(c, "Alle Daten exportieren", proposed, {FileFilter{"JSON", {"json"}}}, text),
                saved_path_text);
}

constexpr CommandRow kRows[] = {
    {"recover_restore", Runs::here, recover_restore, {}, answers<std::string>},
    {"confirm_restore", Runs::here, confirm_restore, {}, answers<RestoreConfirmation>},
    {"cancel_restore", Runs::here, cancel_restore, {}, answers_null},
    {"create_backup", Runs::pool, create_backup, {}, answers<std::optional<BackupInfo>>},
    {"choose_backup_for_restore", Runs::pool, choose_backup_for_restore, {}, answers<std::optional<BackupInfo>>},
    {"export_all_data", Runs::pool, export_all_data, {}, answers<std::optional<std::string>>},
};

}  // namespace

CommandRows backup_rows() { return kRows; }

}  // namespace korvanta::desktop
