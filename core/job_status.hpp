// The job status workflow: which moves a user may request, and what a move does to the completion
// time. One table decides every (current, target) pair; the allowed transitions shown with each
// job and the check of a requested move both read it, so they cannot disagree.
//
// What must stay true:
//   1. No status moves to itself.
//   2. `anfrage`, `abgerechnet` and `bezahlt` are never the target of a manual move: a job starts in
//      `anfrage`, and the two billing statuses are entered and left only by the billing sync.
//   3. `abgerechnet`, `bezahlt` and `storniert` have no manual move at all; from `abgeschlossen` the
//      only one is to `storniert`.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/timestamp.hpp"
#include "store/records/job.hpp"

namespace korvanta::core {

bool job_status_transition_allowed(store::JobStatus from, store::JobStatus to);

// The targets `job_status_transition_allowed` admits from `from`, in workflow order.
std::vector<store::JobStatus> allowed_transitions(store::JobStatus from);

// The statuses in which a job's details (and its calculation) may no longer be changed.
bool job_status_frozen(store::JobStatus status);

// A job is open until it is paid or cancelled, archived or not. While a customer or a vehicle has
// an open job, it cannot be archived.
inline constexpr std::array kClosedJobStatuses{store::JobStatus::bezahlt, store::JobStatus::storniert};

// The completion time after a move to `to`: set by a move to `abgeschlossen`, cleared by a move
// back to `in_bearbeitung`, kept by every other move.
std::optional<Timestamp> completed_at_after_move(store::JobStatus to, std::optional<Timestamp> completed_at,
                                                 Timestamp at);

}  // namespace korvanta::core
