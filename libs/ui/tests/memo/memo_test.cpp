// The layout memo: hits at a new position, misses on size, snap and shape, subtrees holding a
// scroll element, nested keys, least-recently-used eviction at 512 entries, clear.
//
// A hit is told apart from a fresh arrangement by changing a text's length but not the key:
// a hit still has the old width.

#include "ui/layout/memo.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "ui/element/element.h"
#include "ui/layout/layout.h"

namespace ui::layout {
namespace {

using element::SizeSpec;
using E = element::Element<int>;

// Each test gets its own arena and memo, so entries and the use counter start anew. Within a test,
// trees built one after the other share the memo, which lets a second tree with the same key be
// answered from the first one's entry.
class Memo : public ::testing::Test {
 protected:
  // A keyed column holding one text.
  E keyed(std::uint64_t key, const char* t) {
    return element::column<int>(arena).memo_key(key).child(element::text<int>(arena, t));
  }
  // Uses the fixture's memo and no scroll offsets. Tests that need another memo, none at all or
  // their own offset function call arrange_memo directly.
  LayoutBox place(const element::Node& n, Rect r, bool snap = false) {
    return arrange_memo(n, r, ScrollOffsetFn::none(), snap, &memo);
  }
  // The width the column's text was given: 3 when arranged from "abc", 6 from "abcdef".
  static float text_width(const Box& b) { return b.children.at(0).rect.w; }

  element::Arena arena;
  LayoutMemo memo;
};

TEST_F(Memo, SameKeySizeAndSnapElsewhereIsAHitMovedToTheNewPlace) {
  E first = keyed(7, "abc");
  (void)place(first, Rect{0, 0, 20, 5});
  E second = keyed(7, "abcdef");
  const LayoutBox b = place(second, Rect{3, 4, 20, 5});
  EXPECT_EQ(b.rect, (Rect{3, 4, 20, 5}));
  // The stored text box was at 0, 0 and is shifted by 3, 4. Its width is still 3 although the text
  // now has six characters, which proves the hit.
  EXPECT_EQ(b.children[0].rect, (Rect{3, 4, 3, 1})) << "the stored boxes, moved";
  EXPECT_EQ(b.content_size, (Size{20, 5}));
  EXPECT_EQ(memo.open_marks(), 0u);
}

TEST_F(Memo, SizeSnapOrShapeChangedIsAMiss) {
  struct Case {
    const char* name;
    Rect rect;
    bool snap;
    bool extra_child;  // same key, one more child
  };
  const Case cases[] = {
      {"another width", {0, 0, 21, 5}, false, false},
      {"another height", {0, 0, 20, 6}, false, false},
      {"snap changed", {0, 0, 20, 5}, true, false},
      {"another shape", {0, 0, 20, 5}, false, true},
  };
  for (const Case& c : cases) {
    // A new memo for each case, so that an entry written by an earlier case cannot answer this
    // one.
    LayoutMemo fresh;
    E first = keyed(7, "abc");
    (void)arrange_memo(first, Rect{0, 0, 20, 5}, ScrollOffsetFn::none(), false, &fresh);
    E second = keyed(7, "abcdef");
    if (c.extra_child) second = std::move(second).child(element::text<int>(arena, "x"));
    const LayoutBox b = arrange_memo(second, c.rect, ScrollOffsetFn::none(), c.snap, &fresh);
    // 6 is the width of the new text, so the boxes were not taken from the entry made for "abc".
    EXPECT_EQ(text_width(b), 6.0f) << c.name;
    EXPECT_EQ(b.children.size(), c.extra_child ? 2u : 1u) << c.name;
    // The entry now holds the new arrangement.
    const MemoEntry* e = fresh.entry(7);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->width, c.rect.w) << c.name;
    EXPECT_EQ(e->height, c.rect.h) << c.name;
    EXPECT_EQ(e->snap, c.snap) << c.name;
    // The miss rewrote the entry under key 7 instead of adding a second one.
    EXPECT_EQ(fresh.size(), 1u) << c.name;
  }
}

// A stale key must not hand lowering a scroll element without its child box.
TEST_F(Memo, AKindChangedUnderTheSameKeyIsAMiss) {
  E first = element::column<int>(arena).memo_key(3).child(element::text<int>(arena, "abc"));
  (void)place(first, Rect{0, 0, 20, 5});
  // Key, size, snap and number of children all match the first tree; only the kind of the child
  // differs, so the fingerprint alone has to cause the miss.
  E second = element::column<int>(arena).memo_key(3).child(element::scroll<int>(arena, element::text<int>(arena, "x")));
  const LayoutBox b = place(second, Rect{0, 0, 20, 5});
  ASSERT_EQ(b.children.size(), 1u);
  EXPECT_EQ(b.children[0].children.size(), 1u) << "the scroll element has its child box";
  EXPECT_NE(shape_fingerprint(first), shape_fingerprint(second));
  // The fingerprint covers neither the key nor the text: key 3 with "abc" equals key 9 with a
  // longer text. That is why changing only a text's length still hits in these tests.
  EXPECT_EQ(shape_fingerprint(first), shape_fingerprint(keyed(9, "a longer text")));
}

TEST_F(Memo, ASubtreeHoldingAScrollNeverHitsButKeepsItsEntry) {
  auto tree = [&](const char* t) {
    return element::column<int>(arena).memo_key(1).child(
        element::row<int>(arena).child(element::scroll<int>(arena, element::text<int>(arena, t))));
  };
  E first = tree("abc");
  (void)place(first, Rect{0, 0, 20, 5});
  const MemoEntry* e = memo.entry(1);
  ASSERT_NE(e, nullptr);
  // The entry exists without a box, so a lookup has nothing to return and the subtree is arranged
  // again.
  EXPECT_FALSE(e->box.has_value());
  E second = tree("abcdef");
  const LayoutBox b = place(second, Rect{0, 0, 20, 5});
  EXPECT_EQ(b.children[0].children[0].rect.w, 6.0f) << "arranged afresh from the longer text";
  EXPECT_EQ(memo.size(), 1u);
  const std::uint64_t before = memo.use_counter();
  (void)memo.lookup(1, Rect{0, 0, 20, 5}, false, shape_fingerprint(second));
  // The counter goes up by one and the entry takes the new value, although the lookup cannot hit.
  // Such entries therefore age like the others.
  EXPECT_EQ(memo.entry(1)->last_use, before + 1) << "refreshed by the lookup";
  // The scroll element's own key is marked too.
  E keyed_scroll = element::scroll<int>(arena, element::text<int>(arena, "x")).memo_key(2);
  (void)place(keyed_scroll, Rect{0, 0, 5, 5});
  ASSERT_NE(memo.entry(2), nullptr);
  EXPECT_FALSE(memo.entry(2)->box.has_value());
  EXPECT_EQ(memo.open_marks(), 0u);
}

TEST_F(Memo, KeysInsideAScrolledChildStillHit) {
  auto tree = [&](const char* t) {
    return element::column<int>(arena).memo_key(1).child(element::scroll<int>(arena, keyed(2, t)));
  };
  E first = tree("abc");
  (void)place(first, Rect{0, 0, 20, 5});
  E second = tree("abcdef");
  const LayoutBox b = place(second, Rect{0, 0, 20, 5});
  // The path goes from the outer column to the scroll element to the keyed column inside it. The
  // outer key must be arranged again because it holds the scroll, but key 2 holds none and keeps
  // its old width of 3.
  EXPECT_EQ(text_width(b.children[0].children[0]), 3.0f) << "the inner entry hit";
  EXPECT_FALSE(memo.entry(1)->box.has_value());
  EXPECT_TRUE(memo.entry(2)->box.has_value());
}

TEST_F(Memo, AnOuterHitDoesNotTouchInnerEntries) {
  auto tree = [&](const char* t) { return element::column<int>(arena).memo_key(1).child(keyed(2, t)); };
  E first = tree("abc");
  (void)place(first, Rect{0, 0, 20, 5});
  // Read before the second arrangement, to be compared after the outer hit.
  const std::uint64_t inner_use = memo.entry(2)->last_use;
  E second = tree("abcdef");
  const LayoutBox b = place(second, Rect{0, 0, 20, 5});
  EXPECT_EQ(text_width(b.children[0]), 3.0f);
  // An outer hit returns the stored boxes without going down the tree, so key 2 is not looked up.
  // An inner entry can thus grow old while the entry around it stays in use.
  EXPECT_EQ(memo.entry(2)->last_use, inner_use);
  EXPECT_EQ(memo.entry(1)->last_use, memo.use_counter());
}

TEST_F(Memo, LookupCountsAndRefreshesEvenOnAMiss) {
  E first = keyed(5, "abc");
  (void)place(first, Rect{0, 0, 20, 5});
  const std::uint64_t before = memo.use_counter();
  // The entry was stored at width 20, so asking for 30 misses, yet the use is counted and the
  // entry refreshed.
  EXPECT_FALSE(memo.lookup(5, Rect{0, 0, 30, 5}, false, shape_fingerprint(first)).has_value());
  EXPECT_EQ(memo.use_counter(), before + 1);
  EXPECT_EQ(memo.entry(5)->last_use, before + 1);
  // A key that was not stored advances the counter as well.
  EXPECT_FALSE(memo.lookup(99, Rect{0, 0, 30, 5}, false, 0).has_value());
  EXPECT_EQ(memo.use_counter(), before + 2);
  // A NaN size never matches, not even itself.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  E nan = keyed(6, "abc");
  (void)place(nan, Rect{0, 0, kNaN, 5});
  // NaN compares unequal to itself, so the stored width cannot match even though key, snap and
  // shape do.
  EXPECT_FALSE(memo.lookup(6, Rect{0, 0, kNaN, 5}, false, shape_fingerprint(nan)).has_value());
}

TEST_F(Memo, The513thKeyEvictsTheLeastRecentlyUsed) {
  const Box box{{}, Rect{0, 0, 1, 1}, Size{1, 1}};
  // Fills the memo exactly, with key 1 the oldest. The last argument is the shape, and the lookup
  // below must pass the same 0 to hit.
  for (std::uint64_t k = 1; k <= LayoutMemo::kCapacity; ++k) memo.insert(k, Rect{0, 0, 1, 1}, false, box, false, 0);
  EXPECT_EQ(memo.size(), 512u);
  // Only the size has to agree, not the position, so 5, 5 still hits. Key 2 is now the oldest and
  // is the one to go on the next insert.
  EXPECT_TRUE(memo.lookup(1, Rect{5, 5, 1, 1}, false, 0).has_value());  // key 1 is now recent
  memo.insert(1000, Rect{0, 0, 1, 1}, false, box, false, 0);
  EXPECT_EQ(memo.size(), 512u);
  EXPECT_NE(memo.entry(1), nullptr);
  EXPECT_EQ(memo.entry(2), nullptr) << "the least recently used";
  EXPECT_NE(memo.entry(1000), nullptr);
  // Writing an existing key does not evict.
  memo.insert(3, Rect{0, 0, 2, 2}, false, box, false, 0);
  EXPECT_EQ(memo.size(), 512u);
  // Apart from key 3 itself, key 4 is the oldest entry here, so it would be the first to suffer
  // from a needless eviction.
  EXPECT_NE(memo.entry(4), nullptr);
  // Scroll-holding entries take their places too.
  for (std::uint64_t k = 2000; k < 2000 + LayoutMemo::kCapacity; ++k) memo.insert(k, Rect{}, false, box, true, 0);
  EXPECT_EQ(memo.size(), 512u);
  EXPECT_EQ(memo.entry(1000), nullptr);
}

TEST_F(Memo, ClearDropsEveryEntryAndKeepsCounting) {
  E first = keyed(7, "abc");
  (void)place(first, Rect{0, 0, 20, 5});
  const std::uint64_t before = memo.use_counter();
  memo.clear();
  EXPECT_EQ(memo.size(), 0u);
  EXPECT_EQ(memo.use_counter(), before);
  E second = keyed(7, "abcdef");
  // Key, size, snap and shape are as before, so only the clearing explains the new width.
  EXPECT_EQ(text_width(place(second, Rect{0, 0, 20, 5})), 6.0f);
}

TEST_F(Memo, WithoutAMemoOrAKeyEverythingIsArranged) {
  E first = keyed(7, "abc");
  (void)place(first, Rect{0, 0, 20, 5});
  E second = keyed(7, "abcdef");
  // The fixture's memo holds a matching entry, but a call given no memo cannot use it.
  EXPECT_EQ(text_width(arrange_memo(second, Rect{0, 0, 20, 5}, ScrollOffsetFn::none(), false, nullptr)), 6.0f);
  E unkeyed = element::column<int>(arena).child(element::text<int>(arena, "abcdef"));
  EXPECT_EQ(text_width(place(unkeyed, Rect{0, 0, 20, 5})), 6.0f);
  // Still only key 7: the call without a memo and the column without a key stored nothing.
  EXPECT_EQ(memo.size(), 1u);
}

TEST_F(Memo, MarksStayBalancedWhenArrangingThrows) {
  // The scroll element lies below two keyed columns, so its offset is asked for, and the exception
  // thrown, while both keys are still being arranged.
  E tree = element::column<int>(arena).memo_key(1).child(
      element::column<int>(arena).memo_key(2).child(element::scroll<int>(arena, element::text<int>(arena, "x"))));
  auto throwing = [](const element::Node&, const ScrollArea&, float, float) -> gfx::Vec2 {
    throw std::runtime_error("no offsets");
  };
  EXPECT_THROW(arrange_memo(tree, Rect{0, 0, 10, 10}, throwing, false, &memo), std::runtime_error);
  EXPECT_EQ(memo.open_marks(), 0u);
  // With no mark left open there is nothing to take off, and pop_mark answers false.
  EXPECT_FALSE(memo.pop_mark());
}

}  // namespace
}  // namespace ui::layout
