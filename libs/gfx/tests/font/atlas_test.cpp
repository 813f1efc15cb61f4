// The cell atlas and the proportional shelf atlas.
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/atlas.h"
#include "gfx/font.h"

using namespace gfx::font;
using gfx::FontId;

namespace {

// The atlas rectangle at (x, y) of size w x h, row by row.
std::vector<uint8_t> crop(const std::vector<uint8_t>& bytes, uint32_t stride, uint32_t x,
                          uint32_t y, uint32_t w, uint32_t h) {
  // Rows lie stride bytes apart: with stride 256, the rectangle at (8, 48) starts at byte 48 * 256
  // + 8 = 12296. Nothing is checked here, so the caller must pass a rectangle that lies inside the
  // bytes.
  std::vector<uint8_t> out;
  for (uint32_t r = 0; r < h; ++r) {
    auto row = bytes.begin() + static_cast<std::ptrdiff_t>((y + r) * stride + x);
    out.insert(out.end(), row, row + w);
  }
  return out;
}

TEST(CellAtlas, AsciiAtZoomFour) {
  const auto ascii = ascii_charset();
  ASSERT_EQ(ascii.size(), 95u);
  const CellSlots slots = cell_atlas_slots(ascii);
  // Slot 0 is reserved for the solid cell, so the 95 characters take 1 to 95. That makes 96 slots,
  // or 3 rows of 32.
  EXPECT_EQ(slots.next_free, 96u);
  EXPECT_EQ(slots.slots.at(U' '), 1u);
  EXPECT_EQ(slots.slots.at(U'~'), 95u);
  const CellAtlas atlas = build_cell_atlas(ascii, 4);
  EXPECT_EQ(atlas.rows_per_band, 3u);
  // A row holds 32 cells of 8 pixels, giving 256. The height is 4 bands of 3 rows of 16 pixels,
  // giving 192.
  EXPECT_EQ(atlas.width, 256u);
  EXPECT_EQ(atlas.height, 192u);
  ASSERT_EQ(atlas.bytes.size(), 256u * 192u);
  // Slot 0 of band 0 is solid; every band holds its style of every glyph at its slot.
  EXPECT_EQ(crop(atlas.bytes, 256, 0, 0, 8, 16), std::vector<uint8_t>(128, 255));
  // The four bands cover the four combinations of the two style flags: the first flag is on in
  // bands 1 and 3, the second in bands 2 and 3.
  for (uint32_t band = 0; band < 4; ++band) {
    for (char32_t c : {U'M', U'g', U'~'}) {
      const uint32_t k = slots.slots.at(c);
      const CellGlyph g = mono_glyph_styled(c, 4, band % 2 == 1, band >= 2);
      // A band is 48 pixels high here. '~' in slot 95 is in column 31 and row 2, so in band 3 its
      // cell starts at x 248, y 144 + 32 = 176.
      EXPECT_EQ(crop(atlas.bytes, 256, (k % 32) * 8, band * 48 + (k / 32) * 16, 8, 16), *g.bytes)
          << "band " << band << " char " << static_cast<char>(c);
    }
  }
}

// Even without characters one row per band remains for slot 0, so the height is 4 * 16 = 64. The
// byte counts show that the solid cell exists once, in the first band, and that the rest is blank.
TEST(CellAtlas, EmptyListHoldsOnlyTheSolidCell) {
  const CellAtlas atlas = build_cell_atlas({}, 4);
  EXPECT_EQ(atlas.rows_per_band, 1u);
  EXPECT_EQ(atlas.width, 256u);
  EXPECT_EQ(atlas.height, 64u);
  EXPECT_EQ(std::count(atlas.bytes.begin(), atlas.bytes.end(), 255), 8 * 16);
  EXPECT_EQ(std::count(atlas.bytes.begin(), atlas.bytes.end(), 0), 256 * 64 - 8 * 16);
}

// Slots are handed out in list order from 1. In "abca" the second 'a' takes slot 4 and replaces
// the entry for slot 1, which stays spent, so the next free slot is 5. Two equal wide characters
// likewise use 1 to 2 and 3 to 4, and the map keeps 3.
TEST(CellAtlas, SlotAssignment) {
  struct Case {
    const char* name;
    std::u32string chars;
    std::vector<std::pair<char32_t, uint32_t>> want;
    uint32_t next_free;
  } cases[] = {
      // 30 narrow characters fill slots 1..30; a wide one at slot 31 would straddle the row end.
      {"wide glyph skips column 31", std::u32string(U"abcdefghijklmnopqrstuvwxyzABCD") + U'\u4E2D' + U'x',
       {{U'D', 30}, {U'\u4E2D', 32}, {U'x', 34}}, 35},
      {"narrow glyph takes column 31", U"abcdefghijklmnopqrstuvwxyzABCDE\u4E2D",
       {{U'E', 31}, {U'\u4E2D', 32}}, 34},
      {"repeated character keeps its later slot", U"abca", {{U'a', 4}, {U'b', 2}}, 5},
      {"wide glyphs take two slots", U"\u4E2D\u4E2D\u6587", {{U'\u4E2D', 3}, {U'\u6587', 5}}, 7},
  };
  for (const auto& k : cases) {
    const std::vector<char32_t> list(k.chars.begin(), k.chars.end());
    const CellSlots s = cell_atlas_slots(list);
    for (auto [c, slot] : k.want) EXPECT_EQ(s.slots.at(c), slot) << k.name;
    EXPECT_EQ(s.next_free, k.next_free) << k.name;
  }
}

// The strict comparisons allow the closest legal neighbour: if a starts at x 0 with width 5, b on
// the same rows may start at 6, while 5 already counts as an overlap.
bool overlap_with_gap(const GlyphPlacement& a, const GlyphPlacement& b) {
  // Each rectangle keeps one empty column to its right and one empty row below.
  return a.x < b.x + b.width + 1 && b.x < a.x + a.width + 1 && a.y < b.y + b.height + 1 &&
         b.y < a.y + a.height + 1;
}

TEST(GlyphAtlas, PacksEveryVariantWithoutOverlap) {
  const FontId f = primary_font().value();
  const std::vector<PropGlyphKey> keys = {
      {U'A', 0, 0, f, 8}, {U'g', 1, 0, f, 8}, {U'W', 0, 0, f, 16}, {U' ', 0, 0, f, 8},
      {U'x', 0, 0, f, 200} /* q is clamped for drawing, kept in the key */};
  // A start row other than 0 separates the two coordinate systems: placements count from y0, while
  // the bytes begin at row 0. That is why y0 is subtracted before cropping.
  const uint32_t W = 64, y0 = 1000;
  const GlyphAtlas atlas = build_glyph_atlas(keys, 4, W, y0);
  EXPECT_EQ(atlas.width, W);
  ASSERT_EQ(atlas.bytes.size(), std::size_t{W} * atlas.height);
  // The space has no ink and gets no placement, which leaves 4 keys times 4 variants.
  EXPECT_EQ(atlas.placements.size(), 16u) << "four keys with ink, four variants each";
  std::vector<GlyphPlacement> all;
  for (const auto& [key, p] : atlas.placements) {
    EXPECT_NE(key.key.ch, U' ');
    // The extra 1 is the empty column that must also fit inside the atlas, as must the empty row
    // below.
    EXPECT_LE(p.x + p.width + 1, W);
    EXPECT_GE(p.y, y0);
    EXPECT_LE(p.y - y0 + p.height + 1, atlas.height);
    // Repeats the clamp used for drawing, so the key with q 200 is compared with the glyph drawn
    // at 64.
    const uint16_t q = std::clamp<uint16_t>(key.key.q, 1, 64);
    const PropGlyph g = prop_glyph_cached(key.key.ch, key.key.font, 4, key.key.bold, key.key.italic,
                                          key.variant, q);
    EXPECT_EQ(crop(atlas.bytes, W, p.x, p.y - y0, p.width, p.height), *g.bytes);
    EXPECT_EQ(p.left, g.left);
    EXPECT_EQ(p.top, g.top);
    // Comparing with the placements seen so far tests each pair once.
    for (const auto& q2 : all) EXPECT_FALSE(overlap_with_gap(p, q2));
    all.push_back(p);
  }
  // The lookup uses the unclamped 200, as a caller holding the original key would, with the last
  // variant.
  EXPECT_TRUE(atlas.placements.count(PlacedGlyphKey{{U'x', 0, 0, f, 200}, 3}));
}

TEST(GlyphAtlas, EmptyAndTooNarrow) {
  const FontId f = primary_font().value();
  const GlyphAtlas none = build_glyph_atlas({}, 4, 256, 0);
  EXPECT_EQ(none.height, 0u);
  EXPECT_TRUE(none.bytes.empty());
  // Glyphs wider than the atlas are left out; a narrow one after them goes on a fresh shelf.
  const std::vector<PropGlyphKey> keys = {{U'W', 0, 0, f, 64}, {U'.', 0, 0, f, 8}};
  const PropGlyph dot = prop_glyph_cached(U'.', f, 4, false, false, 0, 8);
  // A dot and its empty column take width + 1, so the single column left over cannot hold a second
  // dot.
  const uint32_t W = dot.width + 2;
  const GlyphAtlas narrow = build_glyph_atlas(keys, 4, W, 0);
  for (const auto& [key, p] : narrow.placements) {
    EXPECT_EQ(key.key.ch, U'.');
    EXPECT_EQ(p.x, 0u) << "each variant starts its own shelf";
  }
  // The loop above would also pass with no placements at all; this count shows that the four dots
  // are there.
  EXPECT_EQ(narrow.placements.size(), 4u);
  EXPECT_EQ(narrow.bytes.size(), std::size_t{W} * narrow.height);
  // A glyph that is left out must not open a shelf, so the height stays 0.
  const GlyphAtlas only_wide = build_glyph_atlas(std::span(keys).first(1), 4, W, 0);
  EXPECT_EQ(only_wide.height, 0u);
  EXPECT_TRUE(only_wide.placements.empty());
}

}  // namespace
