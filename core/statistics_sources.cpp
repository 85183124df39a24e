// Where the period's figures come from: the issued documents of the period with what their
// balances are made of, the vehicles taken in and the saved calculations of the jobs not billed yet.
#include <map>
#include <optional>
#include <utility>

#include "base/timestamp.hpp"
#include "core/customer_record.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/totals.hpp"
#include "core/statistics.hpp"
#include "core/statistics_documents.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/rows/record_row.hpp"
#include "store/store.hpp"

namespace korvanta::core {

namespace {

// A vehicle's customer is read at most once per call, a missing one remembered as missing.
class CustomerCache {
 public:
  CustomerCache(store::Connection connection, const Identifier& organization_id)
      : connection_(connection), organization_id_(organization_id) {}

  Result<const std::optional<store::Customer>*> find(const Identifier& id) {
    auto it = cache_.find(id);
    if (it == cache_.end()) {
      auto found = TRY(store::find_record<store::Customer>(connection_, organization_id_, id));
      it = cache_.emplace(id, std::move(found)).first;
    }
    return &it->second;
  }

 private:
  store::Connection connection_;
  Identifier organization_id_;
  std::map<Identifier, std::optional<store::Customer>> cache_;
};

bool within(Timestamp at, Date from, Date to) {
  const Date day = timestamp_date(at);
  return from <= day && day <= to;
}

Result<RevenueEntry> revenue_entry(const DocumentFigures& document) {
  RevenueEntry entry;
  entry.label = document.recipient_name;
  entry.damage_type = document.damage_type;
  entry.customer_id = document.customer_id;
  entry.net = document.net;
  entry.issue_date = document.issue_date;
  entry.kind = document.customer_kind.value_or(store::CustomerKind::business);
  // A cancellation and a cancelled invoice are neither paid nor unpaid: together they earned nothing.
  if (document.kind == invoice::DocumentKind::cancellation) return entry;
  const auto balance = TRY(figures_balance(document));
  if (balance.state == invoice::PaymentState::cancelled) return entry;
  entry.paid = TRY(prorate_amount(entry.net, balance.gross, balance.paid));
  entry.unpaid = TRY(subtract_amounts(entry.net, entry.paid));
  return entry;
}

}  // namespace

Result<StatisticsReport> compute_statistics(store::Store& store, const Identifier& organization_id, Date from,
                                            Date to) {
  store::Connection connection(store.connection);
  CustomerCache customers(connection, organization_id);

  const auto documents = TRY(list_document_figures(connection, organization_id, from, to));
  std::vector<RevenueEntry> revenue;
  revenue.reserve(documents.size());
  for (const auto& document : documents) revenue.push_back(TRY(revenue_entry(document)));

  std::vector<VehicleEntry> vehicles;
  for (const auto& vehicle : TRY(store::store_list_vehicles(store, organization_id, std::nullopt, std::nullopt))) {
    if (!within(vehicle.meta.created_at, from, to)) continue;
    VehicleEntry entry{std::nullopt, vehicle.data.customer_id};
    if (vehicle.data.customer_id) {
      const auto* customer = TRY(customers.find(*vehicle.data.customer_id));
      if (*customer) entry.label = customer_display_name((**customer).data);
    }
    vehicles.push_back(std::move(entry));
  }

  Money unbilled = 0;
  for (const auto& job : TRY(store::store_list_jobs(store, organization_id, std::nullopt))) {
    if (job.status == store::JobStatus::abgerechnet || job.status == store::JobStatus::bezahlt ||
        job.status == store::JobStatus::storniert || !within(job.meta.created_at, from, to)) {
      continue;
    }
    auto calculation = TRY(pdr::find_job_calculation(connection, organization_id, job.id));
    if (!calculation) continue;
    const auto totals = TRY(pdr::calculate_totals(calculation->data));
    unbilled = TRY(add_amounts(unbilled, totals.net_total));
  }
  return aggregate_statistics(from, to, revenue, vehicles, unbilled);
}

}  // namespace korvanta::core
