#pragma once
// Comparing what the Vulkan renderer shows with the CPU render of the same scene, and the
// scripted scenes the comparisons play.
//
// Tolerances: a pixel whose 3 x 3 neighbourhood is one colour in the CPU render is an interior
// pixel and must match within 3 per channel (the clear colour alone rounds where the CPU
// truncates). Every other pixel lies on an edge, where the renderers differ by design: rounded
// shapes fade over a 0.8-pixel fringe on the GPU against exact coverage on the CPU, the GPU
// shadow is an analytic Gaussian, glyphs are sampled from an atlas. Those must match within
// kEdgeTolerance per channel, and on average within kEdgeMean (seen: at most 54, mostly where
// the GPU's fringed rounded border is bolder than the CPU's exact stroke, and a mean near 3.4).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/font.h"
#include "gfx/path.h"
#include "gfx/scene.h"
#include "image/pixel.h"

namespace gfx::window::gpu::readback {

constexpr int kInteriorTolerance = 3;
constexpr int kEdgeTolerance = 64;
constexpr double kEdgeMean = 6.0;

struct Diff {
  size_t interior_bad = 0, edge_bad = 0, edge_pixels = 0;
  int interior_max = 0, edge_max = 0;
  double edge_mean = 0;
  std::string first, edge_worst;
  bool ok() const { return interior_bad == 0 && edge_bad == 0 && edge_mean <= kEdgeMean; }
  std::string text() const {
    return std::to_string(interior_bad) + " interior pixels off (max " + std::to_string(interior_max) + "), " +
           std::to_string(edge_bad) + " of " + std::to_string(edge_pixels) + " edge pixels off (max " +
           std::to_string(edge_max) + " at " + edge_worst + ", mean " + std::to_string(edge_mean) + "), first " + first;
  }
};

inline int channel_diff(uint32_t a, uint32_t b) {
  int m = 0;
  for (int shift : {0, 8, 16}) {
    m = std::max(m, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return m;
}

inline Diff compare(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, uint32_t w, uint32_t h) {
  Diff d;
  double edge_sum = 0;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t b = want[size_t{y} * w + x];
      bool flat = true;
      for (int dy = -1; dy <= 1 && flat; ++dy) {
        for (int dx = -1; dx <= 1 && flat; ++dx) {
          const int64_t nx = int64_t{x} + dx, ny = int64_t{y} + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          flat = want[static_cast<size_t>(ny) * w + static_cast<size_t>(nx)] == b;
        }
      }
      const int diff = channel_diff(got[size_t{y} * w + x], b);
      const bool bad = diff > (flat ? kInteriorTolerance : kEdgeTolerance);
      if (flat) {
        d.interior_max = std::max(d.interior_max, diff);
        d.interior_bad += bad;
      } else {
        ++d.edge_pixels;
        edge_sum += diff;
        if (diff > d.edge_max) {
          char text[96];
          std::snprintf(text, sizeof text, "(%u,%u) got %06x want %06x", x, y, got[size_t{y} * w + x], b);
          d.edge_worst = text;
        }
        d.edge_max = std::max(d.edge_max, diff);
        d.edge_bad += bad;
      }
      if (bad && d.first.empty()) {
        char text[96];
        std::snprintf(text, sizeof text, "(%u,%u) got %06x want %06x", x, y, got[size_t{y} * w + x], b);
        d.first = text;
      }
    }
  }
  d.edge_mean = d.edge_pixels ? edge_sum / static_cast<double>(d.edge_pixels) : 0.0;
  return d;
}

inline std::vector<uint32_t> cpu_render(const Scene& s, uint32_t w, uint32_t h, uint32_t z) {
  std::vector<uint32_t> px(size_t{w} * h, image::pack_color(s.background));
  EXPECT_TRUE(image::draw_scene_zoomed(s, px, w, static_cast<int32_t>(h), z).ok());
  return px;
}

inline const Rgba kBackground{0.07f, 0.08f, 0.1f, 1};

inline Bitmap gradient(uint32_t w, uint32_t h) {
  bitmap::Bytes px(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t{y} * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = 128;
      p[3] = 255;
    }
  }
  return *Bitmap::from_rgba(w, h, std::move(px));
}

// A panel with a shadow, rounded fill and border, a highlighted row, two lines of code-font
// text and a marker; fits a 320 x 200 window at zoom 4 (40 x 12.5 cells).
inline Scene panel(Rgba row, float marker_x, const std::string& label) {
  Scene s;
  s.background = kBackground;
  s.fill_rect({0, 0, 40, 1}, {0.12f, 0.14f, 0.18f, 1});
  s.text({"gpu frame", {1, 0}, {0.9f, 0.92f, 0.95f, 1}, 1, 0, true, false, true});
  s.shadow({2, 2, 30, 9}, {0, 0, 0, 0.7f}, 0.5f, 1.2f, 0.5f, 0.25f);
  s.fill_rounded_rect({2, 2, 30, 9}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
  s.rounded_border({2, 2, 30, 9}, {0.35f, 0.4f, 0.5f, 1}, 0.5f);
  s.fill_rect({3, 3, 28, 1}, row);
  s.text({label, {4, 3}, {0.95f, 0.4f, 0.4f, 1}, 1, 0});
  s.text({"101.20  1.250", {4, 5}, {0.4f, 0.9f, 0.5f, 1}, 1, 0});
  s.fill_rect({marker_x, 8.3f, 2.35f, 0.6f}, {1, 0.8f, 0.2f, 1});
  return s;
}

struct Step {
  std::string name;
  SharedScene scene;
};

// Every kind of item: a first frame, then changes small enough to be partial redraws.
inline std::vector<Step> script(const Bitmap& picture) {
  std::vector<Step> out;
  const auto add = [&out](std::string name, Scene s) { out.push_back({std::move(name), std::make_shared<Scene>(std::move(s))}); };
  Scene empty;
  empty.background = kBackground;
  add("empty", empty);
  add("panel", panel({1, 1, 1, 0.1f}, 4.0f, "101.25  0.500"));
  add("row colour", panel({0.9f, 0.3f, 0.3f, 0.4f}, 4.0f, "101.25  0.500"));
  for (float x : {7.3f, 11.77f, 15.05f, 19.61f, 23.2f}) {
    add("marker at " + std::to_string(x), panel({0.9f, 0.3f, 0.3f, 0.4f}, x, "101.25  0.500"));
  }
  add("text", panel({0.9f, 0.3f, 0.3f, 0.4f}, 23.2f, "101.30  1.750"));

  Scene prop = panel({0.9f, 0.3f, 0.3f, 0.4f}, 23.2f, "101.30  1.750");
  const FontId ui = font::primary_font().value_or(0);
  prop.text({"Order book", {4, 6.5f}, {1, 1, 1, 1}, 1, ui});
  prop.text({"Bid 1.5x", {18, 6.2f}, {0.8f, 0.9f, 1, 1}, 1.5f, ui, true});
  add("proportional text", prop);

  Scene pic = prop;
  pic.image({33, 2, 2, 2}, picture);  // 16 x 32 texels at 8 x 16 pixels a cell: 1:1
  add("image", pic);

  Scene shapes = pic;
  shapes.stroke_path(path::Path::circle(36, 9, 1.6f), 0.3f, {0.3f, 0.8f, 1, 1});
  const Vec2 tri[] = {{33, 12}, {39, 12}, {36, 10.5f}};
  shapes.fill_path(path::Path::polygon(tri), {0.9f, 0.5f, 0.9f, 0.8f});
  add("paths", shapes);

  Scene groups = shapes;
  groups.push_clip_rect({5, 9, 10, 3});
  groups.push_opacity(0.5f);
  groups.fill_rounded_rect({4, 9.2f, 14, 2}, {1, 0.8f, 0.2f, 1}, 0.25f);
  groups.border({6, 9.5f, 8, 1.5f}, {1, 1, 1, 1});
  groups.pop_opacity();
  groups.pop_clip();
  add("clip rect and opacity", groups);

  Scene clipped = groups;
  clipped.push_clip_path(path::Path::circle(26, 6, 3.5f));
  clipped.fill_rect({20, 2, 12, 9}, {0.25f, 0.45f, 0.8f, 1});
  clipped.text({"clipped text", {21, 5.5f}, {1, 1, 1, 1}, 1, 0});
  clipped.pop_clip();
  add("clip path", clipped);
  return out;
}

}  // namespace gfx::window::gpu::readback
