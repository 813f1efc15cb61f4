#pragma once
// Geometry of the layout engine, in character cells (fractional; a cell is 1 x 1 here whatever
// its pixel size, y grows downwards).
//
//   Rect   x, y (top-left corner), w, h: the scene's rectangle, so a placed box is drawn as is
//   Size   a width and a height: what measuring gives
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

}  // namespace ui::layout
