// The idempotency log: one row per operation id whose first run succeeded, written in the same
// transaction as that run's changes and never changed afterwards.
#pragma once

#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// One row of `applied_operation`, in column order.
struct AppliedOperation {
  Identifier operation_id;
  Identifier organization_id;
  std::string command;       // the action name, e.g. "customer.create"
  std::string request_hash;  // 64 lowercase hex digits
  std::string result;        // the action's result as compact JSON text
  Identifier actor_id;
  Identifier device_id;
  Timestamp applied_at;

  friend bool operator==(const AppliedOperation&, const AppliedOperation&) = default;
};

// Looks the operation id up alone: the organization is compared by the frame, so that an id used
// in another organization is a mismatch rather than a fresh run.
Result<std::optional<AppliedOperation>> find_applied_operation(Transaction& tx, const Identifier& operation_id);

Result<void> insert_applied_operation(Transaction& tx, const AppliedOperation& operation);

}  // namespace korvanta::store
