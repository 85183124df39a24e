/*
 * Finds case documents by what they belong to, a job or an issued document, always within one
 * organization. Both lookups leave the mapping from row to record to the shared record helpers.
 */
#include "store/queries/case_document_list.hpp"

#include "store/queries/job_records.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::store {

Result<std::vector<CaseDocument>> store_list_case_documents(Connection connection, const Identifier& organization_id,
                                                            const Identifier& job_id, bool include_archived) {
  // Both statements are handed over, the plain one first and the one with archived rows second;
  // the flag picks between them.
  return list_job_records<CaseDocument>(connection, ListQuery::job_case_documents,
                                        ListQuery::job_case_documents_with_archived, organization_id, job_id,
                                        include_archived);
}

Result<std::optional<CaseDocument>> store_find_issued_document_pdf(Connection connection,
                                                                   const Identifier& organization_id,
                                                                   const Identifier& issued_document_id) {
  // Built once, on the first call. The column list comes from the same record description that the
  // row reader serves, so a new record field needs no change here.
  static const std::string sql = "SELECT " + record_sql<CaseDocument>().columns +
                                 " FROM case_document WHERE organization_id = ?1 AND issued_document_id = ?2"
                                 " AND kind IN ('invoice', 'cancellation')";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(issued_document_id)));
  return read_first_record<CaseDocument>(stmt, record_from_row<CaseDocument>);
}

}  // namespace korvanta::store
