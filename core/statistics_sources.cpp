// Where the period's figures come from: the issued documents of the period with their balances,
// the vehicles taken in and the saved calculations of the jobs not billed yet.
#include <map>
#include <optional>
#include <utility>

#include "base/timestamp.hpp"
#include "core/customer_record.hpp"
#include "core/invoice/balance.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/totals.hpp"
#include "core/statistics.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/store.hpp"

namespace korvanta::core {

namespace {

// A customer is read at most once per call, a missing one remembered as missing.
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

// Invoices and cancellations issued in the period, by issue date, then number.
Result<std::vector<invoice::IssuedDocument>> issued_in_period(store::Connection connection,
                                                              const Identifier& organization_id, Date from, Date to) {
  static const std::string sql = std::string("SELECT ") + std::string(invoice::kIssuedDocumentColumns) +
                                 " FROM issued_document WHERE organization_id = ?1 AND issue_date >= ?2 AND"
                                 " issue_date <= ?3 ORDER BY issue_date, document_number";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, fmt_date(from)));
  TRY(stmt.bind(3, fmt_date(to)));
  return store::read_all_records<invoice::IssuedDocument>(stmt, invoice::read_issued_document_row);
}

bool within(Timestamp at, Date from, Date to) {
  const Date day = timestamp_date(at);
  return from <= day && day <= to;
}

Result<RevenueEntry> revenue_entry(store::Connection connection, const Identifier& organization_id,
                                   CustomerCache& customers, const invoice::IssuedDocument& document) {
  RevenueEntry entry;
  entry.label = document.snapshot.recipient.name;
  entry.customer_id = document.customer_id;
  entry.net = document.snapshot.totals.net;
  entry.issue_date = document.snapshot.issue_date;
  const auto* customer = TRY(customers.find(document.customer_id));
  entry.kind = *customer ? (**customer).data.kind : store::CustomerKind::business;
  if (document.job_id) {
    auto job = TRY(store::find_record<store::Job>(connection, organization_id, *document.job_id));
    if (job) entry.damage_type = job->data.case_details.damage_type;
  }
  if (document.kind == invoice::DocumentKind::cancellation) return entry;
  const Money paid = TRY(store::sum_payments_of_document(connection, organization_id, document.id));
  const bool cancelled = TRY(invoice::find_cancellation_of(connection, organization_id, document.id)).has_value();
  const auto balance = TRY(invoice::document_balance(document.snapshot.totals.gross, paid, cancelled));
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

  std::vector<RevenueEntry> revenue;
  for (const auto& document : TRY(issued_in_period(connection, organization_id, from, to))) {
    revenue.push_back(TRY(revenue_entry(connection, organization_id, customers, document)));
  }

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
