// CPU drawing beside cairo, in the same run, on one core unless a name says otherwise.
//
//   Frame/ui/...            the UI-like 1920x1080 frame (see scenes.h)
//   Frame/ui_plain/...      the same frame without shadows, on both sides
//   Frame/shadows/...       the frame's 100 shadows alone
//   Text/<font>/<n>/...     n glyphs in the code font or the primary UI font
//   Damage/80x16/...        an 80 x 16 pixel region of the UI frame redrawn (ours: cleared and
//                           drawn through draw_scene_region; cairo: the frame under a clip)
//   Bands/<n>               the UI frame with n workers on the persistent pool
//   BandsFreshThreads/<n>   the same with a new pool per frame (cold per-thread caches)
//
// Every X/ours has an X/cairo; the table printed at the end gives min and median of the
// repetitions and the ratio cairo / ours (above 1: we are faster).
//
//   gfx_draw_bench --digest      prints a digest of each of our frames (drawn on one worker and
//                                on eight) instead of timing: frames before and after a change
//                                of the drawing code must print the same digests
//   gfx_draw_bench --dump DIR    also writes each frame as DIR/<scene>.raw (0x00RRGGBB words)
//   gfx_draw_bench --least N [RE]  the least CPU time of one frame over N frames, ours and cairo
//                                side by side, for the frame and text scenes matching RE (steadier
//                                than the timed runs on a busy machine)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/pixel_digest.h"
#include "image/blend.h"
#include "image/pixel.h"
#include "ratio_reporter.h"
#include "scenes.h"

namespace {

using namespace gfx;
using bench::kH;
using bench::kW;

constexpr int kRepetitions = 5;
constexpr double kMinTime = 0.2;
const Rect kAll{0, 0, float(kW) / 8, float(kH) / 16};
// The damaged region: 10 cells by 1 row over the first text line of a panel.
const Rect kDamage{40, 10, 10, 1};

void draw_ours(const Scene& s, std::vector<uint32_t>& px, uint32_t workers, image::BandPool* pool = nullptr) {
  image::px::fill_pixels(px.data(), px.size(), image::pack_color(s.background));
  auto st = image::draw_bands(s, px, kW, kH, 4, kAll, {.parallelism = workers, .pool = pool});
  if (!st) std::fprintf(stderr, "draw: %s\n", st.error().c_str());
}

void ours(benchmark::State& state, std::function<Scene()> make) {
  const Scene s = make();
  std::vector<uint32_t> px(size_t(kW) * kH);
  for (auto _ : state) {
    draw_ours(s, px, 1);
    benchmark::DoNotOptimize(px.data());
  }
}

void peer(benchmark::State& state, std::function<void(bench::CairoPeer&)> paint) {
  bench::CairoPeer cairo;
  for (auto _ : state) {
    paint(cairo);
    cairo.flush();
    benchmark::DoNotOptimize(cairo.data());
  }
}

void damage_ours(benchmark::State& state) {
  const Scene s = bench::ui_scene(true);
  std::vector<uint32_t> px(size_t(kW) * kH);
  draw_ours(s, px, 1);
  const uint32_t bg = image::pack_color(s.background);
  const int32_t x0 = int32_t(kDamage.x * 8), y0 = int32_t(kDamage.y * 16);
  const int32_t w = int32_t(kDamage.w * 8), h = int32_t(kDamage.h * 16);
  for (auto _ : state) {
    for (int32_t y = y0; y < y0 + h; ++y) std::fill_n(px.begin() + ptrdiff_t(y) * kW + x0, w, bg);
    auto st = image::draw_scene_region(s, px, kW, kH, 4, kDamage, {.parallelism = 1});
    if (!st) state.SkipWithError(st.error().c_str());
    benchmark::DoNotOptimize(px.data());
  }
}

void damage_cairo(benchmark::State& state) {
  bench::CairoPeer cairo;
  cairo.ui(true);
  for (auto _ : state) {
    cairo.clip(kDamage.x * 8, kDamage.y * 16, kDamage.w * 8, kDamage.h * 16);
    cairo.ui(true);
    cairo.unclip();
    cairo.flush();
    benchmark::DoNotOptimize(cairo.data());
  }
}

void bands(benchmark::State& state, uint32_t workers, bool fresh) {
  const Scene s = bench::ui_scene(true);
  std::vector<uint32_t> px(size_t(kW) * kH);
  for (auto _ : state) {
    if (fresh) {
      image::BandPool pool(workers);
      draw_ours(s, px, workers, &pool);
    } else {
      draw_ours(s, px, workers);
    }
    benchmark::DoNotOptimize(px.data());
  }
}

struct Case {
  std::string name;
  std::function<Scene()> make;
  std::function<void(bench::CairoPeer&)> paint;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  out.push_back({"Frame/ui", [] { return bench::ui_scene(true); }, [](bench::CairoPeer& c) { c.ui(true); }});
  out.push_back({"Frame/ui_plain", [] { return bench::ui_scene(false); }, [](bench::CairoPeer& c) { c.ui(false); }});
  out.push_back({"Frame/shadows", [] { return bench::shadow_scene(); }, [](bench::CairoPeer& c) { c.shadows(); }});
  for (bench::Font f : {bench::Font::Code, bench::Font::Ui}) {
    for (int n : {1000, 10000, 100000}) {
      const std::string name = std::string("Text/") + (f == bench::Font::Code ? "code/" : "ui/") + std::to_string(n);
      out.push_back({name, [f, n] { return bench::text_scene(n, f); }, [f, n](bench::CairoPeer& c) { c.text(n, f); }});
    }
  }
  return out;
}

void register_all() {
  auto tune = [](benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->MinTime(kMinTime)->ReportAggregatesOnly(false);
  };
  for (const Case& c : cases()) {
    tune(benchmark::RegisterBenchmark((c.name + "/ours").c_str(), ours, c.make));
    tune(benchmark::RegisterBenchmark((c.name + "/cairo").c_str(), peer, c.paint));
  }
  tune(benchmark::RegisterBenchmark("Damage/80x16/ours", damage_ours))->Unit(benchmark::kMicrosecond);
  tune(benchmark::RegisterBenchmark("Damage/80x16/cairo", damage_cairo))->Unit(benchmark::kMicrosecond);
  for (uint32_t n : {2u, 8u}) {
    tune(benchmark::RegisterBenchmark(("Bands/" + std::to_string(n)).c_str(), bands, n, false));
    tune(benchmark::RegisterBenchmark(("BandsFreshThreads/" + std::to_string(n)).c_str(), bands, n, true));
  }
}

int digest(const char* dump_dir) {
  std::vector<uint32_t> one(size_t(kW) * kH), many(size_t(kW) * kH);
  for (const Case& c : cases()) {
    const Scene s = c.make();
    draw_ours(s, one, 1);
    draw_ours(s, many, 8);
    std::printf("%-20s %016" PRIx64 "%s\n", c.name.c_str(), gfx::pixel_digest(one), one == many ? "" : "  (8 workers differ!)");
    if (dump_dir) {
      std::string file = std::string(dump_dir) + "/" + c.name + ".raw";
      for (size_t i = std::strlen(dump_dir) + 1; i < file.size(); ++i)
        if (file[i] == '/') file[i] = '_';
      if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(one.data(), sizeof(uint32_t), one.size(), f);
        std::fclose(f);
      }
    }
  }
  // The damaged region drawn over a full frame equals the full frame.
  const Scene s = bench::ui_scene(true);
  draw_ours(s, one, 1);
  many = one;
  const uint32_t bg = image::pack_color(s.background);
  for (int32_t y = int32_t(kDamage.y * 16); y < int32_t((kDamage.y + kDamage.h) * 16); ++y)
    std::fill_n(many.begin() + ptrdiff_t(y) * kW + ptrdiff_t(kDamage.x * 8), size_t(kDamage.w * 8), bg);
  (void)image::draw_scene_region(s, many, kW, kH, 4, kDamage, {.parallelism = 1});
  std::printf("%-20s %s\n", "Damage/80x16", one == many ? "same as the full frame" : "DIFFERS from the full frame");
  return 0;
}

double thread_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// The least CPU time of one frame over `frames` frames, ours and cairo, for the cases whose name
// matches `filter`: on a loaded machine the least of many single frames moves much less than a
// mean.
int least(int frames, const char* filter) {
  const std::regex match(filter ? filter : ".");
  std::printf("%-20s %10s %10s %7s\n", "least cpu ms", "ours", "cairo", "ratio");
  for (const Case& c : cases()) {
    if (!std::regex_search(c.name, match)) continue;
    const Scene s = c.make();
    std::vector<uint32_t> px(size_t(kW) * kH);
    bench::CairoPeer cairo;
    double ours_ms = 1e300, cairo_ms = 1e300;
    for (int k = 0; k < frames; ++k) {
      double t0 = thread_ms();
      draw_ours(s, px, 1);
      ours_ms = std::min(ours_ms, thread_ms() - t0);
      t0 = thread_ms();
      c.paint(cairo);
      cairo.flush();
      cairo_ms = std::min(cairo_ms, thread_ms() - t0);
    }
    std::printf("%-20s %10.3f %10.3f %7.2f\n", c.name.c_str(), ours_ms, cairo_ms, cairo_ms / ours_ms);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--least") == 0 && i + 1 < argc) {
      return least(std::atoi(argv[i + 1]), i + 2 < argc ? argv[i + 2] : nullptr);
    }
    if (std::strcmp(argv[i], "--digest") == 0) return digest(nullptr);
    if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) return digest(argv[i + 1]);
  }
  benchmark::Initialize(&argc, argv);
  register_all();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
