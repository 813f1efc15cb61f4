// One UI-like 1920x1080 frame: 100 rounded panels with shadows and borders, about 5,000
// characters of text (code font and the primary UI font), 100 vector icons and one scaled image.
//
//   BM_Bands/N          our bands with N workers on the persistent pool (caches stay warm)
//   BM_BandsFreshThreads/N   the same with a new pool per frame: threads started and joined
//                       every frame, so each frame starts with cold glyph and image caches
//   BM_Cairo            the same frame drawn by cairo (shadows as a stack of translucent
//                       rounded boxes, text through cairo's toy font API)
//
// The ratio to report is BM_Cairo / BM_Bands/1 (both on one core).
#include <cairo.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/font.h"
#include "gfx/pixel.h"

namespace {

using namespace gfx;

constexpr uint32_t kW = 1920;
constexpr int32_t kH = 1080;

struct Panel {
  float x, y, w, h;  // cells (8 x 16 pixels at zoom 4)
};

std::vector<Panel> panels() {
  std::vector<Panel> out;
  for (int i = 0; i < 100; ++i) {
    out.push_back({1.0f + float(i % 10) * 23.9f, 0.5f + float(i / 10) * 6.7f, 22.5f, 6.0f});
  }
  return out;
}

std::vector<uint8_t> image_pixels() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) px.insert(px.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(255 - x * 2), 255});
  return px;
}

// 100 panels x (26 + 24) characters = 5,000 characters.
const char* kLine1 = "BTC-USD  43,210.55  +1.2%";  // 25 + 1 below
const char* kLine2 = "Bid 43,210 Ask 43,211 vol";

Scene ui_frame() {
  Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  const FontId ui = font::primary_font().value_or(0);
  for (const Panel& p : panels()) {
    s.shadow({p.x, p.y, p.w, p.h}, {0, 0, 0, 0.6f}, 0.5f, 1.0f, 0.25f, 0.125f);
    s.fill_rounded_rect({p.x, p.y, p.w, p.h}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
    s.rounded_border({p.x, p.y, p.w, p.h}, {0.35f, 0.4f, 0.5f, 1}, 0.5f);
    s.text({std::string(kLine1) + " ", {p.x + 1, p.y + 1}, {0.9f, 0.9f, 0.9f, 1}, 1, 0});
    s.text({kLine2, {p.x + 1, p.y + 2.5f}, {0.6f, 0.8f, 0.6f, 1}, 1, ui});
    s.fill_path_ref(path::Path::circle(p.x + 20, p.y + 4.5f, 0.8f), {0.9f, 0.5f, 0.2f, 1});
  }
  s.image({200, 60, 32, 8}, *Bitmap::from_rgba(64, 64, image_pixels()));
  return s;
}

void BM_Bands(benchmark::State& state) {
  const Scene s = ui_frame();
  std::vector<uint32_t> px(size_t(kW) * kH);
  const uint32_t workers = uint32_t(state.range(0));
  const Rect all{0, 0, float(kW) / 8, float(kH) / 16};
  for (auto _ : state) {
    std::fill(px.begin(), px.end(), image::pack_color(s.background));
    auto st = image::draw_bands(s, px, kW, kH, 4, all, {.parallelism = workers});
    benchmark::DoNotOptimize(px.data());
    if (!st) state.SkipWithError(st.error().c_str());
  }
}
BENCHMARK(BM_Bands)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BandsFreshThreads(benchmark::State& state) {
  const Scene s = ui_frame();
  std::vector<uint32_t> px(size_t(kW) * kH);
  const uint32_t workers = uint32_t(state.range(0));
  const Rect all{0, 0, float(kW) / 8, float(kH) / 16};
  for (auto _ : state) {
    std::fill(px.begin(), px.end(), image::pack_color(s.background));
    image::BandPool fresh(workers);
    auto st = image::draw_bands(s, px, kW, kH, 4, all, {.parallelism = workers, .pool = &fresh});
    benchmark::DoNotOptimize(px.data());
    if (!st) state.SkipWithError(st.error().c_str());
  }
}
BENCHMARK(BM_BandsFreshThreads)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void BM_Cairo(benchmark::State& state) {
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(surf);
  std::vector<uint8_t> ipx = image_pixels();
  for (size_t i = 0; i < ipx.size(); i += 4) std::swap(ipx[i], ipx[i + 2]);  // RGBA -> BGRA
  cairo_surface_t* img = cairo_image_surface_create_for_data(ipx.data(), CAIRO_FORMAT_ARGB32, 64, 64, 64 * 4);
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  const std::string line1 = std::string(kLine1) + " ";
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.07, 0.08, 0.1);
    cairo_paint(cr);
    for (const Panel& p : panels()) {
      const double x = p.x * 8, y = p.y * 16, w = p.w * 8, h = p.h * 16;
      // Shadow: four growing translucent boxes stand in for the blur.
      for (int k = 4; k >= 1; --k) {
        rounded(cr, x + 2 - k * 3, y + 2 - k * 3, w + k * 6, h + k * 6, 8 + k * 3);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
        cairo_fill(cr);
      }
      rounded(cr, x, y, w, h, 8);
      cairo_set_source_rgb(cr, 0.16, 0.18, 0.22);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.35, 0.4, 0.5);
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
      cairo_move_to(cr, x + 8, y + 16 + 12);
      cairo_show_text(cr, line1.c_str());
      cairo_set_source_rgb(cr, 0.6, 0.8, 0.6);
      cairo_move_to(cr, x + 8, y + 40 + 12);
      cairo_show_text(cr, kLine2);
      cairo_arc(cr, x + 160, y + 72, 6.4, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.9, 0.5, 0.2);
      cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 1600, 960);
    cairo_scale(cr, 256.0 / 64, 128.0 / 64);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(surf);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surf));
  }
  cairo_surface_destroy(img);
  cairo_destroy(cr);
  cairo_surface_destroy(surf);
}
BENCHMARK(BM_Cairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
