// The CPU polygon fill and the NV12 conversion, each beside a peer in the same run:
//
//   Fill/<shape>/ours     fill_polygons into a 0x00RRGGBB band target
//   Fill/<shape>/cairo    the same polylines filled by cairo into an RGB24 image surface
//   Crossings/.../active  crossing collection of the active-edge sweep, against
//   Crossings/.../every   testing every edge on every sample line (the plain algorithm)
//   Nv12/1080p/...        ours threaded, on one thread (widest vector form and SSE2 only),
//                         into a fresh buffer, and libyuv's NV12ToABGR
//
// Shapes: a 500 px circle, a five-pointed star (even-odd), text-like glyph outlines (one fill
// per glyph, as icons and outline text are drawn), and a long stroke cut into 5000 quads filled
// in one call (what a dashed or long stroked path becomes).

#include <cairo.h>
#include <libyuv.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "base/floats.h"
#include "bitmap/bitmap_internal.h"
#include "gfx/bitmap.h"
#include "image/fill.h"
#include "raster/edges.h"
#include "raster/raster.h"

namespace {

using gfx::Polyline;
using gfx::raster::FillRule;

constexpr int kW = 1024, kH = 600;

Polyline circle(float cx, float cy, float r, int n) {
  Polyline p;
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * M_PI * (i % n) / n;
    p.push_back({cx + r * float(std::cos(a)), cy + r * float(std::sin(a))});
  }
  return p;
}

struct Shape {
  const char* name;
  std::vector<std::vector<Polyline>> fills;  // one fill_polygons call per entry
  FillRule rule;
};

Shape circle_shape() { return {"circle500", {{circle(300.3f, 290.7f, 250.0f, 256)}}, FillRule::NonZero}; }

Shape star_shape() {
  Polyline p;
  for (int i = 0; i <= 5; ++i) {
    const double a = -M_PI / 2 + (i % 5) * 4.0 * M_PI / 5.0;
    p.push_back({300.0f + 280.0f * float(std::cos(a)), 300.0f + 280.0f * float(std::sin(a))});
  }
  return {"star_evenodd", {{p}}, FillRule::EvenOdd};
}

// 14 px glyph-like outlines: rings (o, e), bars (l, i) and a diagonal (v), 6 rows of 60.
Shape text_shape() {
  Shape s{"text_outlines", {}, FillRule::NonZero};
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 60; ++col) {
      const float x = 10.0f + float(col) * 9.3f, y = 20.0f + float(row) * 18.7f;
      std::vector<Polyline> g;
      switch (col % 4) {
        case 0: {
          g.push_back(circle(x + 4, y + 5, 4.2f, 24));
          Polyline inner = circle(x + 4, y + 5, 2.6f, 24);
          std::reverse(inner.begin(), inner.end());
          g.push_back(inner);
          break;
        }
        case 1: g.push_back({{x + 3, y - 4}, {x + 4.6f, y - 4}, {x + 4.6f, y + 9}, {x + 3, y + 9}, {x + 3, y - 4}}); break;
        case 2: g.push_back({{x, y}, {x + 1.7f, y}, {x + 4, y + 7}, {x + 6.3f, y}, {x + 8, y}, {x + 4.9f, y + 9},
                             {x + 3.1f, y + 9}, {x, y}}); break;
        default: {
          g.push_back(circle(x + 4, y + 5, 4.1f, 20));
          Polyline inner = {{x + 1.5f, y + 4}, {x + 6.5f, y + 4}, {x + 6.5f, y + 5}, {x + 1.5f, y + 5}, {x + 1.5f, y + 4}};
          std::reverse(inner.begin(), inner.end());
          g.push_back(inner);
          break;
        }
      }
      s.fills.push_back(std::move(g));
    }
  }
  return s;
}

// A wavy stroke of width 1.6 px cut into 5000 quads that overlap at their joins.
Shape stroke_shape() {
  std::vector<Polyline> pieces;
  for (int i = 0; i < 5000; ++i) {
    const float t = float(i) / 5000.0f;
    const float x = 20.0f + t * 980.0f, y = 300.0f + 250.0f * std::sin(t * 60.0f);
    const float t2 = float(i + 1) / 5000.0f;
    const float x2 = 20.0f + t2 * 980.0f, y2 = 300.0f + 250.0f * std::sin(t2 * 60.0f);
    const float dx = x2 - x, dy = y2 - y, len = std::sqrt(dx * dx + dy * dy);
    const float nx = -dy / len * 0.8f, ny = dx / len * 0.8f;
    pieces.push_back({{x + nx, y + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x - nx, y - ny}, {x + nx, y + ny}});
  }
  return {"stroke_5000_pieces", {pieces}, FillRule::NonZero};
}

void fill_ours(benchmark::State& state, Shape shape) {
  std::vector<uint32_t> px(size_t(kW) * kH, 0);
  const gfx::image::PaintContext ctx{{0.2f, 0.5f, 0.9f, 1.0f}, {px, kW, 0, kH}, nullptr};
  gfx::image::FillScratch scratch;
  for (auto _ : state) {
    for (const auto& f : shape.fills) gfx::image::fill_polygons(f, shape.rule, {0, 0, kW, kH}, ctx, scratch);
    benchmark::DoNotOptimize(px.data());
  }
}

void fill_cairo(benchmark::State& state, Shape shape) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, 1.0);
  cairo_set_fill_rule(cr, shape.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  for (auto _ : state) {
    for (const auto& f : shape.fills) {
      for (const Polyline& pl : f) {
        cairo_move_to(cr, pl[0].x, pl[0].y);
        for (size_t i = 1; i < pl.size(); ++i) cairo_line_to(cr, pl[i].x, pl[i].y);
      }
      cairo_fill(cr);
    }
    cairo_surface_flush(s);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// Crossing collection only, over every sub-scanline of the shape's rows.
void crossings_active(benchmark::State& state, Shape shape) {
  gfx::raster::EdgeTable t;
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& f : shape.fills) {
      t.build(f);
      for (float y = 0.125f; y < float(kH); y += 0.25f) n += t.crossings_at(y).size();
    }
    benchmark::DoNotOptimize(n);
  }
}

void crossings_every(benchmark::State& state, Shape shape) {
  struct C { float x; int w; };
  std::vector<C> cs;
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& f : shape.fills) {
      for (float y = 0.125f; y < float(kH); y += 0.25f) {
        cs.clear();
        for (const Polyline& pl : f) {
          for (size_t i = 1; i < pl.size(); ++i) {
            const auto p = pl[i - 1], q = pl[i];
            if ((y >= p.y) != (y >= q.y)) cs.push_back({p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y)), p.y < q.y ? 1 : -1});
          }
        }
        std::stable_sort(cs.begin(), cs.end(), [](const C& a, const C& b) { return base::total_order_less(a.x, b.x); });
        n += cs.size();
      }
    }
    benchmark::DoNotOptimize(n);
  }
}

struct Frame {
  uint32_t w = 1920, h = 1080;
  std::vector<uint8_t> luma, chroma;
  Frame() : luma(size_t(w) * h), chroma(size_t(w) * (h / 2)) {
    for (size_t i = 0; i < luma.size(); ++i) luma[i] = uint8_t(16 + (i * 7 + i / w) % 220);
    for (size_t i = 0; i < chroma.size(); ++i) chroma[i] = uint8_t(64 + (i * 13) % 128);
  }
};

void nv12_ours(benchmark::State& state) {
  const Frame f;
  for (auto _ : state) {
    auto out = gfx::bitmap::nv12_to_rgba(f.luma, f.chroma, f.w, f.h);
    benchmark::DoNotOptimize(out->data());
  }
  state.counters["threads"] = double(gfx::bitmap::nv12_thread_count(uint64_t(f.w) * f.h, std::thread::hardware_concurrency()));
}

void nv12_ours_one_thread(benchmark::State& state) {
  const Frame f;
  std::vector<uint8_t> out(size_t(f.w) * f.h * 4);
  for (auto _ : state) {
    gfx::bitmap::nv12_convert(f.luma, f.chroma, f.w, f.h, 1, out);
    benchmark::DoNotOptimize(out.data());
  }
}

// One thread, rows through the SSE2 form only: what processors without AVX2 get.
void nv12_ours_one_thread_sse2(benchmark::State& state) {
  const Frame f;
  std::vector<uint8_t> out(size_t(f.w) * f.h * 4);
  for (auto _ : state) {
    for (uint32_t y = 0; y < f.h; ++y) {
      gfx::bitmap::nv12_convert_row(f.luma, f.chroma, f.w, y, out.data() + size_t(y) * f.w * 4,
                                    gfx::bitmap::Nv12Simd::Sse2);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// A new frame buffer per call on the calling thread, written once (never zero-filled first): what
// the drawing cache and small frames get.
void nv12_ours_fresh(benchmark::State& state) {
  const Frame f;
  for (auto _ : state) {
    auto out = gfx::bitmap::nv12_convert_fresh(f.luma, f.chroma, f.w, f.h);
    benchmark::DoNotOptimize(out.data());
  }
}

void nv12_libyuv(benchmark::State& state) {
  const Frame f;
  std::vector<uint8_t> out(size_t(f.w) * f.h * 4);
  for (auto _ : state) {
    // ABGR in libyuv's naming is R, G, B, A in memory: the same layout as ours (BT.601 matrix).
    libyuv::NV12ToABGR(f.luma.data(), int(f.w), f.chroma.data(), int(f.w), out.data(), int(f.w) * 4, int(f.w), int(f.h));
    benchmark::DoNotOptimize(out.data());
  }
}

const int kRegistered = [] {
  for (const Shape& s : {circle_shape(), star_shape(), text_shape(), stroke_shape()}) {
    benchmark::RegisterBenchmark((std::string("Fill/") + s.name + "/ours").c_str(), fill_ours, s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Fill/") + s.name + "/cairo").c_str(), fill_cairo, s)->Unit(benchmark::kMicrosecond);
  }
  for (const Shape& s : {stroke_shape(), text_shape()}) {
    benchmark::RegisterBenchmark((std::string("Crossings/") + s.name + "/active").c_str(), crossings_active, s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Crossings/") + s.name + "/every").c_str(), crossings_every, s)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("Nv12/1080p/ours", nv12_ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("Nv12/1080p/ours_one_thread", nv12_ours_one_thread)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Nv12/1080p/ours_one_thread_sse2", nv12_ours_one_thread_sse2)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Nv12/1080p/ours_fresh_buffer", nv12_ours_fresh)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Nv12/1080p/libyuv", nv12_libyuv)->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
