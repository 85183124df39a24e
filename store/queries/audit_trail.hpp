// The audit trail: who changed one job, vehicle, customer or issued document, when, to which
// version and how, oldest first. It reads the audit log of the whole database directly on the
// connection (no workspace, no organization condition, no transaction) and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "store/rows/connection.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// One row of the statement.
struct AuditRow {
  Timestamp at;
  std::string actor;  // the actor's display name
  std::uint64_t version = 0;
  std::string action;
  Json details;
};

// What the command answers per row; its JSON keys are these fields in this order.
struct AuditEntry {
  std::string at;  // the 24-character timestamp text
  std::string actor;
  std::uint64_t version = 0;
  std::string action;
  Json details;

  friend bool operator==(const AuditEntry&, const AuditEntry&) = default;
};

// The entity types whose trail can be asked for: exactly "job", "vehicle", "customer" or
// "issued_document", byte for byte. Checked before the store is touched; any other text is the
// command's "invalid_entity_type".
bool is_audit_trail_entity_type(std::string_view entity_type);

// Both texts bound as received: an id in another form than the stored lowercase text finds nothing.
// Ordered by the instant's text, then by version. The first row that does not read ends the call.
Result<std::vector<AuditRow>> select_audit_trail(Connection connection, std::string_view entity_type,
                                                 std::string_view entity_id);

// The entries of the trail, in the statement's order. The caller has checked the entity type
// and holds the store for the call.
Result<std::vector<AuditEntry>> run_audit_trail(Store& store, std::string_view entity_type,
                                                std::string_view entity_id);

// {"at", "actor", "version", "action", "details"}, in that order.
OrderedJson audit_entry_json(const AuditEntry& entry);
OrderedJson audit_trail_json(const std::vector<AuditEntry>& entries);

}  // namespace korvanta::store
