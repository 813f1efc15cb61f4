// The lowering walk: a small tree lowered into a golden scene, the ids it paints under, culling
// that keeps hit records, stack layers, and the drag image.

#include "ui/runtime/lower/lower.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/lower_harness.h"

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::LowerHarness;
using test::TestMsg;
using Strings = std::vector<std::string>;

// Checks one small tree at three levels: where its text lands, which scene commands are pushed and
// in what order, and which records and focus entries are left for input.
TEST(Lowering, SmallFormGolden) {
  LowerHarness h;
  h.frame(
      [](Arena& a) {
        return column<TestMsg>(a)
            .padding(Padding::all(1))
            .gap(1)
            .child(text<TestMsg>(a, "Sign in"))
            .child(row<TestMsg>(a)
                       .gap(2)
                       .child(button<TestMsg>(a, "ok", TestMsg{"ok"}).width(SizeSpec::fixed(6)))
                       .child(toggle<TestMsg>(a, "keep", true, TestMsg{"keep"})));
      },
      20, 5);
  // Padding 1 and gap 1 put the title in row 1 and the controls in row 3. The button spans columns
  // 1 to 6, so its two-letter label, centred, starts at 1 + (6 - 2) / 2 = 3. The toggle starts at
  // 1 + 6 + 2 = 9, with its label two columns further on.
  EXPECT_EQ(h.grid(), (Strings{
                          "....................",
                          ".Sign in............",
                          "....................",
                          "...ok......keep.....",
                          "....................",
                      }));
  // Text, then the button's background and label, then the toggle's box, border, check mark
  // (clipped, transformed) and label.
  EXPECT_EQ(test::kinds(h.scene),
            "Text FillRect Text FillRect Border PushClipRect PushTransform Path PopTransform PopClip Text");
  // The column and the row leave no record. The text block leaves one but does not enter the focus
  // order, hence three records and two focus entries.
  ASSERT_EQ(h.records.size(), 3u);
  EXPECT_EQ(h.records[0].kind, HitKind::TextBlock);
  EXPECT_EQ(h.records[1].kind, HitKind::Button);
  EXPECT_EQ(h.records[1].press, TestMsg{"ok"});
  EXPECT_EQ(h.records[2].kind, HitKind::Toggle);
  EXPECT_EQ(h.focus.size(), 2u);
}

}  // namespace
}  // namespace ui::runtime::lower

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::LowerHarness;
using test::TestMsg;
using Strings = std::vector<std::string>;

// The exact values pin the hash itself, so a changed constant or step shows up here even if the
// ids stay distinct. The first two differ by index alone; the last check passes an id back in as
// the parent, to show that the parent counts too.
TEST(FallbackIds, FollowTheWordWiseFnvRule) {
  EXPECT_EQ(fallback_id(0, 0), 0x08328807b4eb6fedULL);
  EXPECT_EQ(fallback_id(0, 1), 0x08328707b4eb6e3aULL);
  EXPECT_NE(fallback_id(fallback_id(0, 0), 0), fallback_id(0, 0));
}

// The ids the records of a column's id-less text children get, for a list of labels.
std::vector<ElementId> child_ids(LowerHarness& h, std::vector<std::string> labels) {
  // The column leaves no record of its own, so the ids come back one per label and in the order of
  // the labels.
  h.frame(
      [&](Arena& a) {
        auto col = column<TestMsg>(a);
        for (const std::string& l : labels) col = std::move(col).child(text<TestMsg>(a, l));
        return col;
      },
      10, 5);
  std::vector<ElementId> ids;
  for (const auto& r : h.records) ids.push_back(r.id);
  return ids;
}

// Compares whole lists of ids between frames built with different labels. An id comes from the
// parent's id and the child's index, so a child keeps its id as long as nothing is added or
// removed before it.
TEST(FallbackIds, DependOnlyOnTheParentAndTheIndex) {
  LowerHarness h;
  const auto abc = child_ids(h, {"a", "b", "c"});
  ASSERT_EQ(abc.size(), 3u);
  EXPECT_EQ(abc, child_ids(h, {"a", "b", "c"})) << "the same tree, the same ids";
  EXPECT_NE(abc[0], abc[1]);
  const auto ab = child_ids(h, {"a", "b"});
  EXPECT_EQ(ab, (std::vector<ElementId>{abc[0], abc[1]})) << "removing a later sibling keeps the ids";
  // Here "b" moves from index 1 to index 0, so it no longer has the id it had in the first list.
  const auto bc = child_ids(h, {"b", "c"});
  EXPECT_NE(bc[0], abc[1]) << "removing an earlier sibling shifts them";
  // The root has fallback id 0 and the column is the root: its children derive from 0.
  EXPECT_EQ(abc[0], fallback_id(0, 0));
}

// The card moves from index 0 to index 1 of the root between the two frames. Its own id does not
// depend on that index, so the text inside it, still child 0 of "card", derives the same fallback
// id both times.
TEST(FallbackIds, AChildBelowAnOwnIdKeepsItsIdWhereverTheParentMoves) {
  LowerHarness h;
  auto card = [](Arena& a) { return column<TestMsg>(a).id("card").child(text<TestMsg>(a, "x")); };
  h.frame([&](Arena& a) { return column<TestMsg>(a).child(card(a)); }, 10, 5);
  // The card's text is the last element of the tree in both frames, so its record is at the back.
  const ElementId first = h.records.back().id;
  h.frame([&](Arena& a) { return column<TestMsg>(a).child(text<TestMsg>(a, "above")).child(card(a)); }, 10, 5);
  EXPECT_EQ(h.records.back().id, first);
  EXPECT_EQ(first, fallback_id(element_id("card"), 0));
}

TEST(Culling, ElementsOutsideTheClipPushNothingButKeepTheirRecords) {
  LowerHarness h;
  // Ten rows in a scroll container three rows tall: the content is laid out in full.
  h.frame(
      [](Arena& a) {
        auto list = column<TestMsg>(a);
        for (int i = 0; i < 10; ++i) {
          list = std::move(list).child(button<TestMsg>(a, "row " + std::to_string(i), TestMsg{std::to_string(i)})
                                           .height(SizeSpec::fixed(1)));
        }
        return column<TestMsg>(a).child(scroll<TestMsg>(a, std::move(list)).height(SizeSpec::fixed(3)));
      },
      12, 5);
  EXPECT_EQ(h.grid(), (Strings{
                          "..row 0.....",
                          "..row 1.....",
                          "..row 2.....",
                          "............",
                          "............",
                      }));
  std::size_t texts = 0;
  // Adds one for each command that holds a Text; a row's label is its one text, so the sum is the
  // number of labels drawn.
  for (const auto& c : h.scene.commands) texts += std::holds_alternative<gfx::scene::cmd::Text>(c);
  EXPECT_EQ(texts, 3u) << "only the three visible rows are drawn";
  ASSERT_EQ(h.records.size(), 11u) << "the scroll container and all ten rows";
  EXPECT_EQ(h.records[0].kind, HitKind::Scroll);
  EXPECT_EQ(h.records[0].extent_h, 10.0f) << "a scroll record's extent is its content";
  // Record 0 is the scroll container and rows 0 to 9 follow it, so record 5 is row 4, below the
  // three rows in view. Its visible rectangle has no height, while extent_h keeps the full height
  // of 1.
  EXPECT_EQ(h.records[5].rect.h, 0.0f) << "a culled row's record is the empty visible part";
  EXPECT_EQ(h.records[5].extent_h, 1.0f);
  // Rows out of view stay in the focus order, so focus can move on to a row that has not been
  // drawn.
  EXPECT_EQ(h.focus.size(), 10u);
  EXPECT_EQ(h.painted.size(), 13u) << "root, scroll container, list and ten rows";
}

// The box covers rows 4 to 7 of a frame five rows high, so just its first row is in view. The
// command still has the full 10x4 rectangle: culling drops an element that lies wholly outside and
// does not trim the others.
TEST(Culling, AnElementPartlyInsideIsDrawnWhole) {
  LowerHarness h;
  h.frame(
      [](Arena& a) {
        return column<TestMsg>(a).child(spacer<TestMsg>(a).height(SizeSpec::fixed(4))).child(
            column<TestMsg>(a).bg({1, 0, 0, 1}).height(SizeSpec::fixed(4)));
      },
      10, 5);
  ASSERT_EQ(h.scene.commands.size(), 1u);
  EXPECT_EQ(test::describe(h.scene.commands[0]), "FillRect 0,4 10x4 #ff0000ff r0");
}

// A stack's first child stays on the layer around it, and each later child takes the next number
// from a count that runs through the whole frame. The second stack's top therefore gets 3, not 1,
// and lies above everything in the first stack. What follows a stack is back on layer 0.
TEST(Stacks, EveryLaterChildOpensAHigherLayerAcrossTheFrame) {
  LowerHarness h;
  auto pressable = [](Arena& a, const char* name) { return spacer<TestMsg>(a).id(name).on_press(TestMsg{name}); };
  h.frame(
      [&](Arena& a) {
        return column<TestMsg>(a)
            .child(stack<TestMsg>(a).bg({1, 1, 1, 1}).border({1, 1, 1, 1})
                       .child(pressable(a, "base"))
                       .child(pressable(a, "scrim").layer_exempt())
                       .child(pressable(a, "top")))
            .child(stack<TestMsg>(a).child(pressable(a, "second-base")).child(pressable(a, "second-top")))
            .child(pressable(a, "after"));
      },
      10, 6);
  struct Want {
    const char* name;
    std::int32_t layer;
    // An exempt child still uses up a number: "scrim" takes 1, so "top" gets 2.
    bool exempt;
  } want[] = {{"base", 0, false}, {"scrim", 1, true}, {"top", 2, false},
              {"second-base", 0, false}, {"second-top", 3, false}, {"after", 0, false}};
  for (const Want& w : want) {
    const auto* r = h.record(element_id(w.name));
    ASSERT_NE(r, nullptr) << w.name;
    EXPECT_EQ(r->layer, w.layer) << w.name;
    EXPECT_EQ(r->layer_exempt, w.exempt) << w.name;
  }
  EXPECT_TRUE(h.scene.commands.empty()) << "a stack draws no background or border of its own";
}

// A row that can be dragged, painted as a filled rectangle.
Element<TestMsg> draggable(Arena& a, const char* name, std::uint64_t payload, gfx::Rgba colour) {
  return row<TestMsg>(a).id(name).bg(colour).height(SizeSpec::fixed(1)).drag_payload(payload);
}

// Two rows carry payload 7, and the later one in the tree becomes the image. The image is painted
// after the whole tree, moved by the pointer's way since the press: {5, 3} - {2, 1} = {3, 2}. Its
// fill keeps its own coordinates, 0,2, and the transform brings it to 3,2 + 0,2 = 3,4.
TEST(DragImage, TheLastElementWithThePressedPayloadIsCapturedAndFollowsThePointer) {
  LowerHarness h;
  h.state.press_state = Gesture{};
  h.state.press_state->payload = 7;
  h.state.press_state->start = {2, 1};
  h.state.pointer = gfx::Vec2{5, 3};
  h.state.drag_state.phase = DragState::Phase::OverNothing;
  h.frame(
      [](Arena& a) {
        return column<TestMsg>(a)
            .child(draggable(a, "first", 7, {1, 0, 0, 1}))
            .child(draggable(a, "other", 8, {0, 1, 0, 1}))
            .child(draggable(a, "second", 7, {0, 0, 1, 1}));
      },
      10, 4);
  ASSERT_TRUE(h.state.drag_image);
  // The owner is the payload of the press, not an element id.
  EXPECT_EQ(h.state.drag_image_owner, 7u);
  EXPECT_EQ(test::describe_all(h.scene), (Strings{
                                             "FillRect 0,0 10x1 #ff0000ff r0",
                                             "FillRect 0,1 10x1 #00ff00ff r0",
                                             "FillRect 0,2 10x1 #0000ffff r0",
                                             "PushTransform 1 0 0 1 3 2",
                                             "PushOpacity 0.8",
                                             "FillRect 0,2 10x1 #0000ffff r0",
                                             "PopOpacity",
                                             "PopTransform",
                                         }));
}

// Capturing and painting have separate conditions. Capture needs a press whose payload matches an
// enabled element; painting needs that and a drag phase other than Idle. The "pressed but not
// moved yet" case tells the two apart: an image is there, but the scene does not show it.
TEST(DragImage, IsNeitherCapturedNorPaintedWithoutAMatchingDrag) {
  struct Case {
    const char* name;
    bool press;
    std::uint64_t payload;
    DragState::Phase phase;
    bool disabled;
    bool captured;
    bool painted;
  } cases[] = {
      {"no press", false, 7, DragState::Phase::OverNothing, false, false, false},
      {"another payload", true, 9, DragState::Phase::OverNothing, false, false, false},
      {"pressed but not moved yet", true, 7, DragState::Phase::Idle, false, true, false},
      {"disabled source", true, 7, DragState::Phase::Over, true, false, false},
      {"dragging", true, 7, DragState::Phase::Over, false, true, true},
  };
  for (const Case& c : cases) {
    LowerHarness h;
    if (c.press) {
      h.state.press_state = Gesture{};
      h.state.press_state->payload = c.payload;
    }
    h.state.drag_state.phase = c.phase;
    h.frame([&](Arena& a) { return column<TestMsg>(a).child(draggable(a, "src", 7, {1, 1, 1, 1}).disabled(c.disabled)); },
            10, 2);
    EXPECT_EQ(h.state.drag_image != nullptr, c.captured) << c.name;
    // One command is the source row's own fill, which is drawn in every case. A painted image adds
    // five more: push transform, push opacity, the fill again, and the two pops.
    EXPECT_EQ(h.scene.commands.size(), c.painted ? 6u : 1u) << c.name;
  }
}

// The press with payload 7 is still set in the second frame, but no element there carries that
// payload. The image and its owner must go all the same, or the pointer would drag a picture of an
// element that has left the tree.
TEST(DragImage, IsEmptiedBeforeEveryWalk) {
  LowerHarness h;
  h.state.press_state = Gesture{};
  h.state.press_state->payload = 7;
  h.frame([](Arena& a) { return draggable(a, "src", 7, {1, 1, 1, 1}); }, 10, 2);
  ASSERT_TRUE(h.state.drag_image);
  h.frame([](Arena& a) { return spacer<TestMsg>(a); }, 10, 2);
  EXPECT_FALSE(h.state.drag_image);
  EXPECT_FALSE(h.state.drag_image_owner);
}

// The source starts at row 5 of a frame three rows high. It is culled and pushes no commands, so a
// matching press finds nothing to capture.
TEST(DragImage, AnElementOutsideTheClipLeavesNothingToCapture) {
  LowerHarness h;
  h.state.press_state = Gesture{};
  h.state.press_state->payload = 7;
  h.frame(
      [](Arena& a) {
        return column<TestMsg>(a).child(spacer<TestMsg>(a).height(SizeSpec::fixed(5))).child(
            draggable(a, "src", 7, {1, 1, 1, 1}));
      },
      10, 3);
  EXPECT_FALSE(h.state.drag_image);
}

// A record notes how far its element reaches above and left of the visible part, so a report
// can say which part of an element in a scrolled page is in view; a memo's replay keeps it.
TEST(HiddenPart, IsWhatTheClipHidesAboveAndLeftOfTheRecord) {
  // The spacer covers rows 5 to 25 of the content. Scrolled by 8, the view shows rows 8 to 18, so
  // 8 - 5 = 3 rows are hidden above and 10 are visible. Scrolled by 40, the hidden part is 40 - 5
  // = 35, more than the spacer's own height of 20: the distance is not capped. An element below
  // the view has nothing hidden above it.
  struct Case {
    const char* name;
    float scrolled;         // the scroll container's offset down
    gfx::Vec2 hidden;       // of the 20-high spacer that starts 5 rows into the content
    float visible_h;
  } const cases[] = {
      {"in view whole", 0, {0, 0}, 5},  // the view is 10 high: rows 5 to 10 of the content
      {"top cut off", 8, {0, 3}, 10},
      {"below the view", -30, {0, 0}, 0},  // an offset the runtime would clamp, given as it is
      {"scrolled past", 40, {0, 35}, 0},
  };
  for (const Case& c : cases) {
    for (const bool memo : {false, true}) {
      LowerHarness h;
      // A new memo for each case and mode, so a replay can come just from round one of the same
      // case and not from another scroll offset.
      LowerMemo<TestMsg> lower_memo;
      if (memo) h.memo = &lower_memo;
      // Gives the case's offset for whichever scroll area asks, in place of the offsets kept in
      // the state.
      auto offsets = [&](const Node&, const layout::ScrollArea&, float, float) { return gfx::Vec2{0, c.scrolled}; };
      auto build = [](Arena& a) {
        auto content = column<TestMsg>(a)
                           .child(spacer<TestMsg>(a).height(SizeSpec::fixed(5)))
                           .child(spacer<TestMsg>(a).height(SizeSpec::fixed(20)).id("part"))
                           .memo_key(9);
        return scroll<TestMsg>(a, std::move(content)).height(SizeSpec::fixed(10));
      };
      for (int round = 0; round < 2; ++round) h.frame(build, 12, 10, 1.0f / 60.0f, offsets);  // the second replays
      const HitRecord<TestMsg>* r = h.record(element_id("part"));
      ASSERT_NE(r, nullptr) << c.name;
      EXPECT_EQ(r->hidden.x, c.hidden.x) << c.name << " memo " << memo;
      EXPECT_EQ(r->hidden.y, c.hidden.y) << c.name << " memo " << memo;
      EXPECT_EQ(r->rect.h, c.visible_h) << c.name << " memo " << memo;
      // The extent stays at the full 20 rows however little is in view, so hidden and extent_h
      // together place the visible part within the element.
      EXPECT_EQ(r->extent_h, 20.0f) << c.name;
    }
  }
}

}  // namespace
}  // namespace ui::runtime::lower
