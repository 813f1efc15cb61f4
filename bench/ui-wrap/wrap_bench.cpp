// Long texts broken into lines, and wrapped text elements laid out and drawn.
//
//   Break/<breaker>/<text>/<bytes>/<font>   one text broken into lines 80 cells wide, the text
//                 caches emptied before each break (the first layout of a text)
//     breaker 0: the former breaker (the rest of a word measured again, through the caches, for
//                every line it cuts); 1: wrap_to_width. The ratio to read is 0 against 1 of the
//                same text, size and font; the former one runs only where it ends in seconds.
//     text 0: one run without a space; 1: words of a few letters.
//   Frame/<pass>/<text>/<bytes>   a wrapped text element in a scroll 80 x 40 cells at the
//                 proportional interface font: the tree built, laid out and lowered.
//     pass 0: first frame (text caches emptied); 1: rebuild (caches warm, as every frame after).
//     text 0: run; 1: words; 2: pretty JSON lines; 3: two-byte lines (the most lines per byte);
//          4: ideographs.
//     bytes: what the element is given; past kMaxWrappedTextBytes it keeps that much and the mark.
//   font 0: the cell font; 1: the proportional interface font.
//
// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true: each result
// then reports min and median over runs taken in shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/floats.h"
#include "gfx/font.h"
#include "layout/line_break.h"
#include "layout/text_cache.h"
#include "layout/text_walk.h"
#include "support/lower_harness.h"
#include "linebreak/reference_wrap.h"
#include "ui/element/element.h"
#include "ui/layout/geometry.h"
#include "ui/layout/text.h"

namespace {

using namespace ui::layout;
using Lines = std::vector<std::string>;

// ---- the former breaker ---------------------------------------------------------------------------

// The reference the tests compare the breakers with.
Lines former_wrap(std::string_view text, float width, FontId font) { return reference::ref_wrap(text, width, font); }

// ---- texts ------------------------------------------------------------------------------------------

std::string text_of(int kind, std::size_t bytes) {
  static constexpr const char* kWords[] = {"quarterly", "margin", "error", "momentum", "exchange", "a", "server"};
  std::string out;
  out.reserve(bytes + 64);
  std::uint32_t x = 12345;
  while (out.size() < bytes) {
    x = x * 1664525u + 1013904223u;
    switch (kind) {
      case 0: out += 'q'; break;
      case 1: out += std::string(kWords[(x >> 8) % 7]) + ' '; break;
      case 2: out += "    \"" + std::string(kWords[(x >> 8) % 7]) + "\": " + std::to_string(x % 100000) + ",\n"; break;
      case 3: out += "x\n"; break;
      default: out += "\u540d\u524d\u5024"; break;
    }
  }
  out.resize(bytes);
  return out;
}

gfx::FontId font_of(std::int64_t f) { return f == 0 ? gfx::FontId{0} : gfx::font::primary_font().value_or(0); }

double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_Break(benchmark::State& state) {
  const bool former = state.range(0) == 0;
  const std::string text = text_of(static_cast<int>(state.range(1)), static_cast<std::size_t>(state.range(2)));
  const gfx::FontId font = font_of(state.range(3));
  std::size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_text_caches_for_test();
    state.ResumeTiming();
    if (former) {
      lines = former_wrap(text, 80.0f, font).size();
    } else {
      lines = wrap_to_width(text, 80.0f, font)->size();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_Frame(benchmark::State& state) {
  const bool first = state.range(0) == 0;
  const std::string text = text_of(static_cast<int>(state.range(1)), static_cast<std::size_t>(state.range(2)));
  const gfx::FontId font = font_of(1);
  ui::test::LowerHarness h;
  auto build = [&](ui::element::Arena& a) {
    using namespace ui::element;
    return column<ui::test::TestMsg>(a).child(
        scroll<ui::test::TestMsg>(a, text_wrapped<ui::test::TestMsg>(a, text).font(font)).height(SizeSpec::fixed(40)));
  };
  h.frame(build, 80, 40);
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      reset_text_caches_for_test();
      state.ResumeTiming();
    }
    h.frame(build, 80, 40);
    benchmark::DoNotOptimize(h.scene.commands.size());
  }
}

void break_args(benchmark::internal::Benchmark* b) {
  for (std::int64_t font : {0, 1}) {
    for (std::int64_t kind : {0, 1}) {
      for (std::int64_t bytes : {100'000, 1'000'000, 9'000'000}) {
        b->Args({1, kind, bytes, font});
        // The former breaker: a run of 100 KB takes it seconds already; words are linear for it.
        if (bytes == 100'000 || (kind == 1 && bytes == 1'000'000)) b->Args({0, kind, bytes, font});
      }
    }
  }
}

void frame_args(benchmark::internal::Benchmark* b) {
  for (std::int64_t pass : {0, 1}) {
    for (std::int64_t kind : {0, 1, 2, 3, 4}) {
      for (std::int64_t bytes : {16 * 1024, 32 * 1024, 64 * 1024, 1'000'000, 9'000'000}) b->Args({pass, kind, bytes});
    }
  }
}

BENCHMARK(BM_Break)->Apply(break_args)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", min_of);
BENCHMARK(BM_Frame)->Apply(frame_args)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", min_of);

}  // namespace

BENCHMARK_MAIN();
