// The dashboard and a year's statistics on a workshop of 10,000 invoices of 2026 (40 customers),
// two in three with payments, one in fifty cancelled, and the jobs and vehicles such a workshop has:
// 13,000 jobs and 6,000 vehicles (each with its own customer, one in ten without) taken in from
// October 2025 to the end of 2026, four in five jobs with a saved calculation, one in four not
// billed yet, one in fifty cancelled. Each command runs through the real dispatcher beside its
// floor: SQLite alone on the same file running the equivalent queries as JSON text. For the
// statistics those are every document with its payment sum, its cancellation and the recipient's
// name, the vehicles taken in with their customer's name, and the saved calculations of the jobs
// not billed; for the dashboard the counts it shows (customers, vehicles, open drafts, issued
// documents, jobs per status) and every uncancelled invoice with its payment sum, from which it
// keeps the open ones. The targets: dashboard below 50 ms, statistics below 200 ms.
//
// Run: build/bin/statistics_bench (the data set is built once per run, in a temporary folder).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/customer_service.hpp"
#include "core/job_service.hpp"
#include "core/pdr/calculation_service.hpp"
#include "core/vehicle_service.hpp"
#include "core/tests/accounting_support.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "bench/dispatch_support.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/worker_pool.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/transaction.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvanta;
namespace seed = core::accounting::testing;

constexpr int kInvoices = 10000;
constexpr int kCustomers = 40;
constexpr int kVehicles = 6000;
constexpr int kJobs = 13000;

// A calculation of one panel at a fixed price, as the page saves them.
constexpr std::string_view kCalculation =
    R"({"labour_unit":"hours","hourly_rate":9000,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
    R"("consumables_percent":"0","apply_consumables":false,"panels":[{"panel":"dach","aluminium":false,)"
    R"("adhesive":false,"dent_count":3,"pricing":{"kind":"price","amount":12000},"note":null}],"items":[]})";

struct Workshop : bench::Workshop {
  std::string organization_id;

  Workshop() : bench::Workshop("korvanta-statistics-bench") {
    fill();
    fill_jobs();
    open_floor();
  }

  void fill() {
    auto guard = state->lock_store();
    auto& store = guard.store();
    const auto context = store::operation_context(store).value();
    organization_id = uuid_string(context.organization_id);
    auto filled = store::write_transaction(store, [&](store::Transaction&) -> Result<void> {
      std::vector<Identifier> customers;
      for (int c = 0; c < kCustomers; ++c) customers.push_back(seed::insert_customer(store.connection, context));
      for (int i = 1; i <= kInvoices; ++i) {
        const std::string day = fmt::format("2026-{:02}-{:02}", 1 + i % 12, 1 + i % 28);
        auto document = seed::document(fmt::format("RE-2026-{:05}", i), day, {{"19", "19.00", 10000 + i, 1900}});
        document.snapshot.recipient.name = fmt::format("Kunde {}", i % kCustomers);
        const auto& customer = customers[static_cast<std::size_t>(i % kCustomers)];
        const auto invoice = seed::insert_issued_document(store.connection, context, customer, std::move(document));
        if (i % 3 == 1) seed::insert_payment(store.connection, context, invoice, 5000, day);
        if (i % 3 == 2) seed::insert_payment(store.connection, context, invoice, invoice.snapshot.totals.gross, day);
        if (i % 50 == 0) {
          seed::insert_issued_document(store.connection, context, customer,
                                       seed::cancellation_of(invoice, fmt::format("ST-2026-{:05}", i), day),
                                       invoice.id);
        }
      }
      return {};
    });
    if (!filled) throw std::runtime_error(filled.error().message());
  }

  // Vehicles and jobs through the core services, each taken in on its own day; the statuses are
  // set on the rows afterwards, as the workflow would have left them.
  void fill_jobs() {
    auto guard = state->lock_store();
    auto& store = guard.store();
    const auto base = store::operation_context(store).value();
    const Date first_day = make_date(2025, 10, 1).value();
    const auto at = [&](int n, int count) {
      auto context = base;
      const Date day = add_days(first_day, static_cast<int>((static_cast<std::int64_t>(n) * 457) / count));
      context.at = Timestamp::from_millis(date_start(day).millis + (7 + n % 12) * 3600 * 1000);
      return context;
    };
    const auto calculation = from_json_text<store::CalculationData>(kCalculation).value();
    auto filled = store::write_transaction(store, [&](store::Transaction& tx) -> Result<void> {
      std::vector<store::Vehicle> vehicles;
      for (int v = 0; v < kVehicles; ++v) {
        const auto context = at(v, kVehicles);
        store::VehicleData car;
        if (v % 10 != 0) {
          store::CustomerData person;
          person.first_name = "Vorname" + std::to_string(v);
          person.last_name = "Nachname" + std::to_string(v);
          person.country_code = "DE";
          car.customer_id = TRY(core::customer_create(tx, context, new_id(), person)).id;
        }
        car.make = "VW";
        car.registration_number = "HB-K " + std::to_string(1000 + v);
        vehicles.push_back(TRY(core::vehicle_create(tx, context, new_id(), car)));
      }
      std::vector<Identifier> customers;
      for (int c = 0; c < kCustomers; ++c) customers.push_back(seed::insert_customer(store.connection, base));
      for (int j = 0; j < kJobs; ++j) {
        const auto context = at(j, kJobs);
        const auto& vehicle = vehicles[static_cast<std::size_t>(j % kVehicles)];
        store::JobData data;
        data.customer_id = vehicle.data.customer_id.value_or(customers[static_cast<std::size_t>(j % kCustomers)]);
        data.vehicle_id = vehicle.id;
        const auto job = TRY(core::job_create(tx, context, new_id(), std::move(data)));
        if (j % 5 != 0) TRY(core::pdr::job_calculation_save(tx, context, new_id(), job.id, std::nullopt, calculation));
        const std::string_view status = j % 50 == 0 ? "storniert"
                                        : j % 4 == 0 ? "in_bearbeitung"
                                        : j % 2 == 0 ? "bezahlt"
                                                     : "abgerechnet";
        auto update = TRY(store.connection.prepare("UPDATE job SET status = ?1, version = version + 1 WHERE id = ?2"));
        TRY(update.bind(1, status));
        TRY(update.bind(2, uuid_string(job.id)));
        TRY(update.run());
      }
      return {};
    });
    if (!filled) throw std::runtime_error(filled.error().message());
  }
};

Workshop& workshop() {
  static Workshop w;
  return w;
}

// A document's payment sum and whether a cancellation names it: the subqueries the commands run.
using store::kDocumentCancelledSql;
using store::kDocumentPaidSql;

// Every document of the span with what its figures are made of, one JSON object per row.
std::string documents_sql(std::string_view where) {
  return fmt::format(
      "SELECT json_object('id', d.id, 'kind', d.kind, 'number', d.document_number, 'name', d.recipient_name,"
      " 'issue_date', d.issue_date, 'due_date', d.due_date, 'net', d.net_total, 'gross', d.gross_total,"
      " 'paid', {}, 'cancelled', {})"
      " FROM issued_document AS d WHERE d.organization_id = ?1 {} ORDER BY d.issue_date, d.document_number",
      kDocumentPaidSql, kDocumentCancelledSql, where);
}

void dashboard(benchmark::State& state) {
  auto& w = workshop();
  for (auto _ : state) benchmark::DoNotOptimize(w.call("dashboard", "{}"));
}

// The counts the start screen shows, and every uncancelled invoice with its payment sum, as the
// dashboard reads them to find the open ones: no answer of the dashboard comes without the counts.
void dashboard_floor(benchmark::State& state) {
  auto& w = workshop();
  const std::string counts =
      "SELECT json_object('customers', (SELECT count(*) FROM customer WHERE organization_id = ?1 AND archived_at IS NULL),"
      " 'vehicles', (SELECT count(*) FROM vehicle WHERE organization_id = ?1 AND archived_at IS NULL),"
      " 'open_drafts', (SELECT count(*) FROM invoice_draft WHERE organization_id = ?1 AND status = 'open'),"
      " 'issued', (SELECT count(*) FROM issued_document WHERE organization_id = ?1))";
  const std::string per_status =
      "SELECT json_object('status', status, 'jobs', count(*)) FROM job WHERE organization_id = ?1 GROUP BY status";
  const std::string sql = fmt::format(
      "SELECT json_object('id', d.id, 'number', d.document_number, 'name', d.recipient_name,"
      " 'issue_date', d.issue_date, 'due_date', d.due_date, 'gross', d.gross_total, 'paid', {})"
      " FROM issued_document AS d WHERE d.organization_id = ?1 AND d.kind = 'invoice' AND NOT {}"
      " ORDER BY d.issue_date, d.document_number",
      kDocumentPaidSql, kDocumentCancelledSql);
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.floor_query(counts, {w.organization_id}));
    benchmark::DoNotOptimize(w.floor_query(per_status, {w.organization_id}));
    benchmark::DoNotOptimize(w.floor_query(sql, {w.organization_id}));
  }
}

void statistics(benchmark::State& state) {
  auto& w = workshop();
  for (auto _ : state) benchmark::DoNotOptimize(w.call("statistics", R"({"from": "2026-01-01", "to": "2026-12-31"})"));
}

// The documents of the year, then the vehicles and the open jobs' calculations taken in from a day
// before it to a day after it (the span of creation instants the command reads before it keeps
// those of the year by their UTC date).
void statistics_floor(benchmark::State& state) {
  auto& w = workshop();
  const std::string documents = documents_sql("AND d.issue_date BETWEEN ?2 AND ?3");
  const std::string vehicles =
      "SELECT json_object('customer_id', v.customer_id, 'created_at', v.created_at, 'kind', c.kind,"
      " 'company_name', c.company_name, 'first_name', c.first_name, 'last_name', c.last_name)"
      " FROM vehicle AS v LEFT JOIN customer AS c ON c.id = v.customer_id AND c.organization_id = v.organization_id"
      " WHERE v.organization_id = ?1 AND v.created_at >= ?2 AND v.created_at < ?3 AND v.archived_at IS NULL";
  const std::string calculations =
      "SELECT json_object('created_at', j.created_at, 'data', k.data)"
      " FROM job AS j JOIN job_calculation AS k ON k.job_id = j.id AND k.organization_id = j.organization_id"
      " WHERE j.organization_id = ?1 AND j.created_at >= ?2 AND j.created_at < ?3"
      " AND j.status NOT IN ('abgerechnet', 'bezahlt', 'storniert')";
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.floor_query(documents, {w.organization_id, "2026-01-01", "2026-12-31"}));
    benchmark::DoNotOptimize(w.floor_query(vehicles, {w.organization_id, "2025-12-31", "2027-01-02"}));
    benchmark::DoNotOptimize(w.floor_query(calculations, {w.organization_id, "2025-12-31", "2027-01-02"}));
  }
}

BENCHMARK(dashboard_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(dashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(statistics_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(statistics)->Unit(benchmark::kMillisecond);

}  // namespace
