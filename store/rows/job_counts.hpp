// How many jobs still point at a customer or a vehicle, leaving out those in the given statuses
// (core decides which statuses close a job: core/job_status.hpp). Archived jobs count.
#pragma once

#include <cstdint>
#include <span>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/job.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

Result<std::uint64_t> count_jobs_of_customer(Transaction& tx, const Identifier& organization_id,
                                             const Identifier& customer_id, std::span<const JobStatus> except);
Result<std::uint64_t> count_jobs_of_vehicle(Transaction& tx, const Identifier& organization_id,
                                            const Identifier& vehicle_id, std::span<const JobStatus> except);

}  // namespace korvanta::store
