#include "core/dashboard.hpp"

#include <algorithm>
#include <array>

#include "base/json.hpp"
#include "core/invoice/balance.hpp"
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

// The invoices that may still have money open, by issue date, then number. The filter only
// narrows (not cancelled, gross not yet met by the payments exactly): whether and how much is open
// is decided by invoice::document_balance on these rows, the one rule every reader uses. The
// recipient's name sits in the outer select so that only the rows past the filter parse their
// snapshot.
constexpr const char* kOpenInvoicesSql =
    "SELECT id, document_number, json_extract(snapshot, '$.recipient.name') AS recipient_name,"
    " issue_date, due_date, gross, paid"
    " FROM (SELECT d.id AS id, d.document_number AS document_number, d.snapshot AS snapshot,"
    "   d.issue_date AS issue_date, d.due_date AS due_date, d.gross_total AS gross,"
    "   (SELECT COALESCE(SUM(p.amount), 0) FROM payment AS p"
    "     WHERE p.document_id = d.id AND p.organization_id = ?1) AS paid"
    "   FROM issued_document AS d"
    "   WHERE d.organization_id = ?1 AND d.kind = 'invoice'"
    "   AND NOT EXISTS (SELECT 1 FROM issued_document AS c"
    "     WHERE c.corrects_document_id = d.id AND c.organization_id = ?1))"
    " WHERE gross - paid <> 0"
    " ORDER BY issue_date, document_number";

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
  auto stmt = TRY(connection.prepare(kOpenInvoicesSql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  while (TRY(stmt.step())) {
    const store::Row row(stmt);
    // Cancelled invoices are left out by the statement.
    const Money gross = TRY(row.integer("gross"));
    const Money paid = TRY(row.integer("paid"));
    const invoice::DocumentBalance balance = TRY(invoice::document_balance(gross, paid, false));
    // Less than a cent open is nothing open: paid and overpaid invoices stay out.
    if (balance.outstanding < 1) continue;
    counts.outstanding_total = TRY(add_amounts(counts.outstanding_total, balance.outstanding));
    // A snapshot without a recipient's name is none the program wrote: the read fails rather than
    // list an invoice under an empty name.
    counts.open_invoices.push_back({TRY(store::id_column(row, "id")), TRY(row.text("document_number")),
                                    TRY(row.text("recipient_name")), TRY(store::date_column(row, "issue_date")),
                                    TRY(store::optional_date_column(row, "due_date")), balance.gross,
                                    balance.outstanding, balance.state});
  }
  return {};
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

std::string write_dashboard(const DashboardCounts& counts) {
  OrderedJson out;
  out["customer_count"] = counts.customer_count;
  out["vehicle_count"] = counts.vehicle_count;
  out["job_count"] = counts.job_count;
  out["issued_count"] = counts.issued_count;
  out["jobs_by_status"] = OrderedJson::array();
  for (const auto& [status, jobs] : counts.jobs_by_status) {
    out["jobs_by_status"].push_back(OrderedJson::array({std::string(store::job_status_key(status)), jobs}));
  }
  out["open_draft_count"] = counts.open_draft_count;
  out["open_invoices"] = OrderedJson::array();
  for (const auto& row : counts.open_invoices) {
    OrderedJson one;
    one["id"] = uuid_string(row.id);
    one["document_number"] = row.document_number;
    one["customer_name"] = row.customer_name;
    one["issue_date"] = fmt_date(row.issue_date);
    one["due_date"] = row.due_date ? OrderedJson(fmt_date(*row.due_date)) : OrderedJson(nullptr);
    one["gross"] = row.gross;
    one["outstanding"] = row.outstanding;
    one["state"] = std::string(invoice::payment_state_key(row.state));
    out["open_invoices"].push_back(std::move(one));
  }
  out["outstanding_total"] = counts.outstanding_total;
  return to_compact_text(out);
}

}  // namespace korvanta::core
