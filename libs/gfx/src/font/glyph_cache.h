#pragma once
// This thread's glyph caches seen from the drawing code: entries by reference, with the box of
// their inked (non-zero) coverage bytes, so that drawing a glyph costs no reference-count
// traffic and visits no empty margin.
//
// A reference stays valid until the next lookup of the same family on this thread (a lookup may
// drop the entries unused since the cache last turned over; see glyph.cpp); more exactly, as long
// as that family's count of turns stays the same.

#include <cstdint>
#include <vector>

#include "gfx/glyph.h"

namespace gfx::font {

// Rows [y0, y1) and columns [x0, x1) hold every non-zero byte; all zero for a blank glyph.
struct GlyphInk {
  std::uint32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// The drawing code's scratch slot of an entry: the glyph's whole box already painted in one
// colour over one flat background pixel (kept with the entry, so it goes when the entry goes).
struct TintedGlyph {
  Rgba color;
  std::uint32_t background = 0;
  bool valid = false;
  std::vector<std::uint32_t> pixels;
};

struct CachedCell {
  CellGlyph glyph;
  GlyphInk ink;
  mutable TintedGlyph tinted;
};
struct CachedProp {
  PropGlyph glyph;
  GlyphInk ink;
  mutable TintedGlyph tinted;
};

const CachedCell& mono_glyph_entry(char32_t c, std::uint32_t z, bool bold, bool italic);
// How often this thread's cache of each family has turned over (dropping its older entries).
std::uint64_t mono_cache_turns();
std::uint64_t prop_cache_turns();

const CachedProp& prop_glyph_entry(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                                   std::uint8_t variant, std::uint16_t q);

}  // namespace gfx::font
