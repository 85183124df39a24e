// The reads of the lists and detail pages on a workshop of 1,000 customers (one vehicle each) with
// 1,000 and with 10,000 jobs, each command through the real dispatcher beside its floor: SQLite
// alone running the equivalent query on the same file, with the same joins, building the same
// records as JSON text in SQL. The goals: list_jobs within 1.5 times its floor; get_customer,
// get_vehicle and calendar_jobs under 5 ms and flat from 1,000 to 10,000 jobs. Each job has an
// invoice of its own, for the invoice list of a year.
//
// Run: build/bin/read_bench (the data sets are built once per run, in a temporary folder).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "core/customer_service.hpp"
#include "core/job_service.hpp"
#include "core/tests/accounting_support.hpp"
#include "core/vehicle_service.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "bench/dispatch_support.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/worker_pool.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"
#include "store/transaction.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvanta;
namespace seed = core::accounting::testing;

constexpr int kCustomers = 1000;

template <class T>
T must(Expected<T, CoreError> result) {
  if (!result) throw std::runtime_error(result.error().message());
  return std::move(*result);
}

// A workshop of 1,000 customers and the given number of jobs.
struct Workshop : bench::Workshop {
  std::string organization_id;
  std::string customer_id;  // one in the middle, with its vehicle and its share of the jobs
  std::string vehicle_id;

  explicit Workshop(int jobs) : bench::Workshop("korvanta-read-bench-" + std::to_string(jobs)) {
    fill(jobs);
    fill_invoices();
    open_floor();
  }

  // Customers, vehicles and jobs through the core services, in one transaction.
  void fill(int jobs) {
    auto guard = state->lock_store();
    auto& store = guard.store();
    const auto context = must(store::operation_context(store));
    organization_id = uuid_string(context.organization_id);
    must(store::write_transaction(store, [&](store::Transaction& tx) -> Result<int> {
      std::vector<store::Vehicle> vehicles;
      for (int i = 0; i < kCustomers; ++i) {
        store::CustomerData person;
        if (i % 4 == 0) {
          person.kind = store::CustomerKind::business;
          person.company_name = "Autohaus " + std::to_string(i);
        } else {
          person.first_name = "Vorname" + std::to_string(i);
        }
        person.last_name = "Nachname" + std::to_string(i);
        person.city = "Bremen";
        person.country_code = "DE";
        const auto customer = TRY(core::customer_create(tx, context, new_id(), person));
        store::VehicleData car;
        car.customer_id = customer.id;
        car.make = "VW";
        car.model = "Golf";
        car.registration_number = "HB-K " + std::to_string(1000 + i);
        vehicles.push_back(TRY(core::vehicle_create(tx, context, new_id(), car)));
      }
      const Date first_day = make_date(2024, 1, 1).value();
      for (int j = 0; j < jobs; ++j) {
        const auto& vehicle = vehicles[static_cast<std::size_t>(j % kCustomers)];
        store::JobData job;
        job.customer_id = *vehicle.data.customer_id;
        job.vehicle_id = vehicle.id;
        job.damage_description = "Hagelschaden, Dach und Motorhaube";
        const Date day = add_days(first_day, (j * 73) % 730);
        job.scheduled_start = Timestamp::from_millis(date_start(day).millis + 8 * 3600 * 1000);
        if (j % 3 != 0) {
          job.case_details.repair_start = add_days(day, 1);
          job.case_details.repair_end = add_days(day, 3);
        }
        TRY(core::job_create(tx, context, new_id(), std::move(job)));
      }
      const auto& middle = vehicles[kCustomers / 2];
      customer_id = uuid_string(*middle.data.customer_id);
      vehicle_id = uuid_string(middle.id);
      return 0;
    }));
  }

  // An invoice for each job, to its customer, issued over the same two years: two in three with a
  // payment, one in fifty cancelled. Written as issuing and recording payments leave the rows.
  void fill_invoices() {
    auto guard = state->lock_store();
    auto& store = guard.store();
    const auto context = must(store::operation_context(store));
    must(store::write_transaction(store, [&](store::Transaction&) -> Result<int> {
      const auto jobs = TRY(store::store_list_jobs(store, context.organization_id, std::nullopt));
      const Date first_day = make_date(2024, 1, 1).value();
      int i = 0;
      for (const auto& job : jobs) {
        ++i;
        const std::string day = fmt_date(add_days(first_day, i % 730));
        auto document = seed::document(fmt::format("RE-{:05}", i), day, {{"19", "19.00", 10000 + i, 1900}});
        document.snapshot.recipient.name = "Kunde " + std::to_string(i % kCustomers);
        document.snapshot.job_number = job.job_number;
        const auto invoice = seed::insert_issued_document(store.connection, context, job.data.customer_id,
                                                          std::move(document), std::nullopt, job.id);
        if (i % 3 == 1) seed::insert_payment(store.connection, context, invoice, 5000, day);
        if (i % 3 == 2) seed::insert_payment(store.connection, context, invoice, invoice.snapshot.totals.gross, day);
        if (i % 50 == 0) {
          seed::insert_issued_document(store.connection, context, job.data.customer_id,
                                       seed::cancellation_of(invoice, fmt::format("ST-{:05}", i), day), invoice.id);
        }
      }
      return 0;
    }));
  }
};

Workshop& workshop(int jobs) {
  static std::map<int, std::unique_ptr<Workshop>> all;
  auto& slot = all[jobs];
  if (!slot) slot = std::make_unique<Workshop>(jobs);
  return *slot;
}

// json_object('id', t.id, ...) over a record's columns.
template <class R>
std::string json_of(std::string_view alias) {
  std::string out = "json_object(";
  std::string_view rest = store::record_sql<R>().columns;
  bool first = true;
  while (!rest.empty()) {
    const auto comma = rest.find(", ");
    const std::string column(rest.substr(0, comma));
    out += (first ? "'" : ", '") + column + "', " + std::string(alias) + "." + column;
    first = false;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
  }
  return out + ")";
}

// The list item's names, built in SQL as the command builds them.
const std::string kItemNames =
    ", 'customer_name', CASE WHEN c.kind = 'business' THEN coalesce(c.company_name, '')"
    " ELSE trim(coalesce(c.first_name, '') || ' ' || coalesce(c.last_name, '')) END"
    ", 'vehicle_label', v.make || coalesce(' · ' || v.model, '') || coalesce(' · ' || v.registration_number, '')"
    ", 'employee_name', coalesce(e.first_name || ' ', '') || e.last_name)";

std::string job_items_sql(std::string_view where) {
  std::string object = json_of<store::Job>("j");
  object.pop_back();  // the names go inside the same object
  return "SELECT " + object + kItemNames +
         " FROM job j LEFT JOIN customer c ON c.id = j.customer_id AND c.organization_id = j.organization_id"
         " LEFT JOIN vehicle v ON v.id = j.vehicle_id AND v.organization_id = j.organization_id"
         " LEFT JOIN employee e ON e.id = j.assigned_employee_id AND e.organization_id = j.organization_id " +
         std::string(where) + " ORDER BY length(j.job_number) DESC, j.job_number DESC";
}

const std::string kCalendarWhere =
    "WHERE j.rowid IN (SELECT rowid FROM job WHERE organization_id = ?1 AND scheduled_start BETWEEN ?2 AND ?3"
    " UNION SELECT rowid FROM job WHERE organization_id = ?1 AND repair_start BETWEEN ?4 AND ?5"
    " UNION SELECT rowid FROM job WHERE organization_id = ?1 AND repair_end BETWEEN ?4 AND ?5"
    " UNION SELECT rowid FROM job WHERE organization_id = ?1 AND repair_end > ?5 AND repair_start < ?4)"
    " AND j.status <> 'storniert'";

struct Period {
  const char* from;
  const char* to;
};
// A week of the data, and a week after all of it.
constexpr Period kBusyWeek{"2025-03-03", "2025-03-09"};
constexpr Period kEmptyWeek{"2027-03-01", "2027-03-07"};

std::vector<std::string> calendar_parameters(const Workshop& w, Period p) {
  const Date from = parse_date(p.from).value();
  const Date to = parse_date(p.to).value();
  return {w.organization_id, fmt_date(add_days(from, -1)) + "T00:00:00.000Z",
          fmt_date(add_days(to, 1)) + "T23:59:59.999Z", p.from, p.to};
}

void report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void list_jobs(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = w.call("list_jobs", "{}").size();
  report(state, bytes);
}

void list_jobs_floor(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string sql = job_items_sql("WHERE j.organization_id = ?1");
  std::size_t bytes = 0;
  for (auto _ : state) bytes = w.floor_query(sql, {w.organization_id});
  report(state, bytes);
}

void get_customer(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string args = R"({"id": ")" + w.customer_id + R"("})";
  for (auto _ : state) benchmark::DoNotOptimize(w.call("get_customer", args));
}

void get_customer_floor(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string sql =
      "SELECT json_object('customer', (SELECT " + json_of<store::Customer>("c") +
      " FROM customer c WHERE c.id = ?2 AND c.organization_id = ?1), 'vehicles', (SELECT json_group_array(" +
      json_of<store::Vehicle>("v") +
      ") FROM (SELECT * FROM vehicle WHERE organization_id = ?1 AND archived_at IS NULL AND customer_id = ?2"
      " ORDER BY registration_number, make) v), 'jobs', (SELECT json_group_array(" +
      json_of<store::Job>("j") +
      ") FROM (SELECT * FROM job WHERE organization_id = ?1 AND customer_id = ?2"
      " ORDER BY length(job_number) DESC, job_number DESC) j))";
  for (auto _ : state) benchmark::DoNotOptimize(w.floor_query(sql, {w.organization_id, w.customer_id}));
}

void get_vehicle(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string args = R"({"id": ")" + w.vehicle_id + R"("})";
  for (auto _ : state) benchmark::DoNotOptimize(w.call("get_vehicle", args));
}

void get_vehicle_floor(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string vehicle_sql = "SELECT " + json_of<store::Vehicle>("v") +
                                  " FROM vehicle v WHERE v.id = ?2 AND v.organization_id = ?1";
  const std::string jobs_sql = job_items_sql("WHERE j.organization_id = ?1 AND j.vehicle_id = ?2");
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.floor_query(vehicle_sql, {w.organization_id, w.vehicle_id}));
    benchmark::DoNotOptimize(w.floor_query(jobs_sql, {w.organization_id, w.vehicle_id}));
  }
}

void calendar_jobs(benchmark::State& state, Period period) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string args = std::string(R"({"from": ")") + period.from + R"(", "to": ")" + period.to + R"("})";
  for (auto _ : state) benchmark::DoNotOptimize(w.call("calendar_jobs", args));
}

void calendar_jobs_floor(benchmark::State& state, Period period) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string sql = job_items_sql(kCalendarWhere);
  const auto parameters = calendar_parameters(w, period);
  for (auto _ : state) benchmark::DoNotOptimize(w.floor_query(sql, parameters));
}

void list_vehicles(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(w.call("list_vehicles", "{}"));
}

void list_vehicles_floor(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  std::string object = json_of<store::Vehicle>("v");
  object.pop_back();
  const std::string sql =
      "SELECT " + object +
      ", 'customer_name', CASE WHEN c.kind = 'business' THEN coalesce(c.company_name, '')"
      " ELSE trim(coalesce(c.first_name, '') || ' ' || coalesce(c.last_name, '')) END)"
      " FROM vehicle v LEFT JOIN customer c ON c.id = v.customer_id AND c.organization_id = v.organization_id"
      " WHERE v.organization_id = ?1 AND v.archived_at IS NULL ORDER BY v.registration_number, v.make";
  for (auto _ : state) benchmark::DoNotOptimize(w.floor_query(sql, {w.organization_id}));
}

constexpr const char* kInvoiceYear = R"({"from": "2025-01-01", "to": "2025-12-31"})";

void list_documents(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = w.call("list_documents", kInvoiceYear).size();
  report(state, bytes);
}

// The list line as the command makes it: the recipient's name from the column issuing keeps beside
// the snapshot (equal to the snapshot's by trigger), the job number out of the snapshot, the balance
// of the payments and the cancellation (a cancellation counts as paid), the highest reminder level.
void list_documents_floor(benchmark::State& state) {
  auto& w = workshop(static_cast<int>(state.range(0)));
  const std::string sql = fmt::format(
      "SELECT json_object('id', id, 'kind', kind, 'document_number', document_number, 'issue_date', issue_date,"
      " 'due_date', due_date, 'customer_name', recipient_name, 'job_number', job_number,"
      " 'balance', json_object('gross', gross, 'paid', paid, 'outstanding', CASE WHEN cancelled THEN 0 ELSE gross - paid END,"
      " 'state', CASE WHEN cancelled THEN 'cancelled' WHEN paid = 0 THEN 'open' WHEN gross > paid THEN 'partially_paid'"
      " WHEN gross = paid THEN 'paid' ELSE 'overpaid' END),"
      " 'reminder_level', reminder_level)"
      " FROM (SELECT d.id AS id, d.kind AS kind, d.document_number AS document_number, d.issue_date AS issue_date,"
      "   d.due_date AS due_date, d.recipient_name AS recipient_name, d.snapshot ->> '$.job_number' AS job_number,"
      "   d.gross_total AS gross,"
      "   CASE WHEN d.kind = 'cancellation' THEN d.gross_total ELSE {} END AS paid,"
      "   d.kind <> 'cancellation' AND {} AS cancelled,"
      "   (SELECT max(r.level) FROM payment_reminder AS r WHERE r.organization_id = ?1 AND r.invoice_id = d.id)"
      "   AS reminder_level"
      "   FROM issued_document AS d WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3)"
      " ORDER BY issue_date DESC, document_number DESC",
      store::kDocumentPaidSql, store::kDocumentCancelledSql);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = w.floor_query(sql, {w.organization_id, "2025-01-01", "2025-12-31"});
  report(state, bytes);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(list_jobs)->Apply(sizes);
BENCHMARK(list_jobs_floor)->Apply(sizes);
BENCHMARK(get_customer)->Apply(sizes);
BENCHMARK(get_customer_floor)->Apply(sizes);
BENCHMARK(get_vehicle)->Apply(sizes);
BENCHMARK(get_vehicle_floor)->Apply(sizes);
BENCHMARK_CAPTURE(calendar_jobs, busy_week, kBusyWeek)->Apply(sizes);
BENCHMARK_CAPTURE(calendar_jobs_floor, busy_week, kBusyWeek)->Apply(sizes);
BENCHMARK_CAPTURE(calendar_jobs, empty_week, kEmptyWeek)->Apply(sizes);
BENCHMARK_CAPTURE(calendar_jobs_floor, empty_week, kEmptyWeek)->Apply(sizes);
BENCHMARK(list_vehicles)->Apply(sizes);
BENCHMARK(list_vehicles_floor)->Apply(sizes);
BENCHMARK(list_documents)->Apply(sizes);
BENCHMARK(list_documents_floor)->Apply(sizes);

}  // namespace
