#include "store/queries/invoice_drafts.hpp"

#include "store/queries/list_statements.hpp"

namespace korvanta::store {

namespace {

constexpr std::string_view kDelete =
    "DELETE FROM invoice_draft WHERE id = ?1 AND organization_id = ?2 AND version = ?3 AND status = 'open'";

}  // namespace

Result<void> delete_open_draft_values(Transaction& tx, const RecordSql& sql, const RowValues& values) {
  if (values.error()) return std::unexpected(*values.error());
  auto stmt = TRY(tx.prepare(kDelete));
  TRY(stmt.bind(1, std::string_view(values.id_text())));
  TRY(stmt.bind(2, std::string_view(values.organization_text())));
  TRY(stmt.bind(3, static_cast<std::int64_t>(values.version())));
  TRY(stmt.run());
  if (tx.changes() == 1) return {};
  return std::unexpected(
      stale_update_error(tx, sql, values.id_text(), values.organization_text(), values.version() + 1));
}

std::string draft_select(std::string_view draft_columns, DraftSelect select) {
  const std::string_view where =
      select == DraftSelect::by_id
          ? "WHERE invoice_draft.organization_id = ?1 AND invoice_draft.id = ?2"
          : "WHERE invoice_draft.organization_id = ?1 AND invoice_draft.status = 'open'"
            " ORDER BY invoice_draft.updated_at DESC";
  return "SELECT " + qualified_columns("invoice_draft", draft_columns) + ", " + std::string(kCustomerNameColumns) +
         ", job.job_number AS job_number"
         " FROM invoice_draft"
         " LEFT JOIN customer ON customer.id = invoice_draft.customer_id"
         " AND customer.organization_id = invoice_draft.organization_id"
         " LEFT JOIN job ON job.id = invoice_draft.job_id AND job.organization_id = invoice_draft.organization_id " +
         std::string(where);
}

}  // namespace korvanta::store
