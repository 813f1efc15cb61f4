// The boxes of an arrangement live in one array owned by its LayoutBox: copies are deep and
// outlive their source, a move hands the array over, and the array grows under an arrangement
// without leaving any box's children behind. The sanitizers turn any list left pointing into
// freed memory into a failure.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "../../fuzz/layout_tree.h"
#include "ui/element/element.h"
#include "ui/layout/layout.h"
#include "ui/layout/memo.h"

namespace ui::layout {
namespace {

using E = element::Element<int>;

// Keeping the root of a temporary arrangement would leave its children dangling.
static_assert(!std::is_constructible_v<Box, LayoutBox&&>);
static_assert(std::is_constructible_v<Box, const LayoutBox&>);
static_assert(std::is_trivially_copyable_v<Box>);

// A column of `width` rows of two texts each, nested `depth` deep in stacks and scrolls.
E boxes_test_tree(element::Arena& a, int width, int depth) {
  E inner = element::column<int>(a).gap(1);
  for (int i = 0; i < width; ++i) {
    E row = element::row<int>(a).child(element::text<int>(a, "ab")).child(element::text<int>(a, "c"));
    inner = std::move(inner).child(std::move(row));
  }
  for (int i = 0; i < depth; ++i) {
    inner = i % 2 == 0 ? element::stack<int>(a).child(std::move(inner)).child(element::spacer<int>(a))
                       : element::scroll<int>(a, std::move(inner));
  }
  return inner;
}

std::size_t boxes_in(const Box& b) {
  std::size_t n = 1;
  for (const Box& c : b.children) n += boxes_in(c);
  return n;
}

// Every rect of `moved` is that of `from` moved by (dx, dy), content sizes unchanged.
bool moved_by(const Box& from, const Box& moved, float dx, float dy) {
  if (from.children.size() != moved.children.size() || !(from.content_size == moved.content_size)) return false;
  if (!(moved.rect == Rect{from.rect.x + dx, from.rect.y + dy, from.rect.w, from.rect.h})) return false;
  for (std::size_t i = 0; i < from.children.size(); ++i) {
    if (!moved_by(from.children[i], moved.children[i], dx, dy)) return false;
  }
  return true;
}

TEST(LayoutBoxes, CopiesAndMovesKeepEveryBox) {
  element::Arena arena;
  const E tree = boxes_test_tree(arena, 30, 6);
  const Rect rect{1, 2, 40, 12};
  const LayoutBox want = arrange(tree, rect, ScrollOffsetFn::none(), false);
  ASSERT_EQ(boxes_in(want), 6 + 3 + 1 + 30 * 3);  // wrappers, spacers, the column, the rows
  ASSERT_EQ(want.box_count(), boxes_in(want));

  std::optional<LayoutBox> source(arrange(tree, rect, ScrollOffsetFn::none(), false));
  const LayoutBox copied(*source);
  LayoutBox assigned;
  assigned = *source;
  LayoutBox self = *source;
  const LayoutBox& alias = self;
  self = alias;
  source.reset();  // the copies hold boxes of their own
  EXPECT_EQ(copied, want);
  EXPECT_EQ(assigned, want);
  EXPECT_EQ(self, want);

  LayoutBox moved(std::move(assigned));
  EXPECT_EQ(moved, want);
  EXPECT_TRUE(assigned.children.empty());  // NOLINT(bugprone-use-after-move): the source is left empty
  LayoutBox target = arrange(tree, Rect{0, 0, 5, 5}, ScrollOffsetFn::none(), false);
  target = std::move(moved);
  EXPECT_EQ(target, want);

  // A subtree copied out of an arrangement, moved by an offset, outlives it.
  std::optional<LayoutBox> whole(arrange(tree, rect, ScrollOffsetFn::none(), false));
  const LayoutBox part(whole->children[0], gfx::Vec2{-1, 3});
  const LayoutBox part_here(whole->children[0]);
  whole.reset();
  EXPECT_TRUE(moved_by(want.children[0], part, -1, 3));
  EXPECT_EQ(part_here, want.children[0]);
  EXPECT_EQ(part.box_count(), boxes_in(want.children[0]));
}

TEST(LayoutBoxes, EqualityLooksAtEveryBox) {
  element::Arena arena;
  const E tree = boxes_test_tree(arena, 3, 2);
  const LayoutBox a = arrange(tree, Rect{0, 0, 20, 10}, ScrollOffsetFn::none(), false);
  EXPECT_EQ(a, arrange(tree, Rect{0, 0, 20, 10}, ScrollOffsetFn::none(), false));
  // A wider rect: the same shape with other rects.
  EXPECT_NE(a, arrange(tree, Rect{0, 0, 21, 10}, ScrollOffsetFn::none(), false));
  const Box leaf{{}, Rect{0, 0, 20, 10}, Size{20, 10}};
  EXPECT_NE(Box(a), leaf);
  EXPECT_EQ(LayoutBox(leaf), leaf);
  EXPECT_THROW((void)a.children.at(a.children.size()), std::out_of_range);
  EXPECT_EQ(&a.children.at(0), &a.children.front());
  EXPECT_EQ(&a.children.back(), a.children.end() - 1);
}

// A thread's first arrangement starts with room for a few boxes, so its array grows many times
// while boxes already stored hold lists into it; memo hits copied in grow it too. Flat, deep and
// random trees must come out as they do on a thread whose array is already large.
TEST(LayoutBoxes, GrowingTheArrayKeepsEveryList) {
  element::Arena arena;
  std::vector<E> trees;
  trees.push_back(boxes_test_tree(arena, 400, 0));
  trees.push_back(boxes_test_tree(arena, 2, 300));
  std::uint64_t key = 1;
  std::vector<std::vector<std::uint8_t>> bytes;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    std::mt19937 rng(seed);
    bytes.emplace_back(800);
    for (auto& b : bytes.back()) b = static_cast<std::uint8_t>(rng());
    testing::TreeBytes in{bytes.back()};
    trees.push_back(testing::random_tree<int>(arena, in, false, 6, key));
  }
  const Rect rect{0, 0, 80, 40};
  std::vector<LayoutBox> here;
  for (const E& t : trees) here.push_back(arrange(t, rect, ScrollOffsetFn::none(), true));
  for (std::size_t i = 0; i < trees.size(); ++i) {
    // A fresh thread for each tree, so each starts from an empty array; the memo is filled on the
    // first arrangement and copied from on the second.
    std::thread([&] {
      LayoutMemo memo;
      const LayoutBox fresh = arrange_memo(trees[i], rect, ScrollOffsetFn::none(), true, &memo);
      EXPECT_TRUE(testing::same_boxes(fresh, here[i])) << "tree " << i;
    }).join();
    std::thread([&] {
      LayoutMemo memo;
      (void)arrange_memo(trees[i], rect, ScrollOffsetFn::none(), true, &memo);
      std::thread([&] {
        const LayoutBox hits = arrange_memo(trees[i], rect, ScrollOffsetFn::none(), true, &memo);
        EXPECT_TRUE(testing::same_boxes(hits, here[i])) << "tree " << i;
      }).join();
    }).join();
  }
}

}  // namespace
}  // namespace ui::layout
