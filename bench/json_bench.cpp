// Refusing JSON nested too deep at the end of a long text, beside the floor: the same text refused
// once at the same place without the nesting. A refusal's place is counted once, however many
// levels it passes on its way out, so the two stay level.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json.hpp"

namespace {

std::string long_text_then(std::string_view tail) {
  std::string text = "[\"";
  for (int line = 0; line < 100'000; ++line) text += std::string(99, 'x') + "\\n";
  text += "\",\n";
  text += tail;
  return text;
}

void refuse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto value = korvanta::parse_json(text);
    if (value) state.SkipWithError("the text was read");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_DeepAtTheEndOfALongText(benchmark::State& state) { refuse(state, long_text_then(std::string(129, '['))); }
BENCHMARK(BM_DeepAtTheEndOfALongText)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Floor_RefusedOnceAtTheEndOfALongText(benchmark::State& state) { refuse(state, long_text_then("x")); }
BENCHMARK(BM_Floor_RefusedOnceAtTheEndOfALongText)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
