// Resolve walk cost for UI-like scenes of 1k/5k/20k commands (panels, text runs, icon paths and
// a long dashed stroke), flattening and stroking throughput, and flattening + stroking of the
// same paths by cairo in the same run. cairo's public API has no stroke-to-path (declared but
// never implemented), so the peer measures cairo_copy_path_flat (flattening) plus
// cairo_stroke_extents, which runs cairo's stroker into a polygon to measure it.
//
// Our stroke output is one small polygon per piece, so stroking is allocation-bound. With
// glibc's default trim and mmap thresholds the large piece lists are returned to the system
// after every call and refaulted on the next, which can cost ten times the stroking itself on
// a virtual machine; compare runs with
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=4000000000

#include <cairo.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gfx/path.h"
#include "gfx/resolve.h"
#include "gfx/scene.h"
#include "gfx/stroke.h"

namespace {

using namespace gfx;
using namespace gfx::scene;

class CountingSink : public ResolveSink {
 public:
  std::size_t items = 0, points = 0;
  void draw(ResolvedItem& item, const ClipEntry&) override {
    ++items;
    if (auto* p = std::get_if<item::Polygons>(&item))
      for (const Polyline& l : p->polylines) points += l.size();
  }
};

// Commands come in groups of ten: a panel (shadow, fill, border), two text runs, an icon
// (clip path, filled and stroked circle, pop) and a row bracket (transform, fill, pop).
Scene ui_scene(int commands) {
  Scene s;
  const Rgba c{0.2f, 0.4f, 0.8f, 1};
  for (int i = 0; s.commands.size() + 10 <= static_cast<std::size_t>(commands); ++i) {
    const float x = static_cast<float>(i % 8) * 10, y = static_cast<float>((i / 8) % 24);
    s.shadow({x, y, 9, 3}, {0, 0, 0, 0.4f}, 0.5f, 1, 0, 0.25f);
    s.fill_rounded_rect({x, y, 9, 3}, c, 0.5f);
    s.border({x, y, 9, 3}, c);
    s.text(cmd::Text{"BTC-USD 43,210.55", {x + 1, y}, c, 1, 0, false, false, false, false});
    s.text(cmd::Text{"+1.25%", {x + 1, y + 1}, c, 1, 0, false, false, false, true});
    s.push_clip_path(path::Path::circle(x + 7, y + 1, 1));
    s.fill_stroke_path(path::Path::circle(x + 7, y + 1, 0.8f), c, Stroke{{}, c, 0.15f, 0, LineCap::Butt}, 0);
    s.pop_clip();
    s.push_transform(Affine::translate(0, 0.5f));
    s.fill_rect({x, y + 2, 9, 1}, c);
    s.pop_transform();
  }
  // One long dashed chart line across the scene.
  path::Path line;
  line.move_to(0, 20);
  for (int k = 1; k <= 400; ++k) line.line_to(static_cast<float>(k) * 0.2f, 20 + 2 * std::sin(static_cast<float>(k) * 0.1f));
  s.stroke_path_with(std::move(line), Stroke{{0.6f, 0.3f}, c, 0.1f, 0, LineCap::Butt});
  return s;
}

void BM_ResolveCells(benchmark::State& state) {
  const Scene s = ui_scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CountingSink sink;
    resolve_cells(s.commands, {0, 0, 80, 24}, 0.2f, sink);
    benchmark::DoNotOptimize(sink.points);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.commands.size()));
}
BENCHMARK(BM_ResolveCells)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// One CPU band: every band flattens and strokes every path again at the finer tolerance.
void BM_ResolveCpuBand(benchmark::State& state) {
  const Scene s = ui_scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CountingSink sink;
    resolve_cpu(s.commands, {0, 0, 80, 6}, sink);
    benchmark::DoNotOptimize(sink.points);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.commands.size()));
}
BENCHMARK(BM_ResolveCpuBand)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Reused stacks, as the GPU renderer walks.
void BM_ResolveGpuReusedStacks(benchmark::State& state) {
  const Scene s = ui_scene(static_cast<int>(state.range(0)));
  ResolveStacks stacks;
  for (auto _ : state) {
    CountingSink sink;
    resolve_gpu(s.commands, {0, 0, 80, 24}, 0.05f, stacks, sink);
    benchmark::DoNotOptimize(sink.points);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.commands.size()));
}
BENCHMARK(BM_ResolveGpuReusedStacks)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The shared test paths: 64 circles of varied sizes and a 1,000-point zigzag, in pixels.
path::Path test_path() {
  path::Path p;
  for (int i = 0; i < 64; ++i) {
    const path::Path c = path::Path::circle(static_cast<float>(i % 8) * 40 + 20, static_cast<float>(i / 8) * 40 + 20,
                                            4 + static_cast<float>(i % 5) * 3);
    p.segments.insert(p.segments.end(), c.segments.begin(), c.segments.end());
  }
  p.move_to(0, 400);
  for (int k = 1; k < 1000; ++k) p.line_to(static_cast<float>(k) * 0.5f, 400 + static_cast<float>(k % 2) * 6);
  return p;
}

constexpr float kTol = 0.05f;
constexpr float kWidth = 1.5f;

void BM_Flatten(benchmark::State& state) {
  const path::Path p = test_path();
  std::size_t points = 0;
  for (auto _ : state) {
    const auto lines = path::flatten(p, Affine::identity(), kTol);
    points = 0;
    for (const Polyline& l : lines) points += l.size();
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(p.segments.size()));
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMicrosecond);

void BM_Stroke(benchmark::State& state) {
  const auto lines = path::flatten(test_path(), Affine::identity(), kTol);
  std::size_t in = 0;
  for (const Polyline& l : lines) in += l.size();
  for (auto _ : state) {
    auto pieces = raster::dash_and_stroke(lines, kWidth, raster::LineCap::Butt, {}, 0);
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in));
}
BENCHMARK(BM_Stroke)->Unit(benchmark::kMicrosecond);

void BM_DashedStroke(benchmark::State& state) {
  const auto lines = path::flatten(test_path(), Affine::identity(), kTol);
  const float dash[] = {4, 2};
  for (auto _ : state) {
    auto pieces = raster::dash_and_stroke(lines, kWidth, raster::LineCap::Butt, dash, 0);
    benchmark::DoNotOptimize(pieces.data());
  }
}
BENCHMARK(BM_DashedStroke)->Unit(benchmark::kMicrosecond);

// Ours: flatten then stroke, as the resolve walk does for a stroked path.
void BM_FlattenStroke_Ours(benchmark::State& state) {
  const path::Path p = test_path();
  for (auto _ : state) {
    const auto lines = path::flatten(p, Affine::identity(), kTol);
    auto pieces = raster::dash_and_stroke(lines, kWidth, raster::LineCap::Butt, {}, 0);
    benchmark::DoNotOptimize(pieces.data());
  }
}
BENCHMARK(BM_FlattenStroke_Ours)->Unit(benchmark::kMicrosecond);

// Peer: cairo flattens the path and strokes it into a polygon at the same tolerance.
void BM_FlattenStroke_Cairo(benchmark::State& state) {
  const path::Path p = test_path();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_tolerance(cr, kTol);
  cairo_set_line_width(cr, kWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 8);
  for (auto _ : state) {
    cairo_new_path(cr);
    cairo_set_line_width(cr, kWidth);
    for (const PathSeg& s : p.segments) {
      switch (s.tag) {
        case path::SegTag::MoveTo: cairo_move_to(cr, s.f[0], s.f[1]); break;
        case path::SegTag::LineTo: cairo_line_to(cr, s.f[0], s.f[1]); break;
        case path::SegTag::CubicTo: cairo_curve_to(cr, s.f[0], s.f[1], s.f[2], s.f[3], s.f[4], s.f[5]); break;
        case path::SegTag::Close: cairo_close_path(cr); break;
        default: break;
      }
    }
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    double x0, y0, x1, y1;
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    benchmark::DoNotOptimize(flat->num_data);
    benchmark::DoNotOptimize(x1);
    cairo_path_destroy(flat);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_FlattenStroke_Cairo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
