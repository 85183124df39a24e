#include "core/dashboard.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "base/json.hpp"
#include "core/invoice/balance.hpp"
#include "core/invoice/document_rows.hpp"
#include "store/column.hpp"

namespace korvanta::core {

namespace {

constexpr const char* kCountsSql =
    "SELECT (SELECT count(*) FROM customer WHERE organization_id = ?1 AND archived_at IS NULL) AS customers,"
    " (SELECT count(*) FROM vehicle WHERE organization_id = ?1 AND archived_at IS NULL) AS vehicles,"
    " (SELECT count(*) FROM invoice_draft WHERE organization_id = ?1 AND status = 'open') AS open_drafts,"
    " (SELECT count(*) FROM issued_document WHERE organization_id = ?1) AS issued";

constexpr const char* kJobsByStatusSql =
    "SELECT status, count(*) AS jobs FROM job WHERE organization_id = ?1 GROUP BY status";

// The uncancelled invoices, by issue date, then number, with the sums of their payments. Whether
// and how much is open is left to invoice::document_balance, the one rule every reader uses; a
// filter on the sum here would also make SQLite sum every invoice's payments twice. The amounts
// lead, so a row that proves settled is left before its texts are read.
const std::string& open_invoices_sql() {
  static const std::string sql = fmt::format(
      "SELECT d.gross_total AS gross, {} AS paid, d.id AS id, d.document_number AS document_number,"
      " d.recipient_name AS recipient_name, d.issue_date AS issue_date, d.due_date AS due_date"
      " FROM issued_document AS d"
      " WHERE d.organization_id = ?1 AND d.kind = 'invoice' AND NOT {}"
      " ORDER BY d.issue_date, d.document_number",
      invoice::kDocumentPaidSql, invoice::kDocumentCancelledSql);
  return sql;
}

Result<std::uint64_t> count_column(const store::Row& row, std::string_view name) {
  return TRY(store::size_column(row, name));
}

Result<void> read_counts(store::Connection connection, const Identifier& organization_id, DashboardCounts& counts) {
  auto stmt = TRY(connection.prepare(kCountsSql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("counts returned no row"));
  const store::Row row(stmt);
  counts.customer_count = TRY(count_column(row, "customers"));
  counts.vehicle_count = TRY(count_column(row, "vehicles"));
  counts.open_draft_count = TRY(count_column(row, "open_drafts"));
  counts.issued_count = TRY(count_column(row, "issued"));
  return {};
}

Result<void> read_jobs_by_status(store::Connection connection, const Identifier& organization_id,
                                 DashboardCounts& counts) {
  auto stmt = TRY(connection.prepare(kJobsByStatusSql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  std::array<std::uint64_t, store::kJobStatusKeys.size()> per_status{};
  while (TRY(stmt.step())) {
    const store::Row row(stmt);
    const store::JobStatus status = TRY(store::enum_column(row, "status", store::parse_job_status));
    per_status[static_cast<std::size_t>(status)] = TRY(count_column(row, "jobs"));
  }
  for (std::size_t i = 0; i < per_status.size(); ++i) {
    counts.job_count += per_status[i];
    if (per_status[i] > 0) counts.jobs_by_status.emplace_back(static_cast<store::JobStatus>(i), per_status[i]);
  }
  return {};
}

Result<void> read_open_invoices(store::Connection connection, const Identifier& organization_id,
                                DashboardCounts& counts) {
  auto stmt = TRY(connection.prepare(open_invoices_sql()));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // No more invoices than issued documents: thousands of rows are never moved while the list grows.
  counts.open_invoices.reserve(counts.issued_count);
  while (TRY(stmt.step())) {
    const store::Row row(stmt);
    // Cancelled invoices are left out by the statement.
    const Money gross = TRY(row.integer("gross"));
    const Money paid = TRY(row.integer("paid"));
    const invoice::DocumentBalance balance = TRY(invoice::document_balance(gross, paid, false));
    // Less than a cent open is nothing open: paid and overpaid invoices stay out.
    if (balance.outstanding < 1) continue;
    counts.outstanding_total = TRY(add_amounts(counts.outstanding_total, balance.outstanding));
    // A document without a recipient's name is none the program wrote: the read fails rather than
    // list an invoice under an empty name.
    counts.open_invoices.push_back({TRY(store::id_column(row, "id")), TRY(row.text("document_number")),
                                    TRY(row.text("recipient_name")), TRY(store::date_column(row, "issue_date")),
                                    TRY(store::optional_date_column(row, "due_date")), balance.gross,
                                    balance.outstanding, balance.state});
  }
  return {};
}

// A member of the object being written; its opening brace needs no comma after it.
template <class T>
void append_member(std::string& out, std::string_view name, const T& value) {
  if (out.back() != '{') out.push_back(',');
  append_json_key(out, name);
  append_json(out, value);
}

void append_open_invoice(std::string& out, const OpenInvoiceRow& row) {
  out.push_back('{');
  append_member(out, "id", row.id);
  append_member(out, "document_number", row.document_number);
  append_member(out, "customer_name", row.customer_name);
  append_member(out, "issue_date", row.issue_date);
  append_member(out, "due_date", row.due_date);
  append_member(out, "gross", row.gross);
  append_member(out, "outstanding", row.outstanding);
  append_member(out, "state", std::string(invoice::payment_state_key(row.state)));
  out.push_back('}');
}

}  // namespace

Result<DashboardCounts> compute_dashboard(store::Connection connection, const Identifier& organization_id) {
  DashboardCounts counts;
  TRY(read_counts(connection, organization_id, counts));
  TRY(read_jobs_by_status(connection, organization_id, counts));
  TRY(read_open_invoices(connection, organization_id, counts));
  // Stable: invoices due on one day keep their issue order. An absent date sorts before any date.
  std::ranges::stable_sort(counts.open_invoices, {}, &OpenInvoiceRow::due_date);
  return counts;
}

// Written straight into the text, as the long lists are: thousands of open invoices would cost
// more as a value built first than as the rows they are read from. The room is taken at once, so a
// long list is never copied while it grows.
std::string write_dashboard(const DashboardCounts& counts) {
  constexpr std::size_t kRowRoom = 200;  // an open invoice's keys, id, dates and amounts, with room
  std::size_t room = 400 + 32 * counts.jobs_by_status.size();
  for (const auto& row : counts.open_invoices) room += kRowRoom + row.document_number.size() + row.customer_name.size();
  std::string out;
  out.reserve(room);
  out.push_back('{');
  append_member(out, "customer_count", counts.customer_count);
  append_member(out, "vehicle_count", counts.vehicle_count);
  append_member(out, "job_count", counts.job_count);
  append_member(out, "issued_count", counts.issued_count);
  out += R"(,"jobs_by_status":[)";
  for (const auto& [status, jobs] : counts.jobs_by_status) {
    if (out.back() != '[') out.push_back(',');
    out.push_back('[');
    append_json_string(out, store::job_status_key(status));
    out.push_back(',');
    append_json(out, jobs);
    out.push_back(']');
  }
  out.push_back(']');
  append_member(out, "open_draft_count", counts.open_draft_count);
  out += R"(,"open_invoices":[)";
  for (const auto& row : counts.open_invoices) {
    if (out.back() != '[') out.push_back(',');
    append_open_invoice(out, row);
  }
  out.push_back(']');
  append_member(out, "outstanding_total", counts.outstanding_total);
  out.push_back('}');
  return out;
}

}  // namespace korvanta::core
