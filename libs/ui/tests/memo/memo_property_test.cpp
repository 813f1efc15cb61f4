// Random trees: with every key in the memo, a second arrangement (all hits except subtrees that
// hold a scroll element) gives the boxes a fresh arrangement gives, and every box tree has the
// shape of its element tree, with plain and with NaN, infinite and huge sizes.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../../fuzz/layout_tree.h"
#include "ui/layout/memo.h"

namespace ui::layout {
namespace {

using testing::random_tree;
using testing::same_boxes;
using testing::same_shape;
using testing::TreeBytes;

std::vector<std::uint8_t> bytes_for(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(600);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

TEST(MemoProperty, HitsGiveWhatAFreshArrangementGives) {
  auto offsets = [](const element::Node&, const ScrollArea&, float, float) { return gfx::Vec2{1, 2}; };
  int hits_seen = 0;
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    const std::vector<std::uint8_t> data = bytes_for(seed);
    element::Arena arena;
    TreeBytes in{data};
    std::uint64_t key = 1;
    const element::Element<int> tree = random_tree<int>(arena, in, false, 5, key);
    const bool snap = seed & 1;
    const Rect rect{0, 0, 60, 30};
    const LayoutBox fresh = arrange_memo(tree, rect, offsets, snap, nullptr);
    ASSERT_TRUE(same_shape(tree, fresh)) << "seed " << seed;
    LayoutMemo memo;
    const LayoutBox first = arrange_memo(tree, rect, offsets, snap, &memo);
    const std::uint64_t counter = memo.use_counter();
    const LayoutBox second = arrange_memo(tree, rect, offsets, snap, &memo);
    EXPECT_TRUE(same_boxes(fresh, first)) << "seed " << seed;
    EXPECT_TRUE(same_boxes(fresh, second)) << "seed " << seed;
    EXPECT_EQ(memo.open_marks(), 0u);
    if (key > 1 && memo.use_counter() - counter < 2 * (key - 1)) ++hits_seen;
  }
  EXPECT_GT(hits_seen, 30) << "enough trees had memo hits to matter";
}

TEST(MemoProperty, OddSizesKeepTheShape) {
  auto offsets = [](const element::Node&, const ScrollArea& a, float w, float h) { return gfx::Vec2{w - a.rect.w, h}; };
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    const std::vector<std::uint8_t> data = bytes_for(seed + 10000);
    element::Arena arena;
    TreeBytes in{data};
    std::uint64_t key = 1;
    const element::Element<int> tree = random_tree<int>(arena, in, true, 5, key);
    (void)intrinsic_size(tree);
    (void)measure(tree, 40);
    LayoutMemo memo;
    for (const Rect r : {Rect{0, 0, 60, 30}, Rect{0, 0, 60, 30}, Rect{1e30f, -5, 3.4e38f, 0}}) {
      const LayoutBox b = arrange_memo(tree, r, offsets, seed & 1, &memo);
      ASSERT_TRUE(same_shape(tree, b)) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace ui::layout
