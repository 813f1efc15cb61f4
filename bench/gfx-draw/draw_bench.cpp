// CPU drawing beside cairo, in the same run, on one core unless a name says otherwise.
//
//   Frame/ui/...            the UI-like 1920x1080 frame (see scenes.h)
//   Frame/ui_plain/...      the same frame without shadows, on both sides
//   Frame/shadows/...       the frame's 100 shadows alone
//   Text/<font>/<n>/...     n glyphs in the code font or the primary UI font
//   Shapes/rounded/...      600 rounded rectangles (fill_rounded_rect)
//   Shapes/circles/...      2,000 small filled circles (the general polygon fill)
//   Images/scaled/...       bitmaps stretched and shrunk (blit)
//   Damage/80x16/...        an 80 x 16 pixel region of the UI frame redrawn (ours: cleared and
//                           drawn through draw_scene_region; cairo: the frame under a clip)
//   Workers/<frame>/<n>     the UI frame drawn by n workers on the persistent pool: 1080p at
//                           zoom 4 and 2160p at zoom 8 (the same layout at twice the scale);
//                           wall-clock time and the whole process's CPU time
//   BandsFreshThreads/<n>   the 1080p frame with a new pool per frame (cold per-thread caches)
//
// Every X/ours has an X/cairo; the table printed at the end gives min and median of the
// repetitions and the ratio cairo / ours (above 1: we are faster). A second table gives, per
// frame and worker count, the speed-up over one worker (wall-clock) and the CPU time spent
// relative to one worker (1.0: drawing on several cores costs nothing extra).
//
//   gfx_draw_bench --digest      prints a digest of each of our frames (drawn on one worker and
//                                on eight) instead of timing: frames before and after a change
//                                of the drawing code must print the same digests
//   gfx_draw_bench --dump DIR    also writes each frame as DIR/<scene>.raw (0x00RRGGBB words)
//   gfx_draw_bench --least N [RE]  the least CPU time of one frame over N frames, ours and cairo
//                                side by side, for the frame and text scenes matching RE (steadier
//                                than the timed runs on a busy machine)
//   gfx_draw_bench --workers N   the least wall-clock and process CPU time of one frame over N
//                                frames for 1, 2, 4 and 8 workers, the counts taking turns frame
//                                by frame so that all see the same load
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
constexpr uint32_t kWorkerCounts[] = {1, 2, 4, 8};

// The CPU renderer's memory for drawing in bands, kept from frame to frame.
image::BandMemory* band_memory() {
  static const image::BandMemoryPtr memory = image::make_band_memory();
  return memory.get();
}

// A whole frame as the CPU renderer draws it: cleared to the background by the bands, then drawn.
void draw_ours(const Scene& s, std::vector<uint32_t>& px, uint32_t workers, image::BandPool* pool = nullptr) {
  const image::ClearRect clear{0, 0, kW, uint32_t(kH), image::pack_color(s.background)};
  auto st = image::draw_bands(s, px, kW, kH, 4, kAll,
                              {.parallelism = workers, .pool = pool, .clear = clear, .memory = band_memory()});
  if (!st) std::fprintf(stderr, "draw: %s\n", st.error().c_str());
}

// A frame size for the worker runs: the UI scene laid out for 1080p, drawn at `zoom`.
struct FrameSize {
  const char* name;
  uint32_t w;
  int32_t h;
  uint32_t zoom;
};
constexpr FrameSize kFrames[] = {{"1080p", kW, kH, 4}, {"2160p", 2 * kW, 2 * kH, 8}};

void draw_frame(const Scene& s, std::vector<uint32_t>& px, const FrameSize& f, uint32_t workers) {
  const float cw = 2.0f * float(f.zoom), ch = 4.0f * float(f.zoom);
  const image::ClearRect clear{0, 0, f.w, uint32_t(f.h), image::pack_color(s.background)};
  auto st = image::draw_bands(s, px, f.w, f.h, f.zoom, {0, 0, float(f.w) / cw, float(f.h) / ch},
                              {.parallelism = workers, .clear = clear, .memory = band_memory()});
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

void workers_run(benchmark::State& state, FrameSize f, uint32_t workers) {
  const Scene s = bench::ui_scene(true);
  std::vector<uint32_t> px(size_t(f.w) * size_t(f.h));
  for (auto _ : state) {
    draw_frame(s, px, f, workers);
    benchmark::DoNotOptimize(px.data());
  }
}

void fresh_threads(benchmark::State& state, uint32_t workers) {
  const Scene s = bench::ui_scene(true);
  std::vector<uint32_t> px(size_t(kW) * kH);
  for (auto _ : state) {
    image::BandPool pool(workers);
    draw_ours(s, px, workers, &pool);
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
  out.push_back({"Shapes/rounded", bench::rounded_scene, [](bench::CairoPeer& c) { c.rounded_fills(); }});
  out.push_back({"Shapes/circles", bench::circles_scene, [](bench::CairoPeer& c) { c.circles(); }});
  out.push_back({"Images/scaled", bench::images_scene, [](bench::CairoPeer& c) { c.scaled_images(); }});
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
  for (const FrameSize& f : kFrames) {
    for (uint32_t n : kWorkerCounts) {
      const std::string name = std::string("Workers/") + f.name + "/" + std::to_string(n);
      tune(benchmark::RegisterBenchmark(name.c_str(), workers_run, f, n))->MeasureProcessCPUTime();
    }
  }
  for (uint32_t n : {2u, 8u}) {
    tune(benchmark::RegisterBenchmark(("BandsFreshThreads/" + std::to_string(n)).c_str(), fresh_threads, n));
  }
}

// The ratio tables, then per frame and worker count: wall-clock and process CPU time, the
// speed-up over one worker and the CPU spent relative to one worker.
class Reporter : public bench::RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    RatioReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string& name = r.run_name.function_name;
      if (r.run_type != Run::RT_Iteration || r.error_occurred || name.rfind("Workers/", 0) != 0) continue;
      const double ms = r.time_unit == benchmark::kMillisecond ? 1.0 : 1e-3;
      Times& t = times_[name];
      t.wall.push_back(r.GetAdjustedRealTime() * ms);
      t.cpu.push_back(r.GetAdjustedCPUTime() * ms);
    }
  }
  void Finalize() override {
    RatioReporter::Finalize();
    std::printf("\n%-22s %10s %10s %10s %10s %9s %9s\n", "workers (ms)", "wall min", "wall med", "cpu min",
                "cpu med", "speed-up", "cpu x");
    for (const FrameSize& f : kFrames) {
      const std::string base = std::string("Workers/") + f.name + "/";
      auto one = times_.find(base + "1");
      if (one == times_.end()) continue;
      const auto [wall1, wall1_med] = bench::min_median(one->second.wall);
      const auto [cpu1, cpu1_med] = bench::min_median(one->second.cpu);
      for (uint32_t n : kWorkerCounts) {
        auto it = times_.find(base + std::to_string(n));
        if (it == times_.end()) continue;
        const auto [wmin, wmed] = bench::min_median(it->second.wall);
        const auto [cmin, cmed] = bench::min_median(it->second.cpu);
        std::printf("%-22s %10.3f %10.3f %10.3f %10.3f %9.2f %9.2f\n", (base + std::to_string(n)).c_str(), wmin, wmed,
                    cmin, cmed, wall1 / wmin, cmin / cpu1);
      }
    }
  }

 private:
  struct Times {
    std::vector<double> wall, cpu;
  };
  std::map<std::string, Times> times_;
};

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
  // The UI frame at each size: the same pixels whatever the number of workers.
  for (const FrameSize& f : kFrames) {
    const Scene s = bench::ui_scene(true);
    std::vector<uint32_t> a(size_t(f.w) * size_t(f.h)), b(a.size());
    draw_frame(s, a, f, 1);
    bool same = true;
    for (uint32_t n : kWorkerCounts) {
      draw_frame(s, b, f, n);
      same = same && a == b;
    }
    std::printf("%-20s %016" PRIx64 "%s\n", (std::string("Workers/") + f.name).c_str(), gfx::pixel_digest(a),
                same ? "" : "  (worker counts differ!)");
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

double clock_ms(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}
double thread_ms() { return clock_ms(CLOCK_THREAD_CPUTIME_ID); }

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

// Per frame size and worker count, the least wall-clock and the least process CPU time of one
// frame over `frames` frames. The counts take turns within each round, so a burst of load
// elsewhere on the machine falls on all of them alike.
int workers(int frames) {
  const Scene s = bench::ui_scene(true);
  std::printf("%-14s %8s %10s %10s %9s %7s\n", "least ms", "workers", "wall", "cpu", "speed-up", "cpu x");
  for (const FrameSize& f : kFrames) {
    std::vector<uint32_t> px(size_t(f.w) * size_t(f.h));
    std::map<uint32_t, std::pair<double, double>> best;  // workers -> (wall, cpu)
    for (uint32_t n : kWorkerCounts) {
      draw_frame(s, px, f, n);  // warms the workers' caches
      best[n] = {1e300, 1e300};
    }
    for (int k = 0; k < frames; ++k) {
      for (uint32_t n : kWorkerCounts) {
        const double w0 = clock_ms(CLOCK_MONOTONIC), c0 = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
        draw_frame(s, px, f, n);
        const double c1 = clock_ms(CLOCK_PROCESS_CPUTIME_ID), w1 = clock_ms(CLOCK_MONOTONIC);
        best[n].first = std::min(best[n].first, w1 - w0);
        best[n].second = std::min(best[n].second, c1 - c0);
      }
    }
    for (uint32_t n : kWorkerCounts) {
      std::printf("%-14s %8u %10.3f %10.3f %9.2f %7.2f\n", f.name, n, best[n].first, best[n].second,
                  best[1].first / best[n].first, best[n].second / best[1].second);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--least") == 0 && i + 1 < argc) {
      return least(std::atoi(argv[i + 1]), i + 2 < argc ? argv[i + 2] : nullptr);
    }
    if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc) return workers(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--digest") == 0) return digest(nullptr);
    if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) return digest(argv[i + 1]);
  }
  benchmark::Initialize(&argc, argv);
  register_all();
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
