#pragma once
// Faces and glyph rasters: which face draws a character, its metrics at a pixel size, and its
// coverage raster. The face objects themselves are private to the library (they wrap the font
// parser); callers hold them only through FaceRef.
//
//   FaceRef            kind 0: a registered font or the code font; kind 1: a fallback face
//   face_for_char      the face that draws a character in a font
//   advance_at         advance in pixels at a pixel size
//   line_metrics_at    (ascender, descender) in pixels at a pixel size
//   rasterize_glyph    8-bit coverage of a character at a pixel size
//
// Pixel sizes mean the em size for kind 0 and the ascender-to-descender height for kind 1.

#include <cstdint>
#include <vector>

#include "gfx/geom.h"

namespace gfx::font {

class Face;  // private: src/font/face.h

struct FaceRef {
  enum class Kind : std::uint8_t { Font = 0, Fallback = 1 };
  Kind kind = Kind::Font;
  const Face* face = nullptr;  // never null in a FaceRef handed out; lives for the process
  friend bool operator==(const FaceRef&, const FaceRef&) = default;
};

// One rasterised glyph. bytes is width x height coverage, row-major without gaps (0 empty,
// 255 full). xmin: offset of the left column from the pen; ymin: offset of the bottom row above
// the baseline (negative below it); advance in pixels.
struct GlyphRaster {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t xmin = 0;
  std::int32_t ymin = 0;
  float advance = 0.0f;
};

struct LineMetrics {
  float ascender = 0.0f;
  float descender = 0.0f;  // negative below the baseline
};

// The face that draws c in font id: the font itself when it maps c, else a fallback face that
// maps c, else the font (which draws its missing-glyph symbol).
FaceRef face_for_char(char32_t c, FontId id);
// Whether the face has a glyph for c (glyph id not 0).
bool face_maps(FaceRef f, char32_t c);
float advance_at(FaceRef f, char32_t c, float px);
LineMetrics line_metrics_at(FaceRef f, float px);
// Glyphs whose box is absurd for the size (a malformed font) give an empty raster that keeps
// its advance, so no font can make us allocate without bound.
GlyphRaster rasterize_glyph(FaceRef f, char32_t c, float px);

// The built-in code font (font 0), parsed once on first use.
FaceRef code_font();

}  // namespace gfx::font
