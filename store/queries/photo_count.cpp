/*
 * Counts a job's unarchived photos with one count(*) statement, so no record is read.
 */
#include "store/queries/photo_count.hpp"

namespace korvanta::store {

Result<std::uint64_t> count_active_photos(Connection connection, const Identifier& organization_id,
                                          const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT count(*) FROM attachment WHERE organization_id = ?1 AND job_id = ?2 AND kind = 'photo' "
      "AND archived_at IS NULL"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  // An aggregate without GROUP BY gives one row even when nothing matches: no photos reads as 0,
  // and only a missing row is an error.
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("photo count gave no row"));
  return static_cast<std::uint64_t>(stmt.column_int64(0));
}

}  // namespace korvanta::store
