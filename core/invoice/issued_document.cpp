#include "core/invoice/issued_document.hpp"

#include <utility>

#include "core/services/helpers.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::core::invoice {

Result<std::optional<Identifier>> find_cancellation_of(store::Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT id FROM issued_document WHERE corrects_document_id = ?1 AND organization_id = ?2"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  if (!TRY(stmt.step())) return std::nullopt;
  return TRY(store::id_column(store::Row(stmt), "id"));
}

Result<std::vector<Identifier>> list_open_invoices_of_job(store::Connection connection,
                                                          const Identifier& organization_id, const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT invoice.id FROM issued_document AS invoice "
      "WHERE invoice.organization_id = ?1 AND invoice.job_id = ?2 AND invoice.kind = 'invoice' "
      "AND NOT EXISTS (SELECT 1 FROM issued_document AS c WHERE c.corrects_document_id = invoice.id) "
      "ORDER BY invoice.issue_date, invoice.document_number"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  std::vector<Identifier> ids;
  while (TRY(stmt.step())) ids.push_back(TRY(store::id_column(store::Row(stmt), "id")));
  return ids;
}

}  // namespace korvanta::core::invoice
