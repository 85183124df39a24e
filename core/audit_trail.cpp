/*
 * Reads the audit rows of one entity and turns them into entries, then into JSON text. The entity
 * type check stands apart from the read, so a caller runs it first; audit_trail_entries does not
 * repeat it.
 */
#include "core/audit_trail.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "store/queries/audit_trail.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {

namespace {

constexpr std::array<std::string_view, 4> kTrailEntityTypes{"job", "vehicle", "customer", "issued_document"};

}  // namespace

bool is_audit_trail_entity_type(std::string_view entity_type) {
  return std::ranges::find(kTrailEntityTypes, entity_type) != kTrailEntityTypes.end();
}

Result<std::vector<AuditEntry>> audit_trail_entries(store::Store& store, std::string_view entity_type,
                                                    std::string_view entity_id) {
  auto rows = TRY(store::select_audit_trail(store.connection, entity_type, entity_id));
  std::vector<AuditEntry> entries;
  entries.reserve(rows.size());
  // The loop variable is a non-const reference so that texts and details can be moved out; `rows`
  // is not used afterwards.
  for (auto& row : rows) {
    entries.push_back(AuditEntry{
        .at = fmt_timestamp(row.at),
        .actor = std::move(row.actor),
        .version = row.version,
        .action = std::move(row.action),
        .details = std::move(row.details),
    });
  }
  return entries;
}

// The keys and their order come from the RecordFields list of AuditEntry.
std::string audit_trail_text(const std::vector<AuditEntry>& entries) { return json_text(entries); }

}  // namespace korvanta::core
