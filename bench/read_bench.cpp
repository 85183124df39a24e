// The reads of the lists and detail pages on a workshop of 1,000 customers (one vehicle each) with
// 1,000 and with 10,000 jobs, each command through the real dispatcher beside its floor: SQLite
// alone running the equivalent query on the same file, with the same joins, building the same
// records as JSON text in SQL. The goals: list_jobs within 1.5 times its floor; get_customer,
// get_vehicle and calendar_jobs under 5 ms and flat from 1,000 to 10,000 jobs. Each job has an
// invoice of its own, for the invoice list of a year.
//
// Then the four long lists on a copy of the generated workshop's year (bench/workspace/generate.mjs,
// scale full: 10,000 jobs with real-length names, addresses and damage descriptions), each beside a
// second floor: SQLite stepping through the rows of the command's own statement, reading each
// column as text or integer as a writer reads it, building nothing. The goal: each list within
// 1.5 times that floor. The figures are the fastest call of each, printed after the run; without
// the fixture these benchmarks are skipped with a message.
//
// Run: build/bin/read_bench [--fixture-root DIR] (default build/bench-fixtures, where
// generate.mjs keeps its fixtures; the short data sets are built once per run, in a temporary
// folder).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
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
#include "store/queries/list_statements.hpp"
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

// ---- The generated workshop's year

// The kept full fixture under `root`: the newest complete one (its manifest written last).
std::optional<fs::path> full_fixture(const fs::path& root) {
  std::optional<fs::path> found;
  fs::file_time_type newest{};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("workspace-full-") || name.find(".partial") != std::string::npos) continue;
    const fs::path manifest = entry.path() / "manifest.json";
    if (!fs::exists(manifest) || !fs::exists(entry.path() / "data" / "korvanta.db")) continue;
    const auto written = fs::last_write_time(manifest);
    if (!found || written > newest) {
      found = entry.path() / "data";
      newest = written;
    }
  }
  return found;
}

// A copy of the fixture's database, opened by the real start-up's store open, and a read-only
// connection of its own to the copy for the floor.
struct YearWorkshop {
  fs::path folder;
  std::unique_ptr<desktop::AppState> state;
  bench::NoDesktop app;
  desktop::WorkerPool pool{1};
  std::unique_ptr<desktop::Dispatcher> dispatcher;
  sqlite3* floor = nullptr;
  std::string organization_id;

  explicit YearWorkshop(const fs::path& data)
      : folder(fs::temp_directory_path() / ("korvanta-read-bench-year-" + std::to_string(::getpid()))) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"korvanta.db", "korvanta.db-wal"}) {
      if (fs::exists(data / name)) fs::copy_file(data / name, folder / name);
    }
    state = desktop::open_app_state(folder / "korvanta.db", std::make_unique<desktop::MemorySecretStore>());
    dispatcher = std::make_unique<desktop::Dispatcher>(state.get(), app, pool);
    {
      auto guard = state->lock_store();
      organization_id = uuid_string(must(store::operation_context(guard.store())).organization_id);
    }
    if (sqlite3_open_v2((folder / "korvanta.db").c_str(), &floor, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("floor connection");
    }
  }
  YearWorkshop(const YearWorkshop&) = delete;
  YearWorkshop& operator=(const YearWorkshop&) = delete;
  ~YearWorkshop() {
    sqlite3_close_v2(floor);
    dispatcher.reset();
    state.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  std::string call(std::string_view name, std::string_view args) { return bench::call_text(*dispatcher, name, args); }
};

std::unique_ptr<YearWorkshop> year;

// A statement's parameter: NULL where the command binds none, a text or an integer.
using Parameter = std::variant<std::monostate, std::string, std::int64_t>;

// Every row of the statement, each column read once as the writer would read it: an integer as
// one, anything else as its text; nothing is built of them. Answers the bytes of text read.
std::size_t step_rows(sqlite3* db, const std::string& sql, const std::vector<Parameter>& parameters) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int at = static_cast<int>(i + 1);
    if (const auto* text = std::get_if<std::string>(&parameters[i])) {
      sqlite3_bind_text(stmt, at, text->c_str(), -1, SQLITE_TRANSIENT);
    } else if (const auto* number = std::get_if<std::int64_t>(&parameters[i])) {
      sqlite3_bind_int64(stmt, at, *number);
    } else {
      sqlite3_bind_null(stmt, at);
    }
  }
  std::size_t bytes = 0;
  std::int64_t sum = 0;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: sum += sqlite3_column_int64(stmt, i); break;
        default: {
          const unsigned char* text = sqlite3_column_text(stmt, i);
          benchmark::DoNotOptimize(text);
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
        }
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(stmt);
  return bytes;
}

// The fastest call of each benchmark, in milliseconds, and the size of what it read or answered.
struct Fastest {
  double ms = 0;
  std::size_t bytes = 0;
};
std::map<std::string, Fastest> fastest;

template <class Run>
void timed(benchmark::State& state, const std::string& name, Run&& run) {
  Fastest best{1e300, 0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t bytes = run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < best.ms) best = {ms, bytes};
  }
  auto& kept = fastest[name];
  if (kept.ms == 0 || best.ms < kept.ms) kept = best;
  report(state, best.bytes);
}

struct YearList {
  const char* command;
  const char* args;
  std::string sql;
  std::vector<Parameter> parameters;
};

// The lists as the page asks for them, with their statements and what the command binds.
std::vector<YearList> year_lists() {
  const std::string& org = year->organization_id;
  return {
      {"list_jobs", "{}", store::list_statement(store::ListQuery::job_items), {org}},
      {"list_documents", R"({"from": "2026-01-01", "to": "2026-12-31"})", store::document_lines_statement(store::DocumentOrder::newest_first),
       {org, "2026-01-01", "2026-12-31"}},
      {"list_vehicles", "{}", store::list_statement(store::ListQuery::vehicles_with_names), {org, std::monostate{}, std::monostate{}}},
      {"list_customers", R"({"includeArchived": false})", store::list_statement(store::ListQuery::customers),
       {org, std::int64_t{0}, std::monostate{}}},
  };
}

void register_year_benchmarks() {
  for (const YearList& list : year_lists()) {
    const std::string name = std::string(list.command) + "/year";
    benchmark::RegisterBenchmark(name.c_str(), [list, name](benchmark::State& state) {
      timed(state, name, [&] { return year->call(list.command, list.args).size(); });
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    const std::string floor = std::string(list.command) + "/year/stepping_floor";
    benchmark::RegisterBenchmark(floor.c_str(), [list, floor](benchmark::State& state) {
      timed(state, floor, [&] { return step_rows(year->floor, list.sql, list.parameters); });
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  }
}

void print_year_summary() {
  if (fastest.empty()) return;
  std::printf("\nOn the generated workshop's year, the fastest call beside SQLite stepping the same rows:\n");
  for (const YearList& list : year_lists()) {
    const std::string name = std::string(list.command) + "/year";
    const auto command = fastest.find(name);
    const auto floor = fastest.find(name + "/stepping_floor");
    if (command == fastest.end() || floor == fastest.end()) continue;
    std::printf("  %-15s %8.1f ms (%5.1f MB) beside %7.1f ms stepping: %.2f times\n", list.command, command->second.ms,
                static_cast<double>(command->second.bytes) / 1e6, floor->second.ms, command->second.ms / floor->second.ms);
  }
}

fs::path default_fixture_root(const char* program) {
  if (const char* root = std::getenv("KORVANTA_FIXTURE_ROOT")) return root;
  std::error_code error;
  const fs::path binary = fs::canonical("/proc/self/exe", error);
  if (!error) return binary.parent_path().parent_path() / "bench-fixtures";
  return fs::path(program).parent_path().parent_path() / "bench-fixtures";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root = default_fixture_root(argv[0]);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--fixture-root" && i + 1 < argc) {
      root = argv[++i];
    } else if (std::string_view(argv[i]).starts_with("--fixture-root=")) {
      root = std::string_view(argv[i]).substr(std::string_view("--fixture-root=").size());
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  if (const auto data = full_fixture(root)) {
    year = std::make_unique<YearWorkshop>(*data);
    register_year_benchmarks();
  } else {
    std::fprintf(stderr,
                 "read_bench: no full workspace under %s (node bench/workspace/generate.mjs --scale full);"
                 " the lists on the workshop's year are skipped\n",
                 root.c_str());
  }
  benchmark::RunSpecifiedBenchmarks();
  print_year_summary();
  benchmark::Shutdown();
  year.reset();
  return 0;
}
