#include "core/dashboard.hpp"

#include <algorithm>
#include <array>

#include "base/date_json.hpp"
#include "base/identifier_json.hpp"
#include "base/json.hpp"
#include "core/invoice/balance.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/queries/record_counts.hpp"
#include "store/records/record_json.hpp"

namespace korvanta {

// The open invoices written row by row into the dashboard's text, which is written here only:
// thousands of rows would cost more as one value built first.
template <>
struct JsonText<std::vector<core::OpenInvoiceRow>> {
  static void append(std::string& out, const std::vector<core::OpenInvoiceRow>& rows) {
    out.push_back('[');
    for (const auto& row : rows) {
      if (out.back() != '[') out.push_back(',');
      append_json(out, row);
    }
    out.push_back(']');
  }
};

}  // namespace korvanta

namespace korvanta::core {

namespace {

Result<void> read_jobs_by_status(store::Connection connection, const Identifier& organization_id,
                                 DashboardCounts& counts) {
  const store::JobsPerStatus per_status = TRY(store::count_jobs_per_status(connection, organization_id));
  for (std::size_t i = 0; i < per_status.size(); ++i) {
    counts.job_count += per_status[i];
    if (per_status[i] > 0) counts.jobs_by_status.emplace_back(static_cast<store::JobStatus>(i), per_status[i]);
  }
  return {};
}

// Whether and how much is open is left to invoice::document_balance, the one rule every reader
// uses; the store leaves out only the cancelled invoices.
Result<void> read_open_invoices(store::Connection connection, const Identifier& organization_id,
                                DashboardCounts& counts) {
  // Less than a cent open is nothing open: paid and overpaid invoices stay out.
  const auto open = [](Money gross, Money paid) -> Result<bool> {
    return TRY(invoice::document_balance(gross, paid, false)).outstanding >= 1;
  };
  auto invoices = TRY(store::list_uncancelled_invoices(connection, organization_id, open));
  counts.open_invoices.reserve(invoices.size());
  for (store::InvoiceFigures& invoice : invoices) {
    store::DocumentHead& head = invoice.head;
    const invoice::DocumentBalance balance = TRY(invoice::document_balance(head.gross, invoice.paid, false));
    counts.outstanding_total = TRY(add_amounts(counts.outstanding_total, balance.outstanding));
    counts.open_invoices.push_back({head.id, std::move(head.document_number), std::move(head.recipient_name),
                                    head.issue_date, head.due_date, balance.gross, balance.outstanding,
                                    balance.state});
  }
  return {};
}

}  // namespace

Result<DashboardCounts> compute_dashboard(store::Connection connection, const Identifier& organization_id) {
  DashboardCounts counts;
  const store::RecordCounts records = TRY(store::count_records(connection, organization_id));
  counts.customer_count = records.customers;
  counts.vehicle_count = records.vehicles;
  counts.open_draft_count = records.open_drafts;
  counts.issued_count = records.issued_documents;
  TRY(read_jobs_by_status(connection, organization_id, counts));
  TRY(read_open_invoices(connection, organization_id, counts));
  // Stable: invoices due on one day keep their issue order. An absent date sorts before any date.
  // Invoices issued in order on the same payment terms fall due in that order: such a list is
  // left as it stands rather than moved row by row.
  if (!std::ranges::is_sorted(counts.open_invoices, {}, &OpenInvoiceRow::due_date)) {
    std::ranges::stable_sort(counts.open_invoices, {}, &OpenInvoiceRow::due_date);
  }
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
  append_json(out, counts);
  return out;
}

}  // namespace korvanta::core
