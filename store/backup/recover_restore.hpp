// Finishing or rolling back a restore that stopped after writing its journal (restore_backup.hpp).
// The journal's presence is the whole state: while it exists the store refuses to open the
// database, and it is removed last, once the files stand in one of the two whole arrangements.
//
//   staging copy  D        previous (from the journal)  action                          outcome
//   present       absent   not looked at                staging copy renamed to D       RestoreCompleted
//   present       present  not looked at                staging copy removed            RolledBack
//   absent        present  not looked at                none                            RestoreCompleted
//   absent        absent   named and present            previous renamed to D           RolledBack
//   absent        absent   none or absent               "cannot recover: ..."           -
//
// So a restore interrupted before the data folder was moved still completes in its new place. A
// side file (-wal, -shm) found under D's name before a database is put there belongs to the
// database that was moved aside: it follows it to the previous name in D's folder, or is removed
// when there is none. Putting the previous database back brings its side files back with it. Only
// files in the database's own folder are renamed: the row that puts the previous database back
// refuses a journal naming any other, and side files go only to a pre-restore name of D.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/error.hpp"

namespace korvanta::store {

enum class RecoveryOutcome : std::uint8_t { NothingToRecover, RestoreCompleted, RolledBack };

// "NothingToRecover", "RestoreCompleted", "RolledBack".
std::string_view recovery_outcome_name(RecoveryOutcome outcome);

// Without a journal nothing is looked at: NothingToRecover. A failure leaves the journal.
Result<RecoveryOutcome> recover_interrupted_restore(const std::filesystem::path& database);

}  // namespace korvanta::store
