// The rows of the audit trail: who changed one entity, when, to which version and how, oldest
// first. It reads the audit log of the whole database directly on the connection (no workspace,
// no organization condition, no transaction) and changes nothing. Which entities have a trail,
// and its answer, are core's (core/audit_trail.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/json_value.hpp"
#include "base/timestamp.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// One row of the statement.
struct AuditRow {
  Timestamp at;
  std::string actor;  // the actor's display name
  std::uint64_t version = 0;
  std::string action;
  Json details;
};

// Both texts bound as received: an id in another form than the stored lowercase text finds nothing.
// Ordered by the instant's text, then by version. The first row that does not read ends the call.
Result<std::vector<AuditRow>> select_audit_trail(Connection connection, std::string_view entity_type,
                                                 std::string_view entity_id);

}  // namespace korvanta::store
