/*
 * Deletes an open invoice draft under a version check, and reads drafts together with their
 * customer's name and job number. Both reads share one SELECT builder and one row reader and
 * differ only in their WHERE clause, so a column added to the builder must be read in the row
 * reader too.
 */
#include "store/queries/invoice_drafts.hpp"

#include <cstdint>
#include <string_view>

#include "store/queries/list_statements.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::store {

namespace {

// Id, organization, version and status must all match, so a draft that was changed or closed since
// it was read is not deleted.
constexpr std::string_view kDelete =
    "DELETE FROM invoice_draft WHERE id = ?1 AND organization_id = ?2 AND version = ?3 AND status = 'open'";

enum class DraftSelect : std::uint8_t {
  // ?1 organization, ?2 draft id: the draft in any status.
  by_id,
  // ?1 organization: the open drafts, the most recently updated first.
  open,
};

// The draft's columns under their own names, then the customer's name columns and `job_number`.
std::string draft_select(DraftSelect select) {
  const std::string_view where =
      select == DraftSelect::by_id
          ? "WHERE invoice_draft.organization_id = ?1 AND invoice_draft.id = ?2"
          : "WHERE invoice_draft.organization_id = ?1 AND invoice_draft.status = 'open'"
            " ORDER BY invoice_draft.updated_at DESC";
  // The draft's columns are qualified because the joined tables have columns of the same name,
  // such as id. The organization is compared in the ON clauses: in WHERE, a draft without a
  // matching customer or job would be dropped instead of keeping its row with NULL names.
  return "SELECT " + qualified_columns("invoice_draft", record_sql<InvoiceDraft>().columns) + ", " +
         std::string(kCustomerNameColumns) +
         ", job.job_number AS job_number"
         " FROM invoice_draft"
         " LEFT JOIN customer ON customer.id = invoice_draft.customer_id"
         " AND customer.organization_id = invoice_draft.organization_id"
         " LEFT JOIN job ON job.id = invoice_draft.job_id AND job.organization_id = invoice_draft.organization_id " +
         std::string(where);
}

ColumnResult<DraftWithNames> draft_with_names(const Row& row) {
  DraftWithNames item;
  item.draft = TRY(record_from_row<InvoiceDraft>(row));
  item.customer = TRY(customer_name_columns(row));
  item.job_number = TRY(row.optional_text("job_number"));
  return item;
}

}  // namespace

Result<void> delete_open_draft_row(Transaction& tx, const InvoiceDraft& draft) {
  const RowValues values = row_values(draft);
  // Checked before any text is bound, since the values may hold an error in place of a usable row.
  if (values.error()) return std::unexpected(*values.error());
  auto stmt = TRY(tx.prepare(kDelete));
  TRY(stmt.bind(1, std::string_view(values.id_text())));
  TRY(stmt.bind(2, std::string_view(values.organization_text())));
  TRY(stmt.bind(3, static_cast<std::int64_t>(values.version())));
  TRY(stmt.run());
  if (tx.changes() == 1) return {};
  // The error helper expects the raised version a stale update would have written. A draft read at
  // version 7 therefore passes 8, and the conflict names 7 as expected. A draft at the right
  // version that is no longer open ends here as well.
  return std::unexpected(stale_update_error(tx, record_sql<InvoiceDraft>(), values.id_text(),
                                            values.organization_text(), values.version() + 1));
}

Result<std::optional<DraftWithNames>> find_draft_with_names(Connection connection, const Identifier& organization_id,
                                                            const Identifier& draft_id) {
  static const std::string sql = draft_select(DraftSelect::by_id);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(draft_id)));
  return read_first_record<DraftWithNames>(stmt, draft_with_names);
}

Result<std::vector<DraftWithNames>> list_open_drafts_with_names(Connection connection,
                                                                const Identifier& organization_id) {
  static const std::string sql = draft_select(DraftSelect::open);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  return read_all_records<DraftWithNames>(stmt, draft_with_names);
}

}  // namespace korvanta::store
