// 3,000 CJK characters, none of them in a built-in font, looked up in a fresh fallback set:
// the page of news in Chinese or Japanese that used to freeze the window.
//
//   BM_FallbackInProcess   fontconfig in this process, configuration loaded once
//   BM_FallbackProgram     one fc-match process per character (the peer, and the old way)
//
// Each iteration is a whole page on a new set, so the per-character cache starts empty.
// Whether the machine has a CJK font changes what is found, not how often the system is asked.
#include <benchmark/benchmark.h>

#include "font/fallback.h"

using gfx::font::FallbackOptions;
using gfx::font::FallbackSet;

namespace {

constexpr char32_t kFirst = 0x4E00;
constexpr int kChars = 3000;

void run_page(benchmark::State& state, bool in_process) {
  FallbackOptions options;
  options.in_process = in_process;
  std::size_t found = 0;
  for (auto _ : state) {
    FallbackSet set({}, options);
    for (int i = 0; i < kChars; ++i) found += set.find(kFirst + static_cast<char32_t>(i)) != nullptr;
  }
  state.SetItemsProcessed(state.iterations() * kChars);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_FallbackInProcess(benchmark::State& state) { run_page(state, true); }
BENCHMARK(BM_FallbackInProcess)->Unit(benchmark::kMillisecond);

void BM_FallbackProgram(benchmark::State& state) { run_page(state, false); }
BENCHMARK(BM_FallbackProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
