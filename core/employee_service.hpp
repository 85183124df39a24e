// The three write actions on employees, inside the caller's write transaction under the operation
// frame.
//
//   action                  change                  rule codes
//   employee.create         "created"
//   employee.update         "updated"               employee_archived
//   employee.set_archived   "archived"/"restored"   (none: jobs keep an archived employee assigned)
#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/employee.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

Result<store::Employee> employee_create(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, store::EmployeeData data);

Result<store::Employee> employee_update(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, const Identifier& employee_id,
                                        std::uint64_t expected_version, store::EmployeeData data);

Result<store::Employee> employee_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, const Identifier& employee_id,
                                              std::uint64_t expected_version, bool archived);

}  // namespace korvanta::core
