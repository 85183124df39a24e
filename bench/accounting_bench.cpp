// The accounting export over one month of 5,000 invoices with two tax groups each (10,000 booking
// rows), on a database file: BM_preview_export is the whole preview, BM_execute_export the whole
// export action (build, rules, rows, change record) in a transaction that is rolled back, so every
// run starts from the same history. BM_period_rows_floor is SQLite alone stepping through the
// same period query and touching every snapshot text: what any build must at least pay. The
// target is below 200 ms per export.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <fmt/format.h>

#include "core/accounting/export_build.hpp"
#include "core/accounting/export_service.hpp"
#include "core/tests/accounting_support.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace {

using namespace korvanta;
namespace accounting = core::accounting;

constexpr int kInvoices = 5000;

const store::ExportRequest kMarch{{2026, 3, 1}, {2026, 3, 31}, false, true};

struct Month {
  std::filesystem::path folder;
  store::Store store;
  store::OperationContext context;
};

Month& month() {
  static Month* m = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvanta-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    auto opened = store::open_store(std::filesystem::path(pattern) / "korvanta.db");
    if (!opened) std::abort();
    auto* made = new Month{pattern, std::move(*opened), {}};
    // The month is some 24 MB; it goes with the run instead of piling up under /tmp.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(month().folder, ignored);
    });
    if (!store::create_workspace(made->store, {"Dellen-Werkstatt", "PC", "Ina Ober"})) std::abort();
    made->context = *store::operation_context(made->store);
    auto seeded = store::write_transaction(made->store, [&](store::Transaction& tx) -> Result<void> {
      const Identifier customer = accounting::testing::insert_customer(made->store.connection, made->context);
      for (int i = 1; i <= kInvoices; ++i) {
        auto d = accounting::testing::document(fmt::format("RE-2026-{:05}", i), fmt::format("2026-03-{:02}", 1 + i % 28),
                                               {{"19", "19.00", 10000 + i, 1900}, {"7", "7.00", 2000 + i, 140}});
        accounting::testing::insert_issued_document(made->store.connection, made->context, customer, std::move(d));
      }
      TRY(accounting::account_mapping_update(tx, made->context, new_id(), std::nullopt,
                                             {{{"19", "8400"}, {"7", "8300"}}, "1400", {}}));
      return {};
    });
    if (!seeded) std::abort();
    return made;
  }();
  return *m;
}

void BM_preview_export(benchmark::State& state) {
  Month& m = month();
  for (auto _ : state) {
    auto preview = store::read_transaction(m.store, [&](store::Transaction& tx) {
      return accounting::build_export_preview(tx, m.context, kMarch);
    });
    if (!preview || preview->built.row_count != 2 * kInvoices) state.SkipWithError("preview failed");
    benchmark::DoNotOptimize(preview);
  }
}

void BM_execute_export(benchmark::State& state) {
  Month& m = month();
  for (auto _ : state) {
    // The read runner always rolls back, so the stored export does not pile up between runs.
    auto manifest = store::read_transaction(m.store, [&](store::Transaction& tx) {
      return accounting::accounting_export_csv(tx, m.context, new_id(), kMarch);
    });
    if (!manifest || manifest->manifest.row_count != 2 * kInvoices) state.SkipWithError("export failed");
    benchmark::DoNotOptimize(manifest);
  }
}

void BM_period_rows_floor(benchmark::State& state) {
  Month& m = month();
  for (auto _ : state) {
    auto stmt = m.store.connection.prepare(
        "SELECT id, kind, document_number, snapshot FROM issued_document WHERE organization_id = ?1 "
        "AND issue_date BETWEEN ?2 AND ?3 ORDER BY issue_date, document_number");
    if (!stmt || !stmt->bind(1, uuid_string(m.context.organization_id)) || !stmt->bind(2, "2026-03-01") ||
        !stmt->bind(3, "2026-03-31")) {
      state.SkipWithError("the floor's statement could not be prepared");
      break;
    }
    std::size_t bytes = 0;
    while (stmt->step().value_or(false)) bytes += stmt->column_text(3).size();
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_period_rows_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_preview_export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_execute_export)->Unit(benchmark::kMillisecond);

}  // namespace
