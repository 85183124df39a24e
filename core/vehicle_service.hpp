// The three write actions on vehicles, inside the caller's write transaction under the operation
// frame.
//
//   action                 change                  rule codes
//   vehicle.create         "created"               customer_archived (named customer)
//   vehicle.update         "updated"               vehicle_archived, customer_archived (new customer)
//   vehicle.set_archived   "archived"/"restored"   vehicle_has_open_jobs (archiving only)
#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/vehicle.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

// A named customer must exist and be live; that is checked before the data is validated.
Result<store::Vehicle> vehicle_create(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, store::VehicleData data);

// Only a customer other than the stored one is checked: a vehicle keeps a customer archived since,
// and data without a customer takes the vehicle away from its customer.
Result<store::Vehicle> vehicle_update(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, const Identifier& vehicle_id,
                                      std::uint64_t expected_version, store::VehicleData data);

// Archiving is refused while a job of the vehicle is neither paid nor cancelled (archived jobs
// count); restoring always succeeds.
Result<store::Vehicle> vehicle_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id, const Identifier& vehicle_id,
                                            std::uint64_t expected_version, bool archived);

}  // namespace korvanta::core
