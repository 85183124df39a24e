#include "core/statistics_documents.hpp"

#include <string>

#include <fmt/format.h>

#include "core/invoice/document_rows.hpp"
#include "core/invoice/snapshot.hpp"
#include "store/records/enum_keys.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::core {

namespace {

// Dates, totals and the recipient's name come from the row's columns, which issuing writes from
// the snapshot and the database never lets change; the snapshot's text is not read. The sum of the
// payments and the cancellation are the inputs of the balance as every other reader takes them
// (invoice::stored_document_balance), here as subqueries of the one statement.
// Customer and job are joined in the organization, as a lookup by id would read them.
const std::string& figures_sql() {
  static const std::string sql = fmt::format(
      "SELECT d.id AS id, d.kind AS kind, d.document_number AS document_number, d.customer_id AS customer_id,"
      " d.recipient_name AS recipient_name,"
      " d.issue_date AS issue_date, d.due_date AS due_date, d.net_total AS net, d.gross_total AS gross,"
      " {} AS paid, {} AS cancelled,"
      " customer.kind AS customer_kind, job.damage_type AS damage_type"
      " FROM issued_document AS d"
      " LEFT JOIN customer ON customer.id = d.customer_id AND customer.organization_id = ?1"
      " LEFT JOIN job ON job.id = d.job_id AND job.organization_id = ?1"
      " WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3"
      " ORDER BY d.issue_date, d.document_number",
      invoice::kDocumentPaidSql, invoice::kDocumentCancelledSql);
  return sql;
}

store::ColumnResult<DocumentFigures> read_figures_row(const store::Row& row) {
  DocumentFigures d;
  d.id = TRY(store::id_column(row, "id"));
  d.kind = TRY(store::enum_column(row, "kind", [](std::string_view text) {
    return store::enum_from_key<invoice::DocumentKind>(invoice::kDocumentKindKeys, text);
  }));
  d.document_number = TRY(row.text("document_number"));
  d.customer_id = TRY(store::id_column(row, "customer_id"));
  // A document without a recipient's name is none the program wrote: the read fails rather than
  // list a document under an empty name.
  d.recipient_name = TRY(row.text("recipient_name"));
  d.issue_date = TRY(store::date_column(row, "issue_date"));
  d.due_date = TRY(store::optional_date_column(row, "due_date"));
  d.net = TRY(row.integer("net"));
  d.gross = TRY(row.integer("gross"));
  d.paid = TRY(row.integer("paid"));
  d.cancelled = TRY(row.integer("cancelled")) != 0;
  if (auto kind = TRY(row.optional_text("customer_kind"))) {
    auto parsed = store::parse_customer_kind(*kind);
    if (!parsed) {
      return std::unexpected(
          store::ColumnError::conversion(0, store::invalid_stored_value("customer_kind", *kind).message()));
    }
    d.customer_kind = *parsed;
  }
  d.damage_type = TRY(row.optional_text("damage_type"));
  return d;
}

}  // namespace

Result<std::vector<DocumentFigures>> list_document_figures(store::Connection connection,
                                                           const Identifier& organization_id, Date from, Date to) {
  auto stmt = TRY(connection.prepare(figures_sql()));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, fmt_date(from)));
  TRY(stmt.bind(3, fmt_date(to)));
  return store::read_all_records<DocumentFigures>(stmt, read_figures_row);
}

Result<invoice::DocumentBalance> figures_balance(const DocumentFigures& document) {
  return invoice::document_balance(document.gross, document.paid, document.cancelled);
}

}  // namespace korvanta::core
