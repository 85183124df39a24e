#include "store/queries/photo_list.hpp"

#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

Result<std::vector<Attachment>> store_list_attachments(Connection connection, const Identifier& organization_id,
                                                       const Identifier& job_id, bool include_archived) {
  static const std::string sql = "SELECT " + record_sql<Attachment>().columns +
                                 " FROM attachment WHERE organization_id = ?1 AND job_id = ?2"
                                 " AND (?3 OR archived_at IS NULL) ORDER BY created_at, id";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  TRY(stmt.bind(3, std::int64_t{include_archived ? 1 : 0}));
  return read_all_records<Attachment>(stmt, record_from_row<Attachment>);
}

}  // namespace korvanta::store
