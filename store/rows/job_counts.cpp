/*
 * Counts the jobs of one organization that refer to a customer or a vehicle. The two public
 * functions differ only in the column their statement compares; the shared helper binds
 * organization, referenced id and excluded statuses in that order.
 */
#include "store/rows/job_counts.hpp"

#include <string_view>

#include "base/json.hpp"

namespace korvanta::store {

namespace {

// The statuses left out travel as one JSON array of keys, so the statement stays one fixed text
// whatever their number.
Result<std::uint64_t> count(Transaction& tx, std::string_view sql, const Identifier& organization_id,
                            const Identifier& referenced_id, std::span<const JobStatus> except) {
  // Two excluded statuses become an array of two keys, which json_each turns into two rows for NOT
  // IN. With no exclusions the array is empty, the subquery yields no rows, and every job of the
  // customer or vehicle counts.
  Json keys = Json::array();
  for (auto status : except) keys.push_back(std::string(job_status_key(status)));
  auto stmt = TRY(tx.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(referenced_id)));
  TRY(stmt.bind(3, to_compact_text(keys)));
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("count returned no row"));
  const auto counted = stmt.column_int64(0);
  // Clamped before the cast, because -1 as an unsigned value would be 2^64 - 1.
  return static_cast<std::uint64_t>(counted < 0 ? 0 : counted);
}

}  // namespace

Result<std::uint64_t> count_jobs_of_customer(Transaction& tx, const Identifier& organization_id,
                                             const Identifier& customer_id, std::span<const JobStatus> except) {
  return count(tx,
               "SELECT COUNT(*) FROM job WHERE organization_id = ?1 AND customer_id = ?2"
               " AND status NOT IN (SELECT value FROM json_each(?3))",
               organization_id, customer_id, except);
}

Result<std::uint64_t> count_jobs_of_vehicle(Transaction& tx, const Identifier& organization_id,
                                            const Identifier& vehicle_id, std::span<const JobStatus> except) {
  return count(tx,
               "SELECT COUNT(*) FROM job WHERE organization_id = ?1 AND vehicle_id = ?2"
               " AND status NOT IN (SELECT value FROM json_each(?3))",
               organization_id, vehicle_id, except);
}

}  // namespace korvanta::store
