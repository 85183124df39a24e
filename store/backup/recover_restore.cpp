#include "store/backup/recover_restore.hpp"

#include <optional>
#include <string>

#include "store/backup/backup_database.hpp"
#include "store/backup/backup_files.hpp"
#include "store/backup/restore_backup.hpp"
#include "store/backup/write_backup.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

// The previous database the restore itself would have named: D.pre-restore-<stamp>. A damaged or
// planted journal must not move an arbitrary file into the database's place.
Result<void> check_previous(const fs::path& database, const fs::path& previous) {
  const std::string expected = path_with_suffix(database, pre_restore_suffix).native();
  const std::string& named = previous.native();
  if (!named.starts_with(expected) || !is_backup_stamp(std::string_view(named).substr(expected.size()))) {
    return std::unexpected(
        CoreError::backup("invalid restore journal: the previous database is not the database's own pre-restore copy"));
  }
  return {};
}

// The previous database under its name in D's folder. The journal names the folder the restore
// ran in; a data folder moved since took the previous database with it.
Result<fs::path> previous_beside(const fs::path& database, const fs::path& previous) {
  const fs::path beside = database.parent_path() / previous.filename();
  TRY(check_previous(database, beside));
  return beside;
}

// Side files under D's name belong to the database moved aside, never to the one put in place.
// They join the previous database, or are removed when there is none or it has its own.
Result<void> clear_side_files(const fs::path& database, const std::optional<fs::path>& previous) {
  for (std::string_view suffix : side_file_suffixes) {
    const fs::path side = path_with_suffix(database, suffix);
    if (!is_present(side)) continue;
    std::optional<fs::path> aside;
    if (previous) aside = path_with_suffix(TRY(previous_beside(database, *previous)), suffix);
    if (aside && !is_present(*aside)) {
      TRY(rename_in_folder(side, *aside, "move side file"));
    } else {
      TRY(remove_in_folder(side, "remove side file"));
    }
  }
  return {};
}

// Only the row that puts the previous database back depends on the journal's "previous": the rows
// that finish or give up the restore work on the staging copy and D alone, wherever the folder
// now lies.
Result<RecoveryOutcome> settle(const fs::path& database, const std::optional<fs::path>& previous) {
  const fs::path staging = path_with_suffix(database, staging_suffix);
  if (is_present(staging)) {
    if (is_present(database)) {
      TRY(remove_in_folder(staging, "remove staging copy"));
      return RecoveryOutcome::RolledBack;
    }
    TRY(clear_side_files(database, previous));
    TRY(rename_in_folder(staging, database, "complete restore"));
    return RecoveryOutcome::RestoreCompleted;
  }
  if (is_present(database)) return RecoveryOutcome::RestoreCompleted;
  if (previous) TRY(check_previous(database, *previous));
  if (previous && is_present(*previous)) {
    TRY(clear_side_files(database, previous));
    for (std::string_view suffix : side_file_suffixes) {
      const fs::path side = path_with_suffix(*previous, suffix);
      if (is_present(side)) TRY(rename_in_folder(side, path_with_suffix(database, suffix), "put previous database back"));
    }
    TRY(rename_in_folder(*previous, database, "put previous database back"));
    return RecoveryOutcome::RolledBack;
  }
  return std::unexpected(backup_text_error("cannot recover: neither restored nor previous database found"));
}

}  // namespace

std::string_view recovery_outcome_name(RecoveryOutcome outcome) {
  switch (outcome) {
    case RecoveryOutcome::NothingToRecover: return "NothingToRecover";
    case RecoveryOutcome::RestoreCompleted: return "RestoreCompleted";
    case RecoveryOutcome::RolledBack: return "RolledBack";
  }
  return "NothingToRecover";
}

Result<RecoveryOutcome> recover_interrupted_restore(const fs::path& database) {
  const fs::path journal = path_with_suffix(database, journal_suffix);
  if (!is_present(journal)) return RecoveryOutcome::NothingToRecover;
  const std::string text = TRY(read_whole_file(journal, "read restore journal", max_backup_text_bytes));
  const RestoreJournal content = TRY(parse_restore_journal(text));
  const RecoveryOutcome outcome = TRY(settle(database, content.previous));
  TRY(remove_in_folder(journal, "remove restore journal"));
  return outcome;
}

}  // namespace korvanta::store
