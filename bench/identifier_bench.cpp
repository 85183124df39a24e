// new_id under one thread and under contention for its process-wide lock.
#include <benchmark/benchmark.h>

#include "base/identifier.hpp"

namespace {

void BM_NewId(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(korvanta::new_id());
}
BENCHMARK(BM_NewId)->ThreadRange(1, 8);

void BM_UuidString(benchmark::State& state) {
  auto id = korvanta::new_id();
  for (auto _ : state) benchmark::DoNotOptimize(korvanta::uuid_string(id));
}
BENCHMARK(BM_UuidString);

}  // namespace
