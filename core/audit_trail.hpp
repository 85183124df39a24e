// The audit trail of one job, vehicle, customer or issued document: its entries as the command
// answers them, oldest first, read from the store's audit rows (store/queries/audit_trail.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/json_value.hpp"
#include "store/records/field_table.hpp"
#include "store/store.hpp"

namespace korvanta::core {

// Its JSON keys are these fields in this order (its field list below).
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

// The entries of the trail. The caller has checked the entity type and holds the store for the call.
Result<std::vector<AuditEntry>> audit_trail_entries(store::Store& store, std::string_view entity_type,
                                                    std::string_view entity_id);

// [{"at", "actor", "version", "action", "details"}, ...].
std::string audit_trail_text(const std::vector<AuditEntry>& entries);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<core::AuditEntry> {
  using V = core::AuditEntry;
  static constexpr std::string_view name = "AuditEntry";
  static constexpr std::tuple fields{member_field<&V::at>("at"), member_field<&V::actor>("actor"),
                                     member_field<&V::version>("version"), member_field<&V::action>("action"),
                                     member_field<&V::details>("details")};
};

}  // namespace korvanta::store
