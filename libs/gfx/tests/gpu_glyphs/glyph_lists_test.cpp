// When the GPU glyph texture is rebuilt and from which lists, without a device: the creation
// atlas, new characters and keys, the 1024-entry restarts, and the texture-size limit, with no
// rebuild when the lists would come out unchanged.

#include <gtest/gtest.h>

#include <vector>

#include "gfx/atlas.h"
#include "gfx/glyph.h"
#include "window/gpu/glyph_atlas.h"

namespace gfx::window::gpu {
namespace {

// The record as the renderer is created with it: printable ASCII at zoom 4, no keys.
GlyphAtlasRecord creation_record() {
  GlyphAtlasRecord r;
  r.chars = font::ascii_charset();
  r.cell_slots = font::cell_atlas_slots(r.chars).slots;
  r.zoom = 4;
  return r;
}

// The record after a build from `lists` (what update_glyph_atlas stores).
void adopt(GlyphAtlasRecord& r, const GlyphLists& lists, uint32_t zoom) {
  r.chars = lists.chars;
  r.keys = lists.keys;
  r.key_set.clear();
  for (const font::PropGlyphKey& k : r.keys) r.key_set.insert({k, 0});
  r.cell_slots = font::cell_atlas_slots(r.chars).slots;
  r.zoom = zoom;
}

std::vector<font::PropGlyphKey> keys(uint32_t first, uint32_t count) {
  std::vector<font::PropGlyphKey> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back({first + i, 0, 0, 1, 8});
  return out;
}

constexpr uint32_t kBig = 16384;

TEST(GpuGlyphLists, AsciiAtCreationZoomNeedsNothingAndAnotherZoomRebuildsTheSameList) {
  const GlyphAtlasRecord r = creation_record();
  const std::vector<char32_t> text{U'a', U'b', U'~'};
  EXPECT_FALSE(plan_glyph_lists(r, 4, text, {}, kBig));
  const auto z5 = plan_glyph_lists(r, 5, text, {}, kBig);
  ASSERT_TRUE(z5);
  EXPECT_EQ(z5->chars, font::ascii_charset());
}

TEST(GpuGlyphLists, NewCharacterIsAppended) {
  const GlyphAtlasRecord r = creation_record();
  const std::vector<char32_t> text{U'a', U'\u00e9'};
  const auto plan = plan_glyph_lists(r, 4, text, {}, kBig);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->chars.size(), 96u);
  EXPECT_EQ(plan->chars.back(), U'\u00e9');
}

TEST(GpuGlyphLists, PassingTheLimitRestartsFromAsciiAndTheFrame) {
  GlyphAtlasRecord r = creation_record();
  for (char32_t c = 0x4e00; r.chars.size() < 1024; ++c) r.chars.push_back(c);  // CJK, 2 slots each
  r.cell_slots = font::cell_atlas_slots(r.chars).slots;
  const std::vector<char32_t> text{U'a', U'\u00e9'};
  const auto plan = plan_glyph_lists(r, 4, text, {}, kBig);
  ASSERT_TRUE(plan);
  std::vector<char32_t> want = font::ascii_charset();
  want.push_back(U'\u00e9');
  EXPECT_EQ(plan->chars, want);
}

TEST(GpuGlyphLists, AFrameWithMoreCharactersThanTheTextureHoldsDoesNotRebuildEveryFrame) {
  // At zoom 4 a slot row is 64 texels high: a 128-texel texture holds 2 rows, 64 slots.
  EXPECT_EQ(cell_slot_capacity(4, 128), 64u);
  GlyphAtlasRecord r = creation_record();
  std::vector<char32_t> text;
  for (char32_t c = 0x4e00; c < 0x4e00 + 200; ++c) text.push_back(c);
  auto plan = plan_glyph_lists(r, 4, text, {}, 256);  // 4 rows: 128 slots
  ASSERT_TRUE(plan);
  EXPECT_LE(font::cell_atlas_slots(plan->chars).next_free, 128u);
  adopt(r, *plan, 4);
  EXPECT_FALSE(plan_glyph_lists(r, 4, text, {}, 256));  // the same outcome: kept
}

TEST(GpuGlyphLists, KeysGrowThenRestartFromAllOfTheFramesKeys) {
  GlyphAtlasRecord r = creation_record();
  const auto first = keys(0x41, 10);
  auto plan = plan_glyph_lists(r, 4, {}, first, kBig);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->keys, first);
  adopt(r, *plan, 4);
  EXPECT_FALSE(plan_glyph_lists(r, 4, {}, first, kBig));
  // 1100 new keys: the list would pass 1024, so it becomes the frame's keys, every one of them.
  const auto many = keys(0x1000, 1100);
  plan = plan_glyph_lists(r, 4, {}, many, kBig);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->keys, many);
  adopt(r, *plan, 4);
  EXPECT_FALSE(plan_glyph_lists(r, 4, {}, many, kBig));
}

}  // namespace
}  // namespace gfx::window::gpu
