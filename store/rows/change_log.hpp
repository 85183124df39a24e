// The two rows every recorded change leaves: the synchronisation event in `sync_outbox` and the
// entry in `audit_log`. Both tables only ever receive inserts; their triggers refuse the rest.
// The writers take the texts as the change frame made them and check nothing but the version range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// One row of `sync_outbox`, in column order; `seq` comes from the database and the delivery
// columns keep their defaults (pending, no attempts).
struct OutboxEvent {
  Identifier event_id;
  Identifier organization_id;
  std::string_view entity_type;
  std::string entity_id;
  std::string_view operation;  // "upsert" or "delete"
  std::uint64_t entity_version = 0;
  std::int64_t payload_version = 1;
  std::string payload;  // compact JSON text
  Identifier operation_id;
  Identifier actor_id;
  Identifier device_id;
  Timestamp created_at;
};

// One row of `audit_log`, in column order.
struct AuditLogEntry {
  Identifier id;
  Identifier organization_id;
  Timestamp at;
  Identifier actor_id;
  Identifier device_id;
  Identifier operation_id;
  std::string_view entity_type;
  std::string entity_id;
  std::uint64_t entity_version = 0;
  std::string_view action;
  std::string details;  // compact JSON text
};

// A version of 2^63 or more fails with "version overflow" before the statement is prepared.
Result<void> insert_outbox_event(Transaction& tx, const OutboxEvent& event);
Result<void> insert_audit_entry(Transaction& tx, const AuditLogEntry& entry);

// How many events still wait to be delivered (status "pending").
Result<std::int64_t> count_pending_outbox_events(Connection connection);

}  // namespace korvanta::store
