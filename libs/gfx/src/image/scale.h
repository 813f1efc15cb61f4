#pragma once
// Scaled RGBA bitmaps at full opacity, in 16.16 fixed point, as blit and draw_image paint them.
//
//   column_walk(t, dest, bitmap, first, end)   where each column of a row samples (F, step)
//   row_pair(bitmap, v)                        the two texel rows a row at v reads, and its weight
//   blit_rows(t, dest, bitmap, row0, row1, first, end, wide)   a block of rows, blit's bytes
//
// blit paints one row at a time and interpolates every pixel from four texels. blit_rows gives
// every row exactly blit's bytes, but works out each column's texels and weights once for all
// its rows, and interpolates each texel row across once for all the rows that read it (four
// rows each when a bitmap is stretched four times). The blend of two such rows is done in 32-bit
// steps that give the 64-bit formula's result exactly.

#include <cstdint>

#include "gfx/bitmap.h"
#include "gfx/geom.h"
#include "image/pixel.h"

namespace gfx::image {

struct ColumnWalk {
  int32_t c0 = 0, c1 = 0;    // the columns of [first, end) inside the frame
  int64_t F = 0, step = 0;   // the 16.16 texel position of column c0, and its step per column
  bool nearest = false;      // opaque and unscaled (or marked so): the nearest texel per pixel
};
ColumnWalk column_walk(const BandTarget& t, const Rect& dest, const Bitmap& bitmap, int32_t first, int32_t end);

struct RowPair {
  int64_t r0 = 0, r1 = 0;  // the texel rows above and below
  uint32_t fy = 0;         // the weight of r1 in 16.16 (r0 takes 65536 - fy)
};
RowPair row_pair(const Bitmap& bitmap, float v);

// The texture coordinate v of pixel row y of a destination rectangle.
inline float image_row_v(int32_t y, const Rect& dest) { return (static_cast<float>(y) + 0.5f - dest.y) / dest.h; }

// Rows [row0, row1) (within the target) of the RGBA bitmap stretched over `dest` at full
// opacity, columns [first, end): each row gets what blit(t, dest, bitmap, y, first, end,
// image_row_v(y, dest)) writes. `wide`: eight columns at a time (only where the processor has
// AVX2). An NV12 bitmap stops the program ("blit requires RGBA texels").
void blit_rows(const BandTarget& t, const Rect& dest, const Bitmap& bitmap, int32_t row0, int32_t row1,
               int32_t first, int32_t end, bool wide);

}  // namespace gfx::image
