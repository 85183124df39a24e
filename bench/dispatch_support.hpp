// What the benchmarks that drive the real dispatcher share: a call as the page makes it, and the
// floor beside it, SQLite alone stepping the equivalent query.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "desktop/dispatcher.hpp"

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

}  // namespace korvanta::bench
