#include "store/queries/issued_documents.hpp"

#include <fmt/format.h>

namespace korvanta::store {

namespace {

// The head's columns of `issued_document AS d`, read by head_from_row. Dates, totals and the
// recipient's name come from the copies beside the record, which the database never lets change.
constexpr std::string_view kHeadColumns =
    "d.id AS id, d.document_number AS document_number, d.recipient_name AS recipient_name,"
    " d.issue_date AS issue_date, d.due_date AS due_date, d.gross_total AS gross";

ColumnResult<DocumentHead> head_from_row(const Row& row) {
  DocumentHead head;
  head.id = TRY(id_column(row, "id"));
  head.document_number = TRY(row.text("document_number"));
  // A document without a recipient's name is none the program wrote: the read fails rather than
  // list a document under an empty name.
  head.recipient_name = TRY(row.text("recipient_name"));
  head.issue_date = TRY(date_column(row, "issue_date"));
  head.due_date = TRY(optional_date_column(row, "due_date"));
  head.gross = TRY(row.integer("gross"));
  return head;
}

// Customer and job are joined in the organization, as a lookup by id would read them.
const std::string& figures_sql() {
  static const std::string sql = fmt::format(
      "SELECT {}, d.kind AS kind, d.customer_id AS customer_id, d.net_total AS net,"
      " {} AS paid, {} AS cancelled,"
      " customer.kind AS customer_kind, job.damage_type AS damage_type"
      " FROM issued_document AS d"
      " LEFT JOIN customer ON customer.id = d.customer_id AND customer.organization_id = ?1"
      " LEFT JOIN job ON job.id = d.job_id AND job.organization_id = ?1"
      " WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3"
      " ORDER BY d.issue_date, d.document_number",
      kHeadColumns, kDocumentPaidSql, kDocumentCancelledSql);
  return sql;
}

ColumnResult<DocumentFigures> figures_from_row(const Row& row) {
  DocumentFigures d;
  d.head = TRY(head_from_row(row));
  d.kind = TRY(enum_column(row, "kind", from_key<DocumentKind>));
  d.customer_id = TRY(id_column(row, "customer_id"));
  d.net = TRY(row.integer("net"));
  d.balance = TRY(balance_inputs_from_row(row));
  // Without a customer row joined, the kind stays unknown.
  if (TRY(row.optional_text_view("customer_kind"))) {
    d.customer_kind = TRY(enum_column(row, "customer_kind", from_key<CustomerKind>));
  }
  d.damage_type = TRY(row.optional_text("damage_type"));
  return d;
}

// The cancelled invoices are left out by the statement itself; whether and how much is open is
// the caller's rule, so the payments are summed once per invoice and never filtered on here.
const std::string& uncancelled_invoices_sql() {
  static const std::string sql = fmt::format(
      "SELECT {}, {} AS paid FROM issued_document AS d"
      " WHERE d.organization_id = ?1 AND d.kind = 'invoice' AND NOT {}"
      " ORDER BY d.issue_date, d.document_number",
      kHeadColumns, kDocumentPaidSql, kDocumentCancelledSql);
  return sql;
}

ColumnResult<InvoiceFigures> invoice_figures_from_row(const Row& row) {
  InvoiceFigures invoice;
  invoice.head = TRY(head_from_row(row));
  invoice.paid = TRY(row.integer("paid"));
  return invoice;
}

}  // namespace

ColumnResult<BalanceInputs> balance_inputs_from_row(const Row& row) {
  BalanceInputs inputs;
  inputs.paid = TRY(row.integer("paid"));
  inputs.cancelled = TRY(row.integer("cancelled")) != 0;
  return inputs;
}

Result<BalanceInputs> find_balance_inputs(Connection connection, const Identifier& organization_id,
                                          const Identifier& document_id) {
  static const std::string sql =
      fmt::format("SELECT {} AS paid, {} AS cancelled FROM issued_document AS d WHERE d.organization_id = ?1 AND d.id = ?2",
                  kDocumentPaidSql, kDocumentCancelledSql);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(document_id)));
  auto inputs = TRY(read_first_record<BalanceInputs>(stmt, balance_inputs_from_row));
  if (!inputs) return std::unexpected(CoreError::not_found("issued_document", uuid_string(document_id)));
  return *inputs;
}

Result<std::optional<Identifier>> find_cancellation_of(Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT id FROM issued_document WHERE corrects_document_id = ?1 AND organization_id = ?2"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  if (!TRY(stmt.step())) return std::nullopt;
  return TRY(id_column(Row(stmt), "id"));
}

Result<std::vector<Identifier>> list_open_invoices_of_job(Connection connection, const Identifier& organization_id,
                                                          const Identifier& job_id) {
  static const std::string sql = fmt::format(
      "SELECT d.id AS id FROM issued_document AS d"
      " WHERE d.organization_id = ?1 AND d.job_id = ?2 AND d.kind = 'invoice' AND NOT {}"
      " ORDER BY d.issue_date, d.document_number",
      kDocumentCancelledSql);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  std::vector<Identifier> ids;
  while (TRY(stmt.step())) ids.push_back(TRY(id_column(Row(stmt), "id")));
  return ids;
}

Result<bool> document_number_exists(Connection connection, const Identifier& organization_id,
                                    std::string_view document_number) {
  auto stmt =
      TRY(connection.prepare("SELECT 1 FROM issued_document WHERE organization_id = ?1 AND document_number = ?2"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, document_number));
  return stmt.step();
}

Result<std::optional<StoredSnapshot>> find_stored_snapshot(Connection connection, const Identifier& organization_id,
                                                           const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT snapshot, snapshot_sha256, gross_total FROM issued_document WHERE id = ?1 AND organization_id = ?2"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<StoredSnapshot>(stmt, [](const Row& row) -> ColumnResult<StoredSnapshot> {
    StoredSnapshot stored;
    stored.text = TRY(row.text("snapshot"));
    stored.sha256 = TRY(row.text("snapshot_sha256"));
    stored.gross_total = TRY(row.integer("gross_total"));
    return stored;
  });
}

Result<void> insert_document_values(Transaction& tx, const RecordSql& sql, RowValues values,
                                    const SnapshotCopies& copies) {
  values.add("issue_date", fmt_date(copies.issue_date))
      .add("service_date", fmt_date(copies.service_date))
      .add("due_date", ColumnCodec<std::optional<Date>>::value(copies.due_date))
      .add("currency", copies.currency)
      .add("net_total", copies.net_total)
      .add("tax_total", copies.tax_total)
      .add("gross_total", copies.gross_total)
      .add("config_version", TRY(version_column_value(copies.config_version)))
      .add("recipient_name", copies.recipient_name);
  return insert_values(tx, sql, values);
}

std::string document_select(std::string_view columns, DocumentSelect select) {
  constexpr std::string_view kInPeriod =
      " FROM issued_document AS d WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3"
      " ORDER BY d.issue_date, d.document_number";
  if (select == DocumentSelect::in_period) return fmt::format("SELECT {}{}", columns, kInPeriod);
  // The record's columns are named bare: the subqueries are the only other tables, and each
  // qualifies its own.
  return fmt::format(
      "SELECT {}, {} AS paid, {} AS cancelled,"
      " (SELECT group_concat(r.level, ',') FROM payment_reminder AS r"
      " WHERE r.organization_id = ?1 AND r.invoice_id = d.id) AS reminder_levels{}",
      columns, kDocumentPaidSql, kDocumentCancelledSql, kInPeriod);
}

Result<std::size_t> count_documents_in_period(Connection connection, const Identifier& organization_id, Date from,
                                              Date to) {
  auto stmt = TRY(prepare_in_period(
      connection,
      "SELECT count(*) AS documents FROM issued_document WHERE organization_id = ?1 AND issue_date BETWEEN ?2 AND ?3",
      organization_id, from, to));
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("count returned no row"));
  return TRY(size_column(Row(stmt), "documents"));
}

Result<std::vector<DocumentFigures>> list_document_figures(Connection connection, const Identifier& organization_id,
                                                           Date from, Date to) {
  auto stmt = TRY(prepare_in_period(connection, figures_sql(), organization_id, from, to));
  return read_all_records<DocumentFigures>(stmt, figures_from_row);
}

Result<std::vector<InvoiceFigures>> list_uncancelled_invoices(Connection connection,
                                                              const Identifier& organization_id) {
  auto stmt = TRY(connection.prepare(uncancelled_invoices_sql()));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  return read_all_records<InvoiceFigures>(stmt, invoice_figures_from_row);
}

}  // namespace korvanta::store
