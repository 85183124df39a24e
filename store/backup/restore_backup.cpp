#include "store/backup/restore_backup.hpp"

#include <sqlite3.h>

#include <system_error>

#include "base/file_copy.hpp"
#include "base/json.hpp"
#include "base/timestamp_json.hpp"
#include "base/utf8.hpp"
#include "store/backup/backup_database.hpp"
#include "store/backup/backup_files.hpp"
#include "store/backup/recover_restore.hpp"
#include "store/backup/verify_backup.hpp"
#include "store/backup/write_backup.hpp"
#include "store/files/file_store.hpp"
#include "store/store.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

Result<void> remove_if_present(const fs::path& path, std::string_view step) {
  if (!is_present(path)) return {};
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) return std::unexpected(backup_step_error(step, ec));
  return {};
}

Result<void> copy_backup_database(const fs::path& from, const fs::path& to) {
  if (const std::error_code ec = copy_file_bytes(from, to)) return std::unexpected(backup_step_error("copy backup", ec));
  return {};
}

// The staging copy, opened as the store opens its own database (checked, migrated), must hold a
// workspace; then it is made one self-contained file and flushed.
Result<void> prepare_staging_copy(const fs::path& staging) {
  {
    Store copy = TRY(open_store(staging));
    if (!TRY(load_workspace(copy))) return std::unexpected(backup_text_error("backup contains no workspace"));
    TRY(copy.connection.exec("PRAGMA wal_checkpoint(TRUNCATE);"));
    auto journal = TRY(copy.connection.prepare("PRAGMA journal_mode = DELETE"));
    TRY(journal.step());
  }
  return sync_file(staging, "sync staging");
}

// Only files the store lacks or holds damaged are written; intact ones and files the backup does
// not list are left alone.
Result<void> restore_stored_files(const fs::path& folder, const BackupManifest& manifest, const fs::path& files_root) {
  for (const BackupFile& file : manifest.files) {
    if (file.role != attachment_role) continue;
    if (read_stored_file(files_root, file.sha256, file.size)) continue;
    // The verification has just found the file of its listed size.
    const std::string bytes = TRY(read_whole_file(folder / file.name, "read backup photo", file.size));
    const fs::path target = TRY(stored_file_path(files_root, file.sha256));
    TRY(write_stored_file(target, bytes));
  }
  return {};
}

// A write-ahead log left beside D would be replayed into whatever database next stands under
// D's name. Best effort: a database that cannot be opened keeps its side files, which then move
// aside with it.
void checkpoint_database(const fs::path& database) {
  if (!is_present(database)) return;
  auto db = Database::open(database, SQLITE_OPEN_READWRITE);
  if (!db) return;
  ignore_failure(db->exec("PRAGMA wal_checkpoint(TRUNCATE);"), "best effort: side files left move aside with it");
  if (auto journal = db->prepare("PRAGMA journal_mode = DELETE")) {
    ignore_failure(journal->step(), "best effort: side files left move aside with it");
  }
}

// Written under ".partial" and renamed: a journal cut off by a crash under its final name would
// lock the user out of an untouched database.
Result<void> write_journal_file(const fs::path& journal, const RestoreJournal& content, RestoreStop stop) {
  const std::string text = TRY(write_restore_journal(content));
  const fs::path partial = path_with_suffix(journal, ".partial");
  TRY(write_synced_file(partial, text, "write restore journal", "sync restore journal"));
  if (stop == RestoreStop::inside_journal) return std::unexpected(backup_text_error("restore stopped"));
  TRY(rename_in_folder(partial, journal, "write restore journal"));
  return {};
}

// The steps that replace D, from the journal to its removal. `removing_journal` tells a failure
// of the last step, after which no journal may be left to say the restore was done.
Result<void> replace_database(const fs::path& database, const fs::path& staging, const RestoreJournal& content,
                              RestoreStop stop, bool& removing_journal) {
  const fs::path journal = path_with_suffix(database, journal_suffix);
  TRY(write_journal_file(journal, content, stop));
  if (stop == RestoreStop::after_journal) return std::unexpected(backup_text_error("restore stopped"));
  if (const auto& previous = content.previous) {
    TRY(rename_in_folder(database, *previous, "move current database aside"));
    if (stop == RestoreStop::after_move_aside) return std::unexpected(backup_text_error("restore stopped"));
    for (std::string_view suffix : side_file_suffixes) {
      const fs::path side = path_with_suffix(database, suffix);
      if (is_present(side)) TRY(rename_in_folder(side, path_with_suffix(*previous, suffix), "move side file"));
    }
  }
  if (stop == RestoreStop::before_move_in) return std::unexpected(backup_text_error("restore stopped"));
  TRY(rename_in_folder(staging, database, "move restored database in place"));
  if (stop == RestoreStop::before_journal_end) return std::unexpected(backup_text_error("restore stopped"));
  removing_journal = true;
  TRY(remove_in_folder(journal, "remove restore journal"));
  return {};
}

// A step that failed once the journal may stand is settled at once, the way the journal decides
// (recover_restore.hpp): while D is still in its place the restore is rolled back and its failure
// stands; once D was moved aside the journal commits to the backup's database, the restore is
// completed and it is answered as done. Should the settling fail too, the journal stays for
// recovery: a restore not yet committed still failed, a committed one is answered unfinished.
Result<RestoredBackup> settle_failed_replacement(const fs::path& database, RestoredBackup restored, CoreError failure,
                                                 bool removing_journal) {
  const fs::path journal = path_with_suffix(database, journal_suffix);
  if (const auto settled = recover_interrupted_restore(database)) {
    if (*settled == RecoveryOutcome::RestoreCompleted) return restored;
    if (*settled == RecoveryOutcome::NothingToRecover) {
      if (removing_journal) return restored;
      // The journal never stood: what was written of it goes.
      std::error_code ignored;
      fs::remove(path_with_suffix(journal, ".partial"), ignored);
    }
    return std::unexpected(std::move(failure));
  }
  const fs::path staging = path_with_suffix(database, staging_suffix);
  if (is_present(staging) && is_present(database)) return std::unexpected(std::move(failure));
  const auto* step = failure.get_if<CoreError::Backup>();
  restored.unfinished = CoreError::backup("the restore is committed but not finished: " +
                                          (step != nullptr ? step->text : failure.message()) +
                                          "; run recovery to finish it");
  return restored;
}

}  // namespace

fs::path path_with_suffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += std::string(suffix);
  return out;
}

fs::path pre_restore_path(const fs::path& database, Timestamp at) {
  return path_with_suffix(database, std::string(pre_restore_suffix) + backup_stamp(at));
}

Result<std::string> write_restore_journal(const RestoreJournal& journal) {
  OrderedJson value = OrderedJson::object();
  if (journal.previous) {
    if (check_utf8(journal.previous->native())) return std::unexpected(CoreError::serialization("path is not valid UTF-8"));
    value["previous"] = journal.previous->native();
  } else {
    value["previous"] = nullptr;
  }
  value["started_at"] = fmt_timestamp(journal.started_at);
  return to_compact_text(value);
}

Result<RestoreJournal> parse_restore_journal(std::string_view text) {
  auto read = from_json_text<RestoreJournal>(text, [](JsonReader& in) -> JsonResult<RestoreJournal> {
    RestoreJournal journal;
    std::optional<std::string> previous;
    auto fields = in.read_record({.name = "RestoreJournal"},
                                 {json_field("previous", previous), json_field("started_at", journal.started_at)});
    if (!fields) return std::unexpected(std::move(fields).error());
    if (previous) journal.previous = fs::path(*previous);
    return journal;
  });
  if (!read) return std::unexpected(CoreError::backup("invalid restore journal: " + read.error().text()));
  return std::move(*read);
}

Result<RestoredBackup> restore_backup(const fs::path& folder, const fs::path& database, RestoreStop stop) {
  BackupManifest manifest = TRY(verify_backup(folder));
  TRY(check_no_restore_journal(database));

  const fs::path staging = path_with_suffix(database, staging_suffix);
  TRY(remove_if_present(staging, "remove stale staging file"));
  for (std::string_view suffix : side_file_suffixes) {
    TRY(remove_if_present(path_with_suffix(staging, suffix), "remove stale staging file"));
  }
  TRY(copy_backup_database(folder / backup_database_name, staging));
  TRY(prepare_staging_copy(staging));
  TRY(restore_stored_files(folder, manifest, parent_dir_or_current(database)));
  checkpoint_database(database);
  if (stop == RestoreStop::before_journal) return std::unexpected(backup_text_error("restore stopped"));

  std::optional<fs::path> previous;
  if (is_present(database)) previous = pre_restore_path(database);
  RestoredBackup restored{std::move(manifest), previous, std::nullopt};
  bool removing_journal = false;
  auto replaced = replace_database(database, staging, RestoreJournal{previous, now_millis()}, stop, removing_journal);
  if (replaced) return restored;
  // A stop stands for a crash: what it left is for recovery to settle.
  if (stop != RestoreStop::never) return std::unexpected(std::move(replaced).error());
  return settle_failed_replacement(database, std::move(restored), std::move(replaced).error(), removing_journal);
}

}  // namespace korvanta::store
