// The cell atlas (monospace glyphs in four style bands) and the shelf-packed proportional atlas.
#include "gfx/atlas.h"

#include <algorithm>

#include "gfx/font.h"
#include "hash_mix.h"

namespace gfx::font {
namespace {
// Packs glyph bitmaps into sheets of one byte per pixel in two ways. The cell atlas first gives
// each character a slot, then draws that slot once in each style band, so one slot number serves
// all four styles. The proportional atlas fills shelves from left to right in key order and
// records where each glyph landed.
std::uint32_t clamp_zoom(std::uint32_t z) { return z < 1 ? 1 : (z > 255 ? 255 : z); }
}  // namespace

std::size_t PlacedGlyphKeyHash::operator()(const PlacedGlyphKey& k) const noexcept {
  // For a valid scalar the character ends at bit 52, so a variant of 0 to 3 (bits 61 and 62) and
  // the style flags land on unused bits before the mix.
  std::uint64_t h = (static_cast<std::uint64_t>(k.key.ch) << 32) |
                    (std::uint64_t{k.key.font} << 16) | k.key.q;
  h ^= (std::uint64_t{k.variant} << 61) ^ (std::uint64_t{k.key.bold} << 59) ^
       (std::uint64_t{k.key.italic} << 58);
  return static_cast<std::size_t>(mix64(h));
}

// A wide glyph takes two slots: with 16 slots per row, one due at slot 15 moves to 16 and leaves
// 15 empty. A repeated character takes new slots and its last position wins.
CellSlots cell_atlas_slots(std::span<const char32_t> chars) {
  CellSlots out;
  std::uint32_t k = 1;  // slot 0 holds the solid cell
  for (char32_t c : chars) {
    const std::uint32_t w = cell_width(c);
    // A double-width glyph never straddles the end of a slot row.
    if (k % kCellAtlasSlotsPerRow == kCellAtlasSlotsPerRow - 1 && w == 2) ++k;
    out.slots[c] = k;
    k += w;
  }
  out.next_free = k;
  return out;
}

CellAtlas build_cell_atlas(std::span<const char32_t> chars, std::uint32_t z) {
  z = clamp_zoom(z);
  const CellSlots slots = cell_atlas_slots(chars);
  CellAtlas atlas;
  atlas.rows_per_band = std::max<std::uint32_t>(
      (slots.next_free + kCellAtlasSlotsPerRow - 1) / kCellAtlasSlotsPerRow, 1);
  const std::uint32_t cw = 2 * z, ch = 4 * z, R = atlas.rows_per_band;
  atlas.width = kCellAtlasSlotsPerRow * cw;
  atlas.height = 4 * ch * R;
  atlas.bytes.assign(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
  for (std::uint32_t y = 0; y < ch; ++y) {
    std::fill_n(atlas.bytes.begin() + static_cast<std::ptrdiff_t>(y) * atlas.width, cw, 255);
  }
  for (std::uint32_t band = 0; band < 4; ++band) {
    const bool bold = band % 2 == 1, italic = band >= 2;
    for (char32_t c : chars) {
      const std::uint32_t k = slots.slots.at(c);
      const CellGlyph g = mono_glyph_cached(c, z, bold, italic);
      const std::uint32_t x0 = (k % kCellAtlasSlotsPerRow) * cw;
      // With z = 4 and two rows per band, slot row 1 of band 2 starts at pixel row 2 * 16 * 2 + 16
      // = 80.
      const std::uint32_t y0 = band * ch * R + (k / kCellAtlasSlotsPerRow) * ch;
      // Cuts the glyph at the sheet's right edge; the excess would otherwise run on into the next
      // pixel line.
      const std::uint32_t w = std::min(g.width, atlas.width - x0);
      for (std::uint32_t y = 0; y < g.height; ++y) {
        std::copy_n(g.bytes->begin() + static_cast<std::ptrdiff_t>(y) * g.width, w,
                    atlas.bytes.begin() + static_cast<std::ptrdiff_t>(y0 + y) * atlas.width + x0);
      }
    }
  }
  return atlas;
}

GlyphAtlas build_glyph_atlas(std::span<const PropGlyphKey> keys, std::uint32_t z,
                             std::uint32_t width, std::uint32_t y_offset) {
  GlyphAtlas atlas;
  atlas.width = width;
  std::uint64_t x = 0, y = 0, shelf = 0;
  bool placed_any = false;
  for (const PropGlyphKey& key : keys) {
    for (std::uint8_t v = 0; v < 4; ++v) {
      // Only the drawn size is clamped: the placement keeps the caller's key, so q = 0 is drawn as
      // 1 but found under 0.
      const std::uint16_t q = std::clamp<std::uint16_t>(key.q, 1, 64);
      const PropGlyph g = prop_glyph_cached(key.ch, key.font, z, key.bold != 0, key.italic != 0, v, q);
      if (g.width == 0 || g.height == 0) continue;
      // The extra 1 keeps an empty column after the glyph: at width 64, x = 50 and a 14-wide glyph
      // need 65, so a new shelf starts.
      if (x + g.width + 1 > width) {
        y += shelf + 1;
        x = 0;
        shelf = 0;
      }
      if (std::uint64_t{g.width} + 1 > width) continue;  // fits no shelf
      shelf = std::max<std::uint64_t>(shelf, g.height);
      placed_any = true;
      const std::size_t need = static_cast<std::size_t>((shelf + y + 1) * width);
      if (atlas.bytes.size() < need) atlas.bytes.resize(need, 0);
      for (std::uint32_t row = 0; row < g.height; ++row) {
        std::copy_n(g.bytes->begin() + static_cast<std::ptrdiff_t>(row) * g.width, g.width,
                    atlas.bytes.begin() + static_cast<std::ptrdiff_t>((y + row) * width + x));
      }
      // y_offset shifts only the recorded position, not the bytes. Empty or overwide glyphs get no
      // entry.
      atlas.placements[PlacedGlyphKey{key, v}] =
          GlyphPlacement{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y + y_offset),
                         g.width, g.height, g.left, g.top};
      x += g.width + 1;
    }
  }
  atlas.height = placed_any ? static_cast<std::uint32_t>(shelf + y + 1) : 0;
  atlas.bytes.resize(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
  return atlas;
}

}  // namespace gfx::font
