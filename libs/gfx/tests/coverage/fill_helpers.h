#pragma once
// A small canvas for fill tests: white paint on a black frame, so each pixel's channel shows the
// coverage byte the fill blended with (through the blend rule's truncation).

#include <cmath>
#include <cstdint>
#include <vector>

#include "image/fill.h"
#include "image/pixel.h"
#include "raster/raster.h"

namespace filltest {

struct Canvas {
  int32_t w, h;
  std::vector<uint32_t> px;
  Canvas(int32_t w_, int32_t h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), 0) {}
  gfx::image::BandTarget target() { return {px, w, 0, h}; }
  uint8_t at(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)] & 0xff; }
  gfx::Rect full() const { return {0, 0, float(w), float(h)}; }
  void fill(const std::vector<gfx::Polyline>& polys, gfx::raster::FillRule rule,
            const gfx::raster::ClipMask* mask = nullptr) {
    fill_clipped(polys, rule, full(), mask);
  }
  void fill_clipped(const std::vector<gfx::Polyline>& polys, gfx::raster::FillRule rule,
                    gfx::Rect clip, const gfx::raster::ClipMask* mask = nullptr) {
    gfx::image::fill_polygons(polys, rule, clip, {{1, 1, 1, 1}, target(), mask});
  }
};

// What a coverage byte v becomes as white over black.
inline uint8_t shade(int v) { return gfx::image::channel_byte(float(v) / 255.0f); }

inline gfx::Polyline rect_poly(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

inline gfx::Polyline circle_poly(float cx, float cy, float r, int n) {
  gfx::Polyline p;
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * M_PI * (i % n) / n;
    p.push_back({cx + r * float(std::cos(a)), cy + r * float(std::sin(a))});
  }
  return p;
}

// A five-pointed star drawn as one self-crossing pentagram (its centre is wound twice).
inline gfx::Polyline star_poly(float cx, float cy, float r) {
  gfx::Polyline p;
  for (int i = 0; i <= 5; ++i) {
    const double a = -M_PI / 2 + (i % 5) * 4.0 * M_PI / 5.0;
    p.push_back({cx + r * float(std::cos(a)), cy + r * float(std::sin(a))});
  }
  return p;
}

}  // namespace filltest
