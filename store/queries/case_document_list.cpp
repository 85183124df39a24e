#include "store/queries/case_document_list.hpp"

#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

Result<std::vector<CaseDocument>> store_list_case_documents(Connection connection, const Identifier& organization_id,
                                                            const Identifier& job_id, bool include_archived) {
  static const std::string sql = "SELECT " + record_sql<CaseDocument>().columns +
                                 " FROM case_document WHERE organization_id = ?1 AND job_id = ?2"
                                 " AND (?3 OR archived_at IS NULL) ORDER BY created_at DESC, id";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  TRY(stmt.bind(3, std::int64_t{include_archived ? 1 : 0}));
  return read_all_records<CaseDocument>(stmt, record_from_row<CaseDocument>);
}

Result<std::optional<CaseDocument>> store_find_issued_document_pdf(Connection connection,
                                                                   const Identifier& organization_id,
                                                                   const Identifier& issued_document_id) {
  static const std::string sql = "SELECT " + record_sql<CaseDocument>().columns +
                                 " FROM case_document WHERE organization_id = ?1 AND issued_document_id = ?2"
                                 " AND kind IN ('invoice', 'cancellation')";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(issued_document_id)));
  return read_first_record<CaseDocument>(stmt, record_from_row<CaseDocument>);
}

}  // namespace korvanta::store
