#include "store/queries/invoice_drafts.hpp"

namespace korvanta::store {

namespace {

constexpr std::string_view kDelete =
    "DELETE FROM invoice_draft WHERE id = ?1 AND organization_id = ?2 AND version = ?3 AND status = 'open'";

// Every draft column qualified and named as itself, so the draft's reader finds it by name.
std::string qualified_columns(std::string_view columns) {
  std::string out;
  while (!columns.empty()) {
    const auto comma = columns.find(", ");
    const std::string_view column = columns.substr(0, comma);
    if (!out.empty()) out += ", ";
    out += "d." + std::string(column) + " AS " + std::string(column);
    columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 2);
  }
  return out;
}

}  // namespace

Result<void> delete_open_draft_row(Transaction& tx, const RecordSql& sql, const RowValues& values) {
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

std::string draft_item_select(std::string_view draft_columns, DraftItemQuery query) {
  const std::string_view where = query == DraftItemQuery::by_id
                                     ? "WHERE d.organization_id = ?1 AND d.id = ?2"
                                     : "WHERE d.organization_id = ?1 AND d.status = 'open' ORDER BY d.updated_at DESC";
  return "SELECT " + qualified_columns(draft_columns) +
         ", c.kind AS customer_kind, c.company_name AS customer_company_name, c.first_name AS customer_first_name,"
         " c.last_name AS customer_last_name, j.job_number AS job_number"
         " FROM invoice_draft d"
         " LEFT JOIN customer c ON c.id = d.customer_id AND c.organization_id = d.organization_id"
         " LEFT JOIN job j ON j.id = d.job_id AND j.organization_id = d.organization_id " +
         std::string(where);
}

}  // namespace korvanta::store
