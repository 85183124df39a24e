// The dashboard and a year's statistics on a workshop of 10,000 invoices of 2026 (40 customers),
// two in three with payments, one in fifty cancelled, each command through the real dispatcher
// beside its floor: SQLite alone on the same file running the equivalent query as JSON text. For
// the statistics that is every document with its payment sum, its cancellation and the recipient's
// name; for the dashboard every uncancelled invoice with its payment sum, from which it keeps the
// open ones. The targets: dashboard below 50 ms, statistics below 200 ms.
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

#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/invoice/document_rows.hpp"
#include "core/tests/accounting_support.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "bench/dispatch_support.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/worker_pool.hpp"
#include "store/transaction.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvanta;
namespace seed = core::accounting::testing;

constexpr int kInvoices = 10000;
constexpr int kCustomers = 40;

struct Workshop : bench::Workshop {
  std::string organization_id;

  Workshop() : bench::Workshop("korvanta-statistics-bench") {
    fill();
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
};

Workshop& workshop() {
  static Workshop w;
  return w;
}

// A document's payment sum and whether a cancellation names it: the subqueries the commands run.
using core::invoice::kDocumentCancelledSql;
using core::invoice::kDocumentPaidSql;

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

// Every uncancelled invoice with its payment sum, as the dashboard reads them to find the open ones.
void dashboard_floor(benchmark::State& state) {
  auto& w = workshop();
  const std::string sql = fmt::format(
      "SELECT json_object('id', d.id, 'number', d.document_number, 'name', d.recipient_name,"
      " 'issue_date', d.issue_date, 'due_date', d.due_date, 'gross', d.gross_total, 'paid', {})"
      " FROM issued_document AS d WHERE d.organization_id = ?1 AND d.kind = 'invoice' AND NOT {}"
      " ORDER BY d.issue_date, d.document_number",
      kDocumentPaidSql, kDocumentCancelledSql);
  for (auto _ : state) benchmark::DoNotOptimize(w.floor_query(sql, {w.organization_id}));
}

void statistics(benchmark::State& state) {
  auto& w = workshop();
  for (auto _ : state) benchmark::DoNotOptimize(w.call("statistics", R"({"from": "2026-01-01", "to": "2026-12-31"})"));
}

void statistics_floor(benchmark::State& state) {
  auto& w = workshop();
  const std::string sql = documents_sql("AND d.issue_date BETWEEN ?2 AND ?3");
  for (auto _ : state) benchmark::DoNotOptimize(w.floor_query(sql, {w.organization_id, "2026-01-01", "2026-12-31"}));
}

BENCHMARK(dashboard_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(dashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(statistics_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(statistics)->Unit(benchmark::kMillisecond);

}  // namespace
