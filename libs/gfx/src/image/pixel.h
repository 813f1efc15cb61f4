#pragma once
// The CPU pixel target: 0x00RRGGBB frames, or the rows of one that a band walk owns.
//
//   BandTarget          rows [first_row, end_row) of a frame `width` pixels wide
//   pack_color(rgba)    colour -> 0x00RRGGBB, each channel trunc(clamp(c, 0, 1) * 255), NaN -> 0
//   blend_pixel(t, x, y, rgba)   alpha >= 1 writes, 0 < alpha < 1 blends, else nothing
//
// Pixel centres: column j covers [j, j + 1) with its centre at j + 0.5; a span [a, b) holds the
// columns ceil(a - 0.5) .. ceil(b - 0.5) - 1. Every routine skips pixels outside the target.

#include <cstdint>
#include <span>

#include "gfx/geom.h"

namespace gfx::image {

struct BandTarget {
  std::span<uint32_t> pixels;  // row after row, `width` pixels each, nothing between rows
  int32_t width = 0;           // pixels per row (the whole frame's width)
  int32_t first_row = 0;       // frame row of pixels[0]
  int32_t end_row = 0;         // one past the last frame row held

  // Whether `pixels` holds every row the target claims. Writing through a target that does not
  // is a broken invariant and stops the program.
  bool consistent() const;
};

// trunc(clamp(c, 0, 1) * 255); NaN gives 0.
uint8_t channel_byte(float c);
uint32_t pack_color(const Rgba& color);
void blend_pixel(const BandTarget& target, int32_t x, int32_t y, const Rgba& color);

// Blends `color` with alpha * color.a into pixels [x0, x1) of frame row y, clipped to the target:
// the one loop behind every span painter (no per-pixel bounds tests inside).
void blend_span(const BandTarget& target, int32_t y, int32_t x0, int32_t x1, const Rgba& color,
                float alpha);

}  // namespace gfx::image
