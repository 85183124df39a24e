// Where the period's figures come from: the issued documents of the period with what their
// balances are made of, the vehicles taken in and the saved calculations of the jobs not billed yet.
#include <fmt/format.h>

#include <optional>
#include <utility>

#include "base/timestamp.hpp"
#include "core/customer_rules.hpp"
#include "core/invoice/balance.hpp"
#include "core/invoice/settings_service.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/totals.hpp"
#include "core/statistics.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/queries/job_items.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row_json.hpp"
#include "store/store.hpp"

namespace korvanta::core {

namespace {

// The period is of UTC dates; the reads hand over a wider span of instants.
bool within(Timestamp at, Date from, Date to) {
  // Compares whole days, so an instant late on the last day still counts.
  const Date day = timestamp_date(at);
  return from <= day && day <= to;
}

// The early returns below rely on paid and unpaid starting at 0; net is set before them, so it
// still counts as revenue.
Result<RevenueEntry> revenue_entry(const store::DocumentFigures& document) {
  RevenueEntry entry;
  entry.label = document.head.recipient_name;
  entry.damage_type = document.damage_type;
  entry.customer_id = document.customer_id;
  entry.net = document.net;
  entry.issue_date = document.head.issue_date;
  // A document whose customer kind is absent counts as business.
  entry.kind = document.customer_kind.value_or(store::CustomerKind::business);
  // A cancellation and a cancelled invoice are neither paid nor unpaid: together they earned nothing.
  if (document.kind == store::DocumentKind::cancellation) return entry;
  const auto balance = TRY(invoice::document_balance(document.head.gross, document.balance));
  if (balance.state == invoice::PaymentState::cancelled) return entry;
  // The balance is in gross, the figures are in net: 11900 gross, 10000 net and 5950 paid give
  // 5000 paid.
  entry.paid = TRY(prorate_amount(entry.net, balance.gross, balance.paid));
  // Taken as the remainder rather than prorated on its own, so that paid and unpaid add up to net
  // to the cent.
  entry.unpaid = TRY(subtract_amounts(entry.net, entry.paid));
  return entry;
}

}  // namespace

Result<StatisticsReport> compute_statistics(store::Store& store, const Identifier& organization_id,
                                            const StatisticsPeriod& period) {
  const auto [from, to] = period;
  store::Connection connection(store.connection);

  const auto documents = TRY(store::list_document_figures(connection, organization_id, from, to));
  std::vector<RevenueEntry> revenue;
  revenue.reserve(documents.size());
  // Keeps the order of the read, from which aggregate_statistics takes each customer's last name.
  // One failing document ends the whole report.
  for (const auto& document : documents) revenue.push_back(TRY(revenue_entry(document)));

  std::vector<VehicleEntry> vehicles;
  for (const auto& row : TRY(store::vehicles_created_with_names(connection, organization_id, from, to))) {
    if (!within(row.created_at, from, to)) continue;
    VehicleEntry entry{std::nullopt, row.customer_id};
    // Without a customer the label stays unset, and aggregate_statistics counts the vehicle under
    // "Ohne Kunde".
    if (row.customer) entry.label = customer_display_name(*row.customer);
    vehicles.push_back(std::move(entry));
  }

  Money unbilled = 0;
  for (auto& row : TRY(store::open_job_calculations_created(connection, organization_id, from, to))) {
    if (!within(row.job_created_at, from, to)) continue;
    // The totals are calculated here from the row's calculation data; the net total is added, as
    // the revenue figures are net too.
    const auto totals = TRY(pdr::calculate_totals(row.calculation.data));
    unbilled = TRY(add_amounts(unbilled, totals.net_total));
  }
  return aggregate_statistics(from, to, revenue, vehicles, unbilled);
}

Result<StatisticsReportSources> statistics_report_sources(store::Store& store, const store::OperationContext& context,
                                                          const StatisticsPeriod& period) {
  StatisticsReportSources sources;
  sources.report = TRY(compute_statistics(store, context.organization_id, period));
  // Only the issuer is kept from the configuration. A failed load ends the call, though the
  // figures are already computed.
  sources.issuer = TRY(store::read_transaction(store, [&](store::Transaction& tx) {
                     return invoice::load_invoicing_config(tx, context);
                   })).value.issuer;
  sources.logo = TRY(load_configured_logo(store, context.organization_id));
  // Taken from the context and not from a clock, so the day is that of the operation.
  sources.created = timestamp_date(context.at);
  return sources;
}

std::string statistics_report_file_name(const StatisticsPeriod& period) {
  return fmt::format("Auswertung {} bis {}.pdf", fmt_date(period.from), fmt_date(period.to));
}

}  // namespace korvanta::core
