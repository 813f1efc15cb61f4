#pragma once
// Geometry of the layout engine, in character cells (fractional; a cell is 1 x 1 here whatever
// its pixel size, y grows downwards).
//
//   Rect   x, y (top-left corner), w, h: the scene's rectangle, so a placed box is drawn as is
//   Size   a width and a height: what measuring gives
//   kFitTolerance   how far a width may pass a limit and still fit it
//
// Equality is IEEE per field (a NaN field makes a value unequal to itself).

#include "gfx/geom.h"

namespace ui::layout {

using gfx::Rect;

struct Size {
  float w = 0.0f;
  float h = 0.0f;
  friend bool operator==(const Size&, const Size&) = default;
};

// Cells by which a measured width may exceed a limit and still fit: every comparison of a width
// with a limit allows it (wrapping texts and wrap containers, fitting a prefix, cutting a painted
// line, a text input's shown window), so sums of fractional advances that land a rounding error
// past the limit still fit.
inline constexpr float kFitTolerance = 0.001f;

}  // namespace ui::layout
