/*
 * Lists a job's sent mails with one statement whose column list comes from the record's own
 * description, the same source record_from_row is paired with.
 */
#include "store/queries/sent_email_list.hpp"

#include <string>

#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::store {

Result<std::vector<EmailMessage>> store_list_sent_emails(Connection connection, const Identifier& organization_id,
                                                         const Identifier& job_id) {
  // Built on the first call and then reused, since only the bound ids differ between calls.
  static const std::string sql = "SELECT " + record_sql<EmailMessage>().columns +
                                 " FROM email_message WHERE organization_id = ?1 AND job_id = ?2"
                                 " ORDER BY sent_at DESC, id ASC";
  return read_records_of<EmailMessage>(connection, sql, record_from_row<EmailMessage>, organization_id, job_id);
}

}  // namespace korvanta::store
