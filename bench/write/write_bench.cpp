// The writes of a workshop's day on its generated workspace, each beside the same write on the small
// workspace of the same generator: create_job, change_job_status, issue_invoice of a finished job
// and record_payment, through the real dispatcher on a copy of each data folder. The target: each
// write on the 10,000-job workspace within 1.5 times the same on the 50-row one. Started by
// bench/write/write_bench.mjs, which finds (or builds) the two fixtures:
//
//   write_bench --big DIR --small DIR [--now INSTANT] [--repeat N] [--trace]
//
// Every round writes one job through its life: created, finished, invoiced from a new draft and
// paid in full; each write is timed on its own, and the figure is the fastest of N rounds. With
// --trace, every statement of the last round on the big workspace is printed with its time, the
// slowest first, and SQLite's plan for it, to find what a write reads that grows with the data.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "bench/dispatch_support.hpp"
#include "desktop/app_state.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/worker_pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvanta;

struct Options {
  fs::path big;
  fs::path small;
  std::string now = "2026-12-15T14:00:00Z";
  int repeat = 15;
  bool trace = false;
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--trace") {
      options.trace = true;
      continue;
    }
    if (i + 1 >= argc) throw std::runtime_error(name + " needs a value");
    const std::string value = argv[++i];
    if (name == "--big") {
      options.big = value;
    } else if (name == "--small") {
      options.small = value;
    } else if (name == "--now") {
      options.now = value;
    } else if (name == "--repeat") {
      options.repeat = std::max(1, std::stoi(value));
    } else {
      throw std::runtime_error("unknown option " + name);
    }
  }
  if (options.big.empty() || options.small.empty()) {
    throw std::runtime_error("usage: write_bench --big DIR --small DIR [--now INSTANT] [--repeat N] [--trace]");
  }
  return options;
}

// The statements one write ran, each with the time from its first step until it was done. SQLite's
// own profile counts whole milliseconds, too coarse for a write's statements.
struct StatementTime {
  std::string sql;
  double ms = 0;
};

struct Tracer {
  std::vector<StatementTime>* into = nullptr;
  std::map<void*, std::chrono::steady_clock::time_point> started;
};

int on_trace(unsigned kind, void* context, void* statement, void*) {
  auto* tracer = static_cast<Tracer*>(context);
  const auto now = std::chrono::steady_clock::now();
  if (kind == SQLITE_TRACE_STMT) {
    tracer->started.try_emplace(statement, now);
    return 0;
  }
  const auto found = tracer->started.find(statement);
  if (found == tracer->started.end()) return 0;
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  tracer->into->push_back({sql ? sql : "", std::chrono::duration<double, std::milli>(now - found->second).count()});
  tracer->started.erase(found);
  return 0;
}

// One workspace copied from its fixture, opened by the real start-up's store open.
class Workspace {
 public:
  Workspace(const std::string& label, const fs::path& fixture)
      : label_(label), folder_(fs::temp_directory_path() / fmt::format("korvanta-write-bench-{}-{}", label, ::getpid())) {
    if (!fs::exists(fixture / "korvanta.db")) throw std::runtime_error(fixture.string() + " holds no korvanta.db");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const char* name : {"korvanta.db", "korvanta.db-wal"}) {
      if (fs::exists(fixture / name)) fs::copy_file(fixture / name, folder_ / name);
    }
    state_ = desktop::open_app_state(folder_ / "korvanta.db", std::make_unique<desktop::MemorySecretStore>());
    dispatcher_ = std::make_unique<desktop::Dispatcher>(state_.get(), app_, pool_);
    pick_customer();
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() {
    dispatcher_.reset();
    state_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  const std::string& label() const { return label_; }

  // SQLite's plan for a statement, one indented line per step; empty for those without one.
  std::string plan(const std::string& sql) {
    auto guard = state_->lock_store();
    sqlite3* db = guard.store().connection.handle();
    sqlite3_stmt* stmt = nullptr;
    std::string lines;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lines;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      lines += fmt::format("               {}\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    }
    sqlite3_finalize(stmt);
    return lines;
  }

  // One job through its life; answers the time of each write in milliseconds.
  std::map<std::string, double> round(const std::string& today, std::vector<StatementTime>* trace) {
    std::map<std::string, double> times;
    auto timed = [&](const std::string& figure, const char* command, const Json& args) {
      if (trace) trace->push_back({fmt::format("-- {}", figure), 0});
      tracing(trace);
      const auto started = std::chrono::steady_clock::now();
      std::string text = bench::call_text(*dispatcher_, command, to_compact_text(args));
      times[figure] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      tracing(nullptr);
      return parse_json(text).value();
    };
    Json data = {{"customer_id", customer_id_},
                 {"vehicle_id", vehicle_id_},
                 {"damage_type", "Hagelschaden"},
                 {"damage_description", "Hagelschaden auf Dach und Motorhaube, etwa 60 Dellen, Lack unbeschädigt"}};
    const Json job = timed("create_job", "create_job", {{"opId", uuid_string(new_id())}, {"data", data}});
    const Json finished = timed("change_job_status", "change_job_status",
                                {{"opId", uuid_string(new_id())},
                                 {"id", job["id"]},
                                 {"version", job["version"]},
                                 {"to", "abgeschlossen"}});
    (void)finished;
    Json line = {{"description", "Hagelschadenreparatur Dach nach Dellenmatrix"},
                 {"quantity", "1"},
                 {"unit", "Pauschal"},
                 {"unit_price", 128000},
                 {"discount_percent", "0"},
                 {"tax_code", "S19"}};
    Json draft_data = {{"customer_id", customer_id_},
                       {"job_id", job["id"]},
                       {"service_date", today},
                       {"lines", Json::array({line})}};
    const Json draft = parse_json(bench::call_text(*dispatcher_, "create_draft",
                                                   to_compact_text(Json{{"opId", uuid_string(new_id())},
                                                                        {"data", draft_data}})))
                           .value();
    const Json invoice = timed("issue_invoice", "issue_invoice",
                               {{"opId", uuid_string(new_id())},
                                {"draftId", draft["id"]},
                                {"version", draft["version"]},
                                {"issueDate", today}});
    Json input = {{"document_id", invoice["id"]},
                  {"amount", invoice["snapshot"]["totals"]["gross"]},
                  {"method", "bank_transfer"},
                  {"received_on", today},
                  {"reference", invoice["document_number"]},
                  {"note", nullptr}};
    timed("record_payment", "record_payment", {{"opId", uuid_string(new_id())}, {"input", input}});
    return times;
  }

 private:
  // The customer with the most invoices, and one of its vehicles: the writes that read a
  // customer's documents read the most there.
  void pick_customer() {
    auto guard = state_->lock_store();
    sqlite3* db = guard.store().connection.handle();
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "SELECT d.customer_id, (SELECT v.id FROM vehicle v WHERE v.customer_id = d.customer_id LIMIT 1) "
        "FROM issued_document d GROUP BY d.customer_id HAVING count(*) > 0 "
        "ORDER BY count(*) DESC, d.customer_id LIMIT 1";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    if (sqlite3_step(stmt) != SQLITE_ROW || sqlite3_column_type(stmt, 1) == SQLITE_NULL) {
      sqlite3_finalize(stmt);
      throw std::runtime_error(label_ + ": no invoiced customer with a vehicle");
    }
    customer_id_ = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    vehicle_id_ = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    sqlite3_finalize(stmt);
  }

  void tracing(std::vector<StatementTime>* into) {
    auto guard = state_->lock_store();
    tracer_.into = into;
    tracer_.started.clear();
    sqlite3_trace_v2(guard.store().connection.handle(), into ? SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE : 0,
                     into ? on_trace : nullptr, &tracer_);
  }

  std::string label_;
  fs::path folder_;
  std::unique_ptr<desktop::AppState> state_;
  bench::NoDesktop app_;
  desktop::WorkerPool pool_{1};
  std::unique_ptr<desktop::Dispatcher> dispatcher_;
  std::string customer_id_;
  std::string vehicle_id_;
  Tracer tracer_;
};

constexpr const char* kFigures[] = {"create_job", "change_job_status", "issue_invoice", "record_payment"};

std::map<std::string, double> fastest(Workspace& workspace, const std::string& today, int repeat,
                                      std::vector<StatementTime>* trace) {
  std::map<std::string, double> best;
  for (int i = 0; i < repeat; ++i) {
    std::vector<StatementTime> statements;
    const bool last = i == repeat - 1;
    for (const auto& [figure, ms] : workspace.round(today, trace && last ? &statements : nullptr)) {
      auto [at, fresh] = best.try_emplace(figure, ms);
      if (!fresh) at->second = std::min(at->second, ms);
    }
    if (trace && last) *trace = std::move(statements);
  }
  return best;
}

using PlanOf = std::function<std::string(const std::string&)>;

void print_trace(const std::vector<StatementTime>& statements, const PlanOf& plan_of) {
  std::string figure;
  std::vector<StatementTime> of_figure;
  auto flush = [&] {
    if (figure.empty()) return;
    std::sort(of_figure.begin(), of_figure.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    double total = 0;
    for (const auto& s : of_figure) total += s.ms;
    fmt::print("\n{} ({} statements, {:.2f} ms in SQLite)\n", figure, of_figure.size(), total);
    for (const auto& s : of_figure) {
      std::string sql = s.sql;
      std::replace(sql.begin(), sql.end(), '\n', ' ');
      fmt::print("  {:8.3f} ms  {}\n", s.ms, sql.substr(0, 220));
      fmt::print("{}", plan_of(s.sql));
    }
    of_figure.clear();
  };
  for (const auto& s : statements) {
    if (s.sql.starts_with("-- ")) {
      flush();
      figure = s.sql.substr(3);
    } else {
      of_figure.push_back(s);
    }
  }
  flush();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse_options(argc, argv);
    const Timestamp now = parse_timestamp(options.now).value();
    set_clock(now);
    const std::string today = fmt_date(timestamp_date(now));
    // The small one first and alone, then the big one: each is measured with its own file in the
    // page cache, as a program holds only one workspace open.
    std::map<std::string, double> small;
    {
      Workspace workspace("small", options.small);
      small = fastest(workspace, today, options.repeat, nullptr);
    }
    std::vector<StatementTime> trace;
    std::map<std::string, double> big;
    std::map<std::string, std::string> plans;
    {
      Workspace workspace("big", options.big);
      big = fastest(workspace, today, options.repeat, options.trace ? &trace : nullptr);
      for (const auto& statement : trace) plans.try_emplace(statement.sql, workspace.plan(statement.sql));
    }
    fmt::print("Writes, fastest of {} (ms); target: the big workspace within 1.5x of the small one\n", options.repeat);
    fmt::print("{:<20} {:>10} {:>10} {:>8}\n", "", "big", "small", "ratio");
    for (const char* figure : kFigures) {
      const double ratio = big[figure] / small[figure];
      fmt::print("{:<20} {:>10.2f} {:>10.2f} {:>7.2f}x  {}\n", figure, big[figure], small[figure], ratio,
                 ratio <= 1.5 ? "held" : "MISSED");
    }
    if (options.trace) print_trace(trace, [&](const std::string& sql) { return plans[sql]; });
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_bench: %s\n", error.what());
    return 1;
  }
}
