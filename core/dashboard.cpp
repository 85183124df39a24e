#include "core/dashboard.hpp"

#include <algorithm>
#include <array>

#include "base/json.hpp"
#include "core/statistics_documents.hpp"
#include "store/column.hpp"

namespace korvanta::core {

namespace {

constexpr const char* kCountsSql =
    "SELECT (SELECT count(*) FROM customer WHERE organization_id = ?1 AND archived_at IS NULL) AS customers,"
    " (SELECT count(*) FROM vehicle WHERE organization_id = ?1 AND archived_at IS NULL) AS vehicles,"
    " (SELECT count(*) FROM invoice_draft WHERE organization_id = ?1 AND status = 'open') AS open_drafts";

constexpr const char* kJobsByStatusSql =
    "SELECT status, count(*) AS jobs FROM job WHERE organization_id = ?1 GROUP BY status";

// Every issued document there is.
constexpr Date kFirstDay{1, 1, 1};
constexpr Date kLastDay{9999, 12, 31};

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

}  // namespace

Result<DashboardCounts> compute_dashboard(store::Connection connection, const Identifier& organization_id) {
  DashboardCounts counts;
  TRY(read_counts(connection, organization_id, counts));
  TRY(read_jobs_by_status(connection, organization_id, counts));
  const auto documents = TRY(list_document_figures(connection, organization_id, kFirstDay, kLastDay));
  counts.issued_count = documents.size();
  for (const auto& document : documents) {
    if (document.kind == invoice::DocumentKind::cancellation) continue;
    const invoice::DocumentBalance balance = TRY(figures_balance(document));
    // Less than a cent open is nothing open: paid, overpaid and cancelled invoices stay out.
    if (balance.outstanding < 1) continue;
    counts.outstanding_total = TRY(add_amounts(counts.outstanding_total, balance.outstanding));
    counts.open_invoices.push_back({document.id, document.document_number, document.recipient_name, document.issue_date,
                                    document.due_date, balance.gross, balance.outstanding, balance.state});
  }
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
