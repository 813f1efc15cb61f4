#pragma once
// Glyph rasters at the pixel scale of a zoom level, with per-thread caches.
//
// At zoom level z a character cell is 2z pixels wide and 4z high (z = 4 is 1.0x).
//
//   Monospace (font 0)  raster_mono_glyph, embolden_cell_glyph, mono_glyph_cached and accessors
//   Proportional        raster_prop_glyph, prop_glyph_cached, quantize_size and accessors
//   Helpers             embolden_rows, ascii_charset, spawn_prewarm
//
// Bold without a registered bold face is synthetic: strokes are widened to the right. Italic
// changes no raster (a slant comes only from a registered italic face). Cached glyphs are shared
// and immutable; each thread has its own caches, emptied whole once they pass 8,191 entries.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/geom.h"

namespace gfx::font {

using Coverage = std::shared_ptr<const std::vector<std::uint8_t>>;

// A monospace glyph: width = cell width (1 or 2) x 2z columns, height = 4z rows.
struct CellGlyph {
  Coverage bytes;  // never null
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A proportional glyph: left is the first column's offset from the pen, top the first row's
// offset below the top of the line. Empty glyphs have no bytes and all sizes 0.
struct PropGlyph {
  Coverage bytes;  // never null
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
};

// One proportional glyph request (the GPU atlas collects these per frame).
struct PropGlyphKey {
  std::uint32_t ch = 0;
  std::uint8_t bold = 0;
  std::uint8_t italic = 0;
  FontId font = 0;
  std::uint16_t q = 8;  // size in eighths of a cell row
  friend bool operator==(const PropGlyphKey&, const PropGlyphKey&) = default;
};

// ---- Monospace ------------------------------------------------------------------------------
// Coverage of c in a (cell_width(c) x 2z) by 4z bitmap, unstyled, uncached. Controls and the
// space are blank. z is clamped to 1..255.
std::vector<std::uint8_t> raster_mono_glyph(char32_t c, std::uint32_t z);
// The em size (or line height for a fallback face) raster_mono_glyph draws c at.
float mono_pixel_size(char32_t c, std::uint32_t z);
// Synthetic bold: (z + 2) / 4 passes of right dilation when bold and z >= 2; else unchanged.
std::vector<std::uint8_t> embolden_cell_glyph(std::vector<std::uint8_t> bytes, std::uint32_t z,
                                              bool bold);
CellGlyph mono_glyph_cached(char32_t c, std::uint32_t z, bool bold, bool italic);
CellGlyph mono_glyph(char32_t c, std::uint32_t z);
CellGlyph mono_glyph_styled(char32_t c, std::uint32_t z, bool bold, bool italic);

// ---- Proportional ---------------------------------------------------------------------------
// q = round(s x 8) clamped to 1..64 (NaN gives 1).
std::uint16_t quantize_size(float s);
// The glyph at size s (cell rows), shifted right by variant/4 pixel (variant taken modulo 4).
PropGlyph raster_prop_glyph(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                            std::uint8_t variant, float s);
PropGlyph prop_glyph_cached(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                            std::uint8_t variant, std::uint16_t q);
PropGlyph prop_glyph(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                     std::uint8_t variant);
PropGlyph prop_glyph_sized(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                           std::uint8_t variant, float size);

// ---- Helpers --------------------------------------------------------------------------------
// In-place right dilation: each pass sets every pixel (from the right, column 1 and up) to the
// max of itself and its left neighbour. bytes.size() must be a multiple of width.
void embolden_rows(std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t passes);
// U+0020..U+007E in order.
std::vector<char32_t> ascii_charset();
// Starts a detached thread that parses the code font ahead of the first frame.
void spawn_prewarm();

// Entries of this thread's caches (for tests and diagnostics).
std::size_t mono_cache_size();
std::size_t prop_cache_size();

}  // namespace gfx::font
