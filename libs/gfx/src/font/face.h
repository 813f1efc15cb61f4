#pragma once
// A parsed font face: the font parser's face behind a lock of its own. The parser keeps the
// glyph being loaded inside the face object, so two threads must never load glyphs from one
// face at once; every call here takes the face's lock for that one call only.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "base/result.h"
#include "gfx/font_face.h"
#include "gfx/outline_face.h"

namespace gfx::font {

class Face {
 public:
  // Parses face 0 of an OpenType/TrueType file. `owner` keeps the bytes alive as long as the
  // face (null for bytes that live for the process). The error is the parser's cause.
  static base::Result<std::unique_ptr<Face>> parse(std::span<const std::uint8_t> bytes,
                                                   std::shared_ptr<const void> owner);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  std::uint32_t glyph_index(char32_t c) const;           // 0 when unmapped
  std::uint32_t glyph_count() const;
  std::int32_t advance_units(std::uint32_t glyph) const;  // horizontal advance in font units

  std::int32_t units_per_em() const { return upem_; }
  // Line metrics in font units: from the horizontal header when the font has one.
  bool has_horizontal_metrics() const { return has_hhea_; }
  std::int32_t ascender() const { return ascender_; }
  std::int32_t descender() const { return descender_; }

  // Rasterises a glyph at `scale` pixels per font unit with the baseline `a` pixels below the
  // top reference line (y grows downwards). The box is left = floor(xMin*scale),
  // right = ceil(xMax*scale), top = floor(a - yMax*scale), bottom = ceil(a - yMin*scale);
  // xmin = left, ymin = round(a - bottom). A glyph without outline, or whose box is not finite
  // or larger than `max_side` pixels either way, gives an empty raster with the advance.
  // Walks the unscaled outline of a glyph (font units, y up) into the sink; false when the
  // glyph has no outline. The sink runs under the face's lock and must not call the face.
  bool decompose(std::uint32_t glyph, OutlineSink& sink) const;

  GlyphRaster rasterize(std::uint32_t glyph, double scale, double a, float advance,
                        double max_side) const;

 private:
  Face() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::int32_t upem_ = 0;
  std::int32_t ascender_ = 0;
  std::int32_t descender_ = 0;
  bool has_hhea_ = false;
};

// The largest raster side we accept for a glyph drawn at `px`: generous for real fonts (wide
// ligatures reach a few ems), but it keeps a hostile font from asking for gigabytes.
double max_glyph_side(double px);

}  // namespace gfx::font
