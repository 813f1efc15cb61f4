#pragma once
// Glyph outlines and metrics of one font file in font units, for typesetters that draw glyphs
// as vector paths (the math typesetter) instead of through the glyph rasters of font_face.h.
//
//   OutlineFace::parse   a font file whose bytes live for the process (built-in fonts)
//   glyph_index          character -> glyph id (0 when unmapped)
//   advance_units        horizontal advance in font units (none for ids past the last glyph)
//   outline              walks a glyph's contours into an OutlineSink, y up
//   builtin_math_font    the bytes of the built-in math font (DejaVu Math TeX Gyre)
//
// Safe from any thread: calls on one face are serialised by the face itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/result.h"
#include "gfx/geom.h"

namespace gfx::font {

class Face;

// Receives one outline: each contour starts with move_to and ends with close; a contour that
// returns to its start along a straight line ends with close alone (its start point is not
// repeated), one that returns along a curve ends with that curve.
class OutlineSink {
 public:
  virtual ~OutlineSink() = default;
  virtual void move_to(Vec2 p) = 0;
  virtual void line_to(Vec2 p) = 0;
  virtual void quad_to(Vec2 control, Vec2 p) = 0;
  virtual void curve_to(Vec2 control1, Vec2 control2, Vec2 p) = 0;
  virtual void close() = 0;
};

class OutlineFace {
 public:
  // Errors: the parser's cause, as for register_font.
  static base::Result<OutlineFace> parse(std::span<const std::uint8_t> bytes);

  std::uint32_t units_per_em() const;
  std::uint32_t glyph_count() const;
  std::uint32_t glyph_index(char32_t c) const;
  std::optional<std::int32_t> advance_units(std::uint32_t glyph) const;
  // False when the glyph has no outline (ids past the last glyph, empty or bitmap glyphs); the
  // sink then received nothing.
  bool outline(std::uint32_t glyph, OutlineSink& sink) const;

 private:
  std::shared_ptr<const Face> face_;
};

std::span<const std::uint8_t> builtin_math_font();

}  // namespace gfx::font
