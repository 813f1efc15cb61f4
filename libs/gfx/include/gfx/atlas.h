#pragma once
// Glyph atlases for the GPU renderer: the cell atlas of monospace glyphs in four style bands
// and the shelf-packed proportional atlas. Both are built on demand and owned by the caller.
//
// Cell atlas: 32 slots per row, each slot one cell (2z x 4z); slot 0 of band 0 is a solid cell
// for filled areas; a double-width glyph takes two slots and never straddles a row end. Bands
// are regular, bold, italic, bold-italic, each R slot rows high.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "gfx/glyph.h"

namespace gfx::font {

inline constexpr std::uint32_t kCellAtlasSlotsPerRow = 32;

struct CellSlots {
  std::unordered_map<char32_t, std::uint32_t> slots;  // character -> slot index
  std::uint32_t next_free = 1;
};

struct CellAtlas {
  std::vector<std::uint8_t> bytes;  // width x height coverage
  std::uint32_t slots_per_row = kCellAtlasSlotsPerRow;
  std::uint32_t rows_per_band = 1;  // R
  std::uint32_t width = 0;          // 64z
  std::uint32_t height = 0;         // 16z x R
};

struct GlyphPlacement {
  std::uint32_t x = 0;
  std::uint32_t y = 0;  // includes the caller's y offset
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  friend bool operator==(const GlyphPlacement&, const GlyphPlacement&) = default;
};

// A key of the proportional atlas: the glyph request (q as the caller gave it) and the variant.
struct PlacedGlyphKey {
  PropGlyphKey key;
  std::uint8_t variant = 0;
  friend bool operator==(const PlacedGlyphKey&, const PlacedGlyphKey&) = default;
};
struct PlacedGlyphKeyHash {
  std::size_t operator()(const PlacedGlyphKey& k) const noexcept;
};

struct GlyphAtlas {
  std::vector<std::uint8_t> bytes;  // width x height coverage
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::unordered_map<PlacedGlyphKey, GlyphPlacement, PlacedGlyphKeyHash> placements;
};

CellSlots cell_atlas_slots(std::span<const char32_t> chars);
// z is clamped to 1..255.
CellAtlas build_cell_atlas(std::span<const char32_t> chars, std::uint32_t z);
// Packs every key in the four subpixel variants into shelves of the given width, with a
// one-pixel gap right of and below each glyph. Glyphs of zero size or too wide are left out.
GlyphAtlas build_glyph_atlas(std::span<const PropGlyphKey> keys, std::uint32_t z,
                             std::uint32_t width, std::uint32_t y_offset);

}  // namespace gfx::font
