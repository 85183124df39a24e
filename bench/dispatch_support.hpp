// What the benchmarks that drive the real dispatcher share: the workshop they fill, a call as the
// page makes it, and the floor beside it, SQLite alone stepping the equivalent query.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/worker_pool.hpp"

namespace korvanta::bench {

// The answer's text; a benchmark of a failing command would measure nothing, so it stops the run.
inline std::string call_text(desktop::Dispatcher& dispatcher, std::string_view name, std::string_view args) {
  std::string text;
  dispatcher.dispatch(name, parse_json(args).value(), [&](desktop::Answer answer) {
    if (auto* json = std::get_if<desktop::JsonAnswer>(&answer)) text = std::move(json->text);
  });
  if (text.empty()) throw std::runtime_error(std::string(name) + " failed");
  return text;
}

// Steps every row of the floor query, keeping the text of its one column as the command would.
inline std::size_t floor_query(sqlite3* db, const std::string& sql, const std::vector<std::string>& parameters) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), parameters[i].c_str(), -1, SQLITE_TRANSIENT);
  }
  std::size_t bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  sqlite3_finalize(stmt);
  return bytes;
}

// A benchmark has no window: nothing opens, no dialog is answered.
class NoDesktop final : public desktop::AppHandle {
 public:
  Expected<void, std::string> open_path(const std::filesystem::path&) override { return {}; }
  desktop::DialogChoice show_file_dialog(const desktop::FileDialog&) override {
    return std::nullopt;
  }
  void emit(std::string_view, std::string_view) override {}
};

// One workshop's database in a folder of its own, with its state and dispatcher, and after filling
// a read-only connection of its own for the floor.
struct Workshop {
  std::filesystem::path folder;
  std::unique_ptr<desktop::AppState> state;
  NoDesktop app;
  desktop::WorkerPool pool{1};
  std::unique_ptr<desktop::Dispatcher> dispatcher;
  sqlite3* floor = nullptr;

  explicit Workshop(const std::string& name)
      : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state = desktop::open_app_state(folder / "korvanta.db", std::make_unique<desktop::MemorySecretStore>());
    dispatcher = std::make_unique<desktop::Dispatcher>(state.get(), app, pool);
    call("initialize_workspace", R"({"input": ["Dellen-Werkstatt", "PC", "Ina Ober"]})");
  }
  Workshop(const Workshop&) = delete;
  Workshop& operator=(const Workshop&) = delete;
  ~Workshop() {
    sqlite3_close_v2(floor);
    dispatcher.reset();
    state.reset();
    std::filesystem::remove_all(folder);
  }

  // Once the rows are in: the floor reads the same file, committed.
  void open_floor() {
    if (sqlite3_open_v2((folder / "korvanta.db").c_str(), &floor, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("floor connection");
    }
  }

  std::string call(std::string_view name, std::string_view args) { return call_text(*dispatcher, name, args); }
  std::size_t floor_query(const std::string& sql, const std::vector<std::string>& parameters) {
    return bench::floor_query(floor, sql, parameters);
  }
};

}  // namespace korvanta::bench
