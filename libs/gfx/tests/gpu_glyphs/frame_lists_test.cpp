// What a GPU frame gathers for its textures: monospace characters, proportional glyph keys and
// bitmaps, each once in first-seen order, without a device.

#include <gtest/gtest.h>

#include <vector>

#include "window/gpu/frame_lists.h"

namespace gfx::window::gpu {
namespace {

Bitmap pixel() { return *Bitmap::from_rgba(1, 1, bitmap::Bytes{1, 2, 3, 255}); }

TEST(GpuFrameLists, CharactersKeysAndBitmapsOnceEachInFirstSeenOrder) {
  Scene s;
  s.text({"ba b", {0, 0}, {1, 1, 1, 1}, 1, 0});
  s.push_opacity(0.5f);
  s.text({"abc\xff", {0, 1}, {1, 1, 1, 1}, 1, 0});  // a bad byte is U+FFFD
  s.pop_opacity();
  s.text({"Ab A", {0, 2}, {1, 1, 1, 1}, 1, 3, true});
  s.text({"A", {0, 3}, {1, 1, 1, 1}, 1, 3, false, true});
  const Bitmap a = pixel(), b = pixel();
  s.image({0, 0, 1, 1}, a);
  s.image({1, 0, 1, 1}, b);
  s.image({2, 0, 1, 1}, a);

  FrameLists lists;
  collect_frame_lists(s.commands, lists);
  EXPECT_EQ(lists.chars, (std::vector<char32_t>{U'b', U'a', U'c', U'\uFFFD'}));
  const std::vector<font::PropGlyphKey> keys{{U'A', 1, 0, 3, 8}, {U'b', 1, 0, 3, 8}, {U'A', 0, 1, 3, 8}};
  EXPECT_EQ(lists.keys, keys);
  ASSERT_EQ(lists.bitmaps.size(), 2u);
  EXPECT_EQ(lists.bitmaps[0]->id(), a.id());
  EXPECT_EQ(lists.bitmaps[1]->id(), b.id());

  // The next frame starts afresh.
  collect_frame_lists({}, lists);
  EXPECT_TRUE(lists.chars.empty() && lists.keys.empty() && lists.bitmaps.empty());
}

TEST(GpuFrameLists, SizeKeyIsEighthsOfARowFromOneTo64) {
  const std::pair<float, uint16_t> cases[] = {{0.05f, 1}, {0.0f, 1}, {-3.0f, 1}, {1.0f, 8},  {1.0625f, 9},
                                              {1.5f, 12}, {8.0f, 64}, {12.0f, 64}, {1e30f, 64}};
  for (auto [size, q] : cases) {
    Scene s;
    s.text({"x", {0, 0}, {1, 1, 1, 1}, size, 2});
    FrameLists lists;
    collect_frame_lists(s.commands, lists);
    ASSERT_EQ(lists.keys.size(), 1u) << size;
    EXPECT_EQ(lists.keys[0].q, q) << size;
  }
}

}  // namespace
}  // namespace gfx::window::gpu
