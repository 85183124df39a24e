/*
 * Stores issued documents and reads them back in the shapes that lists, figures, bookings and
 * payment checks need. Every read is bound to one organization, and the reads over a period
 * include both the first and the last day. Statements are put together from shared column lists,
 * and a matching row reader takes the columns by their aliases, so an alias and its reader must
 * change together. What is paid and whether a document is cancelled are worked out by shared SQL
 * fragments in the statement, while deciding what is still open is left to the caller.
 */
#include "store/queries/issued_documents.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <ranges>

#include "base/json.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::store {

namespace {

// The head's columns of `issued_document AS d`, read by head_from_row. Dates, totals and the
// recipient's name come from the copies beside the record, which the database never lets change.
constexpr std::string_view kHeadColumns =
    "d.id AS id, d.document_number AS document_number, d.recipient_name AS recipient_name,"
    " d.issue_date AS issue_date, d.due_date AS due_date, d.gross_total AS gross";

// Needs the aliases of kHeadColumns in the row. The due date is the one member that may be NULL; a
// NULL anywhere else fails the read.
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

// The documents alone; their customers' kinds and their jobs' damage types are read after, once
// per customer and per job (a year's invoices name a few hundred customers, and a lookup per
// document was most of the read).
const std::string& figures_sql() {
  // Built once, on the first call. The placeholders are filled in order: head columns, then the
  // paid sum, then the cancelled flag, whose aliases balance_inputs_from_row reads.
  static const std::string sql = fmt::format(
      "SELECT {}, d.kind AS kind, d.customer_id AS customer_id, d.job_id AS job_id, d.net_total AS net,"
      " {} AS paid, {} AS cancelled"
      " FROM issued_document AS d WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3"
      " ORDER BY d.issue_date, d.document_number",
      kHeadColumns, kDocumentPaidSql, kDocumentCancelledSql);
  return sql;
}

// The job id travels beside the figures because it is needed only to look up the damage type
// afterwards; the customer id is part of the figures themselves.
struct FiguresRow {
  DocumentFigures figures;
  std::optional<Identifier> job_id;
};

ColumnResult<FiguresRow> figures_from_row(const Row& row) {
  FiguresRow r;
  DocumentFigures& d = r.figures;
  d.head = TRY(head_from_row(row));
  d.kind = TRY(enum_column(row, "kind", from_key<DocumentKind>));
  d.customer_id = TRY(id_column(row, "customer_id"));
  r.job_id = TRY(optional_id_column(row, "job_id"));
  d.net = TRY(row.integer("net"));
  d.balance = TRY(balance_inputs_from_row(row));
  return r;
}

// The ids as one JSON array of their texts, for `IN (SELECT value FROM json_each(?2))`.
std::string id_list_text(const std::vector<Identifier>& ids) {
  // Two ids A and B give ["A","B"]. The length is above 1 only once something follows the opening
  // bracket, so the first id gets no comma. No ids give [], which json_each turns into no rows.
  std::string out = "[";
  for (const auto& id : ids) {
    if (out.size() > 1) out.push_back(',');
    append_json_plain_string(out, uuid_string(id));
  }
  out.push_back(']');
  return out;
}

// Each of the ids with the value `read` takes from its row of the organization; an id without a
// row there is left out, as a join that found no row.
template <class T>
Result<std::map<Identifier, T>> values_by_id(Connection connection, const char* sql, const Identifier& organization_id,
                                             const std::vector<Identifier>& ids,
                                             ColumnResult<T> (*read)(const Row& row)) {
  std::map<Identifier, T> values;
  // Without ids there is nothing to find, so no statement is prepared; a period whose documents
  // name no job takes this way out.
  if (ids.empty()) return values;
  // The statement passed in must take the organization as ?1 and the JSON list as ?2, and must
  // return the key under the name "id" beside the column that `read` takes.
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, id_list_text(ids)));
  while (TRY(stmt.step())) {
    const Row row(stmt);
    auto id = id_column(row, "id");
    if (!id) return std::unexpected(CoreError(id.error()));
    auto value = read(row);
    if (!value) return std::unexpected(CoreError(value.error()));
    values.emplace(*id, std::move(*value));
  }
  return values;
}

// The columns of `issued_document AS d` that a booked document is read from, by read_booked_into.
constexpr std::string_view kBookedColumns =
    "d.id AS id, d.kind AS kind, d.document_number AS document_number, d.snapshot AS snapshot";

// Into a document that holds its defaults, the snapshot straight into its place.
ColumnResult<void> read_booked_into(const Row& row, BookedDocument& document) {
  // A failure part way leaves the document half filled, so callers must drop it when this returns
  // an error, as both callers here do.
  document.id = TRY(id_column(row, "id"));
  document.kind = TRY(enum_column(row, "kind", from_key<DocumentKind>));
  document.document_number = TRY(row.text("document_number"));
  return json_document_column_into(row, "snapshot", document.snapshot);
}

ColumnResult<CustomerKind> customer_kind_from_row(const Row& row) {
  return enum_column(row, "customer_kind", from_key<CustomerKind>);
}

// A job whose damage type is NULL still gets an entry in the map, one that holds no text. A job
// without a row gets no entry at all.
ColumnResult<std::optional<std::string>> damage_type_from_row(const Row& row) {
  return row.optional_text("damage_type");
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

// Shared by the single lookup, the figures and the document list, so each of their statements must
// name its columns "paid" and "cancelled". Any value but 0 counts as cancelled.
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
  // The aggregates alone cannot tell an unpaid document from an unknown one, so a missing row is
  // reported as not found rather than as nothing paid.
  if (!inputs) return std::unexpected(CoreError::not_found("issued_document", uuid_string(document_id)));
  return *inputs;
}

// Searches from the other side: the result is the document whose corrects_document_id names the
// given one, not a column of the given one. No such document is an ordinary answer and gives an
// empty optional. Here ?1 is the document and ?2 the organization, the reverse of most statements
// around it.
Result<std::optional<Identifier>> find_cancellation_of(Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT id FROM issued_document WHERE corrects_document_id = ?1 AND organization_id = ?2"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  if (!TRY(stmt.step())) return std::nullopt;
  return TRY(id_column(Row(stmt), "id"));
}

// Open here means not cancelled. Payments are not looked at, so an invoice that is paid in full is
// still in the list; a caller that wants only unpaid ones must check the balance itself.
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
  // The step's own answer is the result: true when a row was found, false when there was none, and
  // an error is passed on.
  return stmt.step();
}

// Gives the snapshot's text exactly as stored, with its stored hash and total. Nothing is parsed
// or compared here; a caller that wants to check the text against the hash needs these very bytes,
// as writing the JSON anew could change them.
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

// The record's own columns are followed by copies of values from the snapshot, kept as columns so
// that statements can filter, sort and add up without opening the JSON. Each name added to the
// values below must also stand in this column list, and the other way round.
Result<void> insert_issued_document_row(Transaction& tx, const IssuedDocument& document, const SnapshotCopies& copies) {
  static const RecordSql sql = record_sql_with_columns<IssuedDocument>(
      "issue_date, service_date, due_date, currency, net_total, tax_total, gross_total, config_version, recipient_name");
  RowValues values = row_values(document);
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

const std::string& document_lines_statement(DocumentOrder order) {
  // The job number is taken as the member's JSON text (NULL when the member is missing): a text
  // taken out as SQL text would end at its first U+0000.
  const auto statement = [](std::string_view order_by) {
    // ?1 is used again inside the subquery, so reminders are limited to the same organization. The
    // subquery gives one text per document, with the levels joined by commas, or NULL without
    // reminders. SQLite promises no order within that text. Collecting the levels this way,
    // instead of joining the reminders, keeps each document on a single row.
    return fmt::format(
        "SELECT {}, d.kind AS kind, d.snapshot -> '$.job_number' AS job_number, {} AS paid, {} AS cancelled,"
        " (SELECT group_concat(r.level, ',') FROM payment_reminder AS r"
        " WHERE r.organization_id = ?1 AND r.invoice_id = d.id) AS reminder_levels"
        " FROM issued_document AS d WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3"
        " ORDER BY {}",
        kHeadColumns, kDocumentPaidSql, kDocumentCancelledSql, order_by);
  };
  // Both texts are built on the first call whichever order is asked for, and the returned
  // reference stays valid for the rest of the program.
  static const std::string oldest_first = statement("d.issue_date, d.document_number");
  static const std::string newest_first = statement("d.issue_date DESC, d.document_number DESC");
  return order == DocumentOrder::newest_first ? newest_first : oldest_first;
}

namespace {

Result<Statement> prepare_document_lines(Connection connection, const Identifier& organization_id, Date from,
                                         Date to) {
  // Leaves out the order, so the statement's default order applies.
  return prepare_in_period(connection, document_lines_statement(), organization_id, from, to);
}

ColumnResult<DocumentLine> document_line_from_row(const Row& row) {
  DocumentLine line;
  line.head = TRY(head_from_row(row));
  line.kind = TRY(enum_column(row, "kind", from_key<DocumentKind>));
  // Missing or null in the snapshot: no job number, as the snapshot's reader takes it.
  if (auto member = TRY(row.optional_text_view("job_number")); member && *member != "null") {
    // The column holds JSON, not plain text: the member A-7 arrives as "A-7" with its quotes and
    // with any escapes, so it has to be parsed before use.
    auto text = from_json_text<std::string>(*member);
    if (!text) return std::unexpected(ColumnError::conversion(0, text.error().text()));
    line.job_number = std::move(*text);
  }
  line.balance = TRY(balance_inputs_from_row(row));
  return line;
}

// The keys in the column "reminder_levels", joined by commas (NULL without any).
ColumnResult<std::vector<ReminderLevel>> reminder_levels_from_row(const Row& row) {
  std::vector<ReminderLevel> levels;
  auto joined = row.optional_text_view("reminder_levels");
  if (!joined) return std::unexpected(std::move(joined).error());
  // NULL means the document has no reminders, which is an empty list and not a failure.
  if (!*joined) return levels;
  // A text of two keys with one comma gives two levels, in the order of the text. The views point
  // into the row's own memory, which is fine as each key is turned into a level before the
  // statement moves on. One unknown key fails the whole row.
  for (const auto key : std::views::split(**joined, ',')) {
    const std::string_view text(key.begin(), key.end());
    auto level = from_key<ReminderLevel>(text);
    if (!level) return std::unexpected(ColumnError::conversion(0, invalid_stored_value("level", text).message()));
    levels.push_back(*level);
  }
  return levels;
}

ColumnResult<ListedDocument> listed_document_from_row(const Row& row) {
  return ListedDocument{TRY(document_line_from_row(row)), TRY(reminder_levels_from_row(row))};
}

}  // namespace

// Collects the whole period in memory; for_each_listed_document reads the same rows but passes
// them on one at a time.
Result<std::vector<ListedDocument>> list_documents_with_balances(Connection connection,
                                                                 const Identifier& organization_id, Date from, Date to) {
  auto stmt = TRY(prepare_document_lines(connection, organization_id, from, to));
  return read_all_records<ListedDocument>(stmt, listed_document_from_row);
}

// Hands each document to `take` instead of gathering them in a list, so a long period need not be
// held in memory at once. The caller also chooses the order here.
Result<void> for_each_listed_document(Connection connection, const Identifier& organization_id, Date from, Date to,
                                      DocumentOrder order, const RecordSink<ListedDocument>& take) {
  auto stmt = TRY(prepare_in_period(connection, document_lines_statement(order), organization_id, from, to));
  return for_each_record<ListedDocument>(stmt, listed_document_from_row, take);
}

Result<std::size_t> count_documents_in_period(Connection connection, const Identifier& organization_id, Date from,
                                              Date to) {
  auto stmt = TRY(prepare_in_period(
      connection,
      "SELECT count(*) AS documents FROM issued_document WHERE organization_id = ?1 AND issue_date BETWEEN ?2 AND ?3",
      organization_id, from, to));
  // A count without GROUP BY gives one row even when nothing matches, so a missing row is a
  // storage failure and not a count of 0.
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("count returned no row"));
  return TRY(size_column(Row(stmt), "documents"));
}

Result<std::vector<BookedDocument>> list_booked_documents_in_period(Connection connection,
                                                                    const Identifier& organization_id, Date from,
                                                                    Date to) {
  // ?1 organization, ?2 and ?3 the first and the last issue date.
  static const std::string sql = fmt::format(
      "SELECT {} FROM issued_document AS d WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3"
      " ORDER BY d.issue_date, d.document_number",
      kBookedColumns);
  // Counted with the same organization and dates as the read below, so that the list gets its full
  // room at once and does not move large snapshots while it grows. The count only sets the
  // capacity: if it were off, the list would still be complete.
  const std::size_t expected = TRY(count_documents_in_period(connection, organization_id, from, to));
  auto stmt = TRY(prepare_in_period(connection, sql, organization_id, from, to));
  std::vector<BookedDocument> documents;
  documents.reserve(expected);
  while (TRY(stmt.step())) {
    // Each read in its place: a snapshot is large, and moving it into the list cost more than its
    // short members did to read.
    auto read = read_booked_into(Row(stmt), documents.emplace_back());
    // The element just added may be half filled, but the list is dropped with this return and
    // nobody sees it.
    if (!read) return std::unexpected(CoreError(read.error()));
  }
  return documents;
}

Result<BookedDocument> find_booked_document(Connection connection, const Identifier& organization_id,
                                            const Identifier& document_id) {
  static const std::string sql =
      fmt::format("SELECT {} FROM issued_document AS d WHERE d.organization_id = ?1 AND d.id = ?2", kBookedColumns);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(document_id)));
  // Checked before the row is read, because a statement that has not stepped to a row has no
  // columns to give.
  if (!TRY(stmt.step())) return std::unexpected(CoreError::not_found("issued_document", uuid_string(document_id)));
  BookedDocument document;
  auto read = read_booked_into(Row(stmt), document);
  if (!read) return std::unexpected(CoreError(read.error()));
  return document;
}

// Works in three reads: the documents of the period, then the kinds of their customers, then the
// damage types of their jobs. The two lookups are then matched to the documents by id, and the
// documents keep the order of the first read.
Result<std::vector<DocumentFigures>> list_document_figures(Connection connection, const Identifier& organization_id,
                                                           Date from, Date to) {
  auto stmt = TRY(prepare_in_period(connection, figures_sql(), organization_id, from, to));
  auto rows = TRY(read_all_records<FiguresRow>(stmt, figures_from_row));
  std::vector<Identifier> customer_ids;
  std::vector<Identifier> job_ids;
  for (const auto& row : rows) {
    customer_ids.push_back(row.figures.customer_id);
    if (row.job_id) job_ids.push_back(*row.job_id);
  }
  // Sorting has to come first, since unique removes only equal neighbours: B, A, B becomes A, B, B
  // and then A, B. Each customer and job is then asked for once, however many documents name it.
  for (auto* ids : {&customer_ids, &job_ids}) {
    std::ranges::sort(*ids);
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  }
  const auto kinds = TRY(values_by_id<CustomerKind>(
      connection,
      "SELECT id, kind AS customer_kind FROM customer"
      " WHERE organization_id = ?1 AND id IN (SELECT value FROM json_each(?2))",
      organization_id, customer_ids, customer_kind_from_row));
  // The value is itself optional, so a job found without a damage type and a job not found both
  // leave the figures without one.
  const auto damage_types = TRY(values_by_id<std::optional<std::string>>(
      connection,
      "SELECT id, damage_type FROM job WHERE organization_id = ?1 AND id IN (SELECT value FROM json_each(?2))",
      organization_id, job_ids, damage_type_from_row));
  std::vector<DocumentFigures> figures;
  figures.reserve(rows.size());
  for (auto& row : rows) {
    DocumentFigures& d = row.figures;
    // Without a customer row, the kind stays unknown; without a job row, so does the damage type.
    if (auto kind = kinds.find(d.customer_id); kind != kinds.end()) d.customer_kind = kind->second;
    if (row.job_id) {
      if (auto type = damage_types.find(*row.job_id); type != damage_types.end()) d.damage_type = type->second;
    }
    // The figures are moved out of the row, so nothing may use row.figures after this line.
    figures.push_back(std::move(d));
  }
  return figures;
}

// Without a `wanted` check every uncancelled invoice is returned. With one, only those it accepts
// are, and the order by issue date and document number stays the same.
Result<std::vector<InvoiceFigures>> list_uncancelled_invoices(Connection connection, const Identifier& organization_id,
                                                              const InvoiceWanted& wanted) {
  auto stmt = TRY(connection.prepare(uncancelled_invoices_sql()));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  if (!wanted) return read_all_records<InvoiceFigures>(stmt, invoice_figures_from_row);
  // The start screen keeps only the invoices with money open: the others' rows are not read on.
  std::vector<InvoiceFigures> invoices;
  while (TRY(stmt.step())) {
    const Row row(stmt);
    auto gross = row.integer("gross");
    if (!gross) return std::unexpected(CoreError(gross.error()));
    auto paid = row.integer("paid");
    if (!paid) return std::unexpected(CoreError(paid.error()));
    // The check gets the gross total first and the paid sum second. It may fail itself, and its
    // error then ends the whole read.
    if (!TRY(wanted(*gross, *paid))) continue;
    // The head is read only for an accepted invoice. A head that does not read in a rejected row
    // therefore goes unnoticed here, while the unfiltered read above would fail on it.
    auto head = head_from_row(row);
    if (!head) return std::unexpected(CoreError(head.error()));
    invoices.push_back({std::move(*head), *paid});
  }
  return invoices;
}

}  // namespace korvanta::store
