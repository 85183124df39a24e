// The three write actions on jobs. Each runs inside the caller's write transaction under the
// operation frame: a repeated operation id with the same request answers the stored result and
// checks nothing.
//
//   action               change            checks, in the order that decides which failure is reported
//   job.create           "created"         references (customer, vehicle, employee) -> number -> validation
//   job.update_details   "updated"         job -> version -> "job_frozen" -> references (only when one
//                                          changed) -> validation
//   job.change_status    "status_changed"  job -> version -> transition table
//                        {"from", "to"}
//
// No action archives or deletes a job; `job_number`, `status` and `completed_at` are changed only
// where the table says.
#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/job.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::string_view kJobCreateAction = "job.create";
inline constexpr std::string_view kJobUpdateDetailsAction = "job.update_details";
inline constexpr std::string_view kJobChangeStatusAction = "job.change_status";

// The number is drawn inside the transaction: a creation that fails afterwards takes none.
Result<store::Job> job_create(store::Transaction& tx, const store::OperationContext& context,
                              const Identifier& operation_id, store::JobData data);

// Replaces every editable field, the customer and the vehicle included. A job whose customer,
// vehicle or employee was archived meanwhile stays editable as long as none of the three changes.
Result<store::Job> job_update_details(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, const Identifier& job_id,
                                      std::uint64_t expected_version, store::JobData data);

// A move the transition table lists; the same status as target is refused like any other move
// the table does not list. An archived job may change status.
Result<store::Job> job_change_status(store::Transaction& tx, const store::OperationContext& context,
                                     const Identifier& operation_id, const Identifier& job_id,
                                     std::uint64_t expected_version, store::JobStatus to);

}  // namespace korvanta::core
