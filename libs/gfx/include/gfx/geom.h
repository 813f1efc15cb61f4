#pragma once
// Small value types shared by every part of the graphics library.
//
//   Vec2    a point or offset, 32-bit floats
//   Rect    x, y (top-left corner), w, h (size); y points down
//   Rgba    straight (not premultiplied) colour, components 0..1
//   Affine  2x3 transform: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty)
//   FontId  16-bit font handle, 0 = the built-in cell font
//   Polyline  ordered points; closed shapes repeat their first point
//
// Scene geometry is in character cells (fractional). Equality is IEEE per field: 0 == -0 and a
// NaN field makes a value unequal even to itself.

#include <cstdint>
#include <vector>

namespace gfx {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Affine {
  float a = 1.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 1.0f;
  float tx = 0.0f;
  float ty = 0.0f;

  static constexpr Affine identity() { return Affine{}; }
  static constexpr Affine translate(float dx, float dy) { return Affine{1, 0, 0, 1, dx, dy}; }

  // The image of a point, evaluated in 32-bit float left to right.
  constexpr Vec2 apply(Vec2 p) const { return Vec2{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  // Scale and translation only. A NaN b or c does not count as aligned.
  constexpr bool axis_aligned() const { return b == 0.0f && c == 0.0f; }

  friend bool operator==(const Affine&, const Affine&) = default;
};

// t * m: m is applied first, then t, so a pushed transform works in the coordinates of the
// enclosing one.
constexpr Affine operator*(const Affine& t, const Affine& m) {
  return Affine{t.a * m.a + t.c * m.b,           t.b * m.a + t.d * m.b,
                t.a * m.c + t.c * m.d,           t.b * m.c + t.d * m.d,
                t.a * m.tx + t.c * m.ty + t.tx,  t.b * m.tx + t.d * m.ty + t.ty};
}

using FontId = std::uint16_t;

// Output of flattening and input of stroking, filling and clip masks.
using Polyline = std::vector<Vec2>;

}  // namespace gfx
