// The three write actions on customers. Each runs inside the caller's write transaction under the
// operation frame: a repeated operation id with the same request answers the stored result.
//
//   action                  change                  rule codes
//   customer.create         "created"
//   customer.update         "updated"               customer_archived
//   customer.set_archived   "archived"/"restored"   customer_has_open_jobs (archiving only)
#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/customer.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

Result<store::Customer> customer_create(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, store::CustomerData data);

Result<store::Customer> customer_update(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, const Identifier& customer_id,
                                        std::uint64_t expected_version, store::CustomerData data);

// Archiving is refused while a job of the customer is neither paid nor cancelled (archived jobs
// count); restoring always succeeds.
Result<store::Customer> customer_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, const Identifier& customer_id,
                                              std::uint64_t expected_version, bool archived);

}  // namespace korvanta::core
