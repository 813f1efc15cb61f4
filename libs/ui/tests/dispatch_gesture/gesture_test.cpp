#include <gtest/gtest.h>

#include "../support/dispatch_bench.h"
#include "ui/runtime/cursor.h"

namespace ui::test {
namespace {

using V = std::vector<Msg>;
using element::DragPhase;
using element::PointerEvent;
using element::PointerPhase;

const char* phase_name(PointerPhase p) {
  switch (p) {
    case PointerPhase::Press: return "press";
    case PointerPhase::Drag: return "drag";
    case PointerPhase::Release: return "release";
    case PointerPhase::Hover: return "hover";
  }
  return "?";
}

// Answers every phase but Hover with "<name> <phase> x,y"; on press only when `capture`.
Record pointer_record(runtime::ElementId id, gfx::Rect r, std::string name, bool capture = true) {
  Record h = rec(id, r);
  h.own_extras().on_pointer = cb<PointerEvent>([name, capture](PointerEvent e) -> std::optional<Msg> {
    if (e.phase == PointerPhase::Hover) return std::nullopt;
    if (e.phase == PointerPhase::Press && !capture) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %g,%g", name.c_str(), phase_name(e.phase), e.x, e.y);
    return std::string(buf);
  });
  return h;
}

Record drop_target(runtime::ElementId id, gfx::Rect r, std::string name) {
  Record h = rec(id, r);
  h.own_extras().on_drop_target = cb<std::uint64_t, DragPhase>([name](std::uint64_t payload, DragPhase p) -> std::optional<Msg> {
    const char* phases[] = {"enter", "leave", "drop"};
    return name + " " + phases[int(p)] + " " + std::to_string(payload);
  });
  return h;
}

TEST(Gesture, ClickSendsPressOnReleaseAndFocusesUnlessExempt) {
  for (bool exempt : {false, true}) {
    DispatchBench b;
    b.add(on_layer(button(1, {0, 0, 10, 1}, "ok"), 0, exempt));
    EXPECT_EQ(b.send({down(2, 0.5f)}), V{});
    EXPECT_EQ(b.send({up(2.5f, 0.5f)}), V{"ok"});
    EXPECT_EQ(b.state.focus, exempt ? std::nullopt : std::optional<runtime::ElementId>(1));
  }
}

TEST(Gesture, ReleaseOutsideDismissesTheTopmostRecordElsewhere) {
  DispatchBench b;
  b.add(button(1, {0, 0, 10, 1}, "page button"));
  Record scrim = on_layer(rec(2, {0, 0, 80, 25}), 1);
  b.add(scrim);
  Record panel = on_layer(rec(3, {20, 5, 20, 10}), 1);
  panel.own_extras().dismiss = "close panel";
  b.add(panel);
  Record menu = on_layer(rec(4, {60, 0, 10, 5}), 1);
  menu.own_extras().dismiss = "close menu";
  b.add(menu);
  b.add(on_layer(button(5, {22, 6, 6, 1}, "save"), 1));
  // Press on the modal's button, release beside it but inside the panel: the panel contains the
  // point and is passed over; the menu elsewhere is dismissed.
  EXPECT_EQ(b.send({down(23, 6.5f), up(30, 6.5f)}), V{"close menu"});
  // Empty space (the scrim): the topmost record not containing the point with a dismiss message.
  EXPECT_EQ(b.send({down(5, 20), up(5, 20)}), V{"close menu"});
  EXPECT_EQ(b.send({down(61, 1), up(61, 1)}), V{"close panel"});
}

TEST(Gesture, OneCellFromThePressIsADrag) {
  struct Case {
    float dx, dy;
    bool click;
  } cases[] = {{0.9f, 0.0f, true}, {0.0f, 0.9f, true}, {-0.9f, 0.9f, true}, {1.0f, 0.0f, false}, {0.0f, -1.0f, false}};
  for (const Case& c : cases) {
    DispatchBench b;
    b.add(button(1, {0, 0, 20, 3}, "ok"));
    const V got = b.send({down(5, 1.5f), move(5 + c.dx, 1.5f + c.dy), up(5 + c.dx, 1.5f + c.dy)});
    EXPECT_EQ(got, c.click ? V{"ok"} : V{}) << c.dx << "," << c.dy;
  }
}

TEST(Gesture, PointerCallbackCapturesThePointer) {
  DispatchBench b;
  Record slider = pointer_record(1, {10, 5, 20, 1}, "slider");
  slider.in_focus_order = true;
  b.add(slider);
  b.add(button(2, {40, 5, 10, 1}, "other"));
  EXPECT_EQ(b.send({down(12, 5.5f)}), V{"slider press 2,0.5"});
  EXPECT_EQ(b.state.focus, 1u);
  EXPECT_EQ(b.send({move(45, 5.5f), move(50, 7)}), (V{"slider drag 35,0.5", "slider drag 40,2"}));
  EXPECT_EQ(b.state.hovered, std::nullopt);  // no hover while captured
  EXPECT_EQ(b.send({up(45, 5.5f)}), V{"slider release 35,0.5"});
  EXPECT_EQ(b.state.pressed, std::nullopt);
}

TEST(Gesture, PointerCallbackThatDeclinesThePressDoesNotCapture) {
  DispatchBench b;
  Record r = pointer_record(1, {0, 0, 10, 1}, "row", false);
  r.press = "row pressed";
  b.add(r);
  EXPECT_EQ(b.send({down(1, 0.5f), up(1, 0.5f)}), V{"row pressed"});  // no Release: nothing was captured
  EXPECT_EQ(b.state.pressed, std::nullopt);
}

TEST(Gesture, DisabledButtonIsNotATarget) {
  DispatchBench b;
  Record card = rec(1, {0, 0, 20, 5});
  card.press = "card";
  b.add(card);
  b.add(rec(2, {1, 1, 10, 1}, HitKind::Button));  // disabled: no press, not in the focus order
  EXPECT_EQ(b.send({down(2, 1.5f), up(2, 1.5f)}), V{"card"});
}

// A card lying over the page on an exempt layer (a toast), with a text on it, over a button, a
// scroll bar and a dismissable panel: when the card blocks the pointer, nothing beneath it takes
// a click, a secondary click or the hover, on the card's text or its padding, and the cursor
// does not promise a click; beside the card, and when it does not block, the page answers.
TEST(Gesture, ACardThatBlocksThePointerHidesWhatLiesBeneath) {
  using gfx::window::CursorKind;
  struct Probe {
    const char* name;
    gfx::Vec2 at;
    bool on_card;
    bool on_bar;
  } probes[] = {{"the card's text", {8, 1.5f}, true, false},
                {"the card's padding", {6, 0.5f}, true, false},
                {"the scroll bar under the card", {19.5f, 1.5f}, true, true},
                {"beside the card", {2, 1.5f}, false, false}};
  for (bool blocks : {true, false}) {
    for (const Probe& p : probes) {
      SCOPED_TRACE(std::string(p.name) + (blocks ? "" : ", the card not blocking"));
      DispatchBench b;
      Record page = rec(1, {0, 0, 20, 10}, HitKind::Scroll);
      page.extent_h = 40;
      b.add(page);
      Record beneath = button(2, {0, 0, 20, 3}, "pressed beneath");
      beneath.own_extras().secondary_click = "menu beneath";
      b.add(beneath);
      Record panel = rec(3, {40, 0, 10, 5});
      panel.own_extras().dismiss = "dismissed";
      b.add(panel);
      Record card = on_layer(rec(4, {5, 0, 16, 3}), 1, true);
      card.blocks_pointer = blocks;
      b.add(card);
      b.add(on_layer(rec(5, {7, 1, 10, 1}, HitKind::TextBlock), 1, true));

      const bool hidden = blocks && p.on_card;
      b.send({move(p.at.x, p.at.y)});
      EXPECT_EQ(b.state.hovered, hidden ? std::optional<runtime::ElementId>(4) : std::optional<runtime::ElementId>(2));
      EXPECT_EQ(runtime::cursor_kind(b.state, std::span<const Record>(b.records)) == CursorKind::Pointer, !hidden);
      const bool bar = p.on_bar && !hidden;
      EXPECT_EQ(b.send({down(p.at.x, p.at.y)}), V{});
      EXPECT_EQ(b.state.scrollbar_drag.axis != runtime::ScrollbarDrag::kNoAxis, bar);
      EXPECT_EQ(b.send({up(p.at.x, p.at.y)}), hidden || bar ? V{} : V{"pressed beneath"}) << "never a dismiss";
      EXPECT_EQ(b.send({secondary(p.at.x, p.at.y)}), hidden ? V{} : V{"menu beneath"});
    }
  }
}

TEST(Gesture, DragAndDropBetweenTargets) {
  DispatchBench b;
  Record source = rec(1, {0, 0, 10, 2});
  source.drag_payload = 42;
  b.add(source);
  b.add(drop_target(2, {20, 0, 10, 5}, "A"));
  b.add(drop_target(3, {40, 0, 10, 5}, "B"));
  EXPECT_EQ(b.send({down(1, 1), move(5, 1)}), V{});
  EXPECT_EQ(b.send({move(21, 1)}), V{"A enter 42"});
  EXPECT_EQ(b.state.hovered, 2u);
  EXPECT_EQ(b.send({move(22, 1), move(41, 1)}), (V{"A leave 42", "B enter 42"}));
  EXPECT_EQ(b.send({up(42, 1)}), V{"B drop 42"});
  EXPECT_EQ(b.state.drag_state, runtime::DragState{});

  EXPECT_EQ(b.send({down(1, 1), move(21, 1), move(35, 1), up(35, 1)}), (V{"A enter 42", "A leave 42"}));
  // Released outside the target the last move was over: it is told Leave.
  EXPECT_EQ(b.send({down(1, 1), move(21, 1), up(35, 1)}), (V{"A enter 42", "A leave 42"}));
}

TEST(Gesture, CanvasPressReportsSquareUnits) {
  DispatchBench b;
  Record canvas = pointer_record(1, {10, 2, 20, 10}, "canvas");
  canvas.kind = HitKind::Canvas;
  b.add(canvas);
  EXPECT_EQ(b.send({down(14, 3)}), V{"canvas press 2,1"});
}

TEST(Gesture, DragOverPaintedTextSelectsCellsAndCopiesOnRelease) {
  DispatchBench b;
  b.add(rec(1, {0, 0, 40, 10}, HitKind::TextBlock));
  b.send({down(10.7f, 3.2f), move(2.5f, 5.9f)});
  ASSERT_TRUE(b.state.selection);
  EXPECT_EQ(b.state.selection->from, (runtime::TextSelection::Cell{10, 3}));
  EXPECT_EQ(b.state.selection->to, (runtime::TextSelection::Cell{2, 5}));
  EXPECT_EQ(b.state.selection->bounds, std::nullopt);  // the base layer is not bounded
  EXPECT_FALSE(b.state.copy_requested);
  b.send({up(2.5f, 5.9f)});
  EXPECT_TRUE(b.state.copy_requested);
  b.send({down(1, 1)});
  EXPECT_FALSE(b.state.selection.has_value());
}

TEST(Gesture, SelectionInsideAModalIsBoundedByItsContent) {
  DispatchBench b;
  b.add(rec(1, {0, 0, 80, 25}, HitKind::TextBlock));
  b.add(on_layer(rec(2, {10, 4, 30, 2}, HitKind::TextBlock), 1));
  b.add(on_layer(button(3, {10, 8, 8, 1}, "ok"), 1));
  b.add(on_layer(rec(4, {0, 0, 80, 25}), 1));  // a plain scrim without anything: not content
  b.send({down(12, 4.5f), move(60, 20)});
  ASSERT_TRUE(b.state.selection);
  EXPECT_EQ(b.state.selection->bounds, (gfx::Rect{10, 4, 30, 5}));
}

TEST(Gesture, ClickInATextInputPlacesTheCaretAndDragSelects) {
  DispatchBench b;
  b.add(text_input(1, {0, 0, 20, 1}, "hello world"));
  const std::uint64_t serial = b.state.ime_serial;
  b.send({down(4.2f, 0.5f), up(4.2f, 0.5f)});
  EXPECT_EQ(b.state.focus, 1u);
  EXPECT_EQ(b.state.carets[1], 2u);
  EXPECT_EQ(b.state.ime_serial, serial + 1);
  b.send({down(3, 0.5f), move(9.6f, 0.5f)});
  EXPECT_EQ(b.state.anchors[1], 1u);
  EXPECT_EQ(b.state.carets[1], 8u);
  b.send({up(10, 0.5f)});
  EXPECT_EQ(b.state.carets[1], 8u);
  EXPECT_EQ(b.state.anchors[1], 1u);
}

// A pointer-up that never arrived: the next press lets the old capturer go (it is told Release)
// and is itself an ordinary click.
TEST(Gesture, LostReleaseDoesNotSwallowTheNextClick) {
  DispatchBench b;
  b.add(pointer_record(1, {0, 0, 10, 1}, "slider"));
  b.add(button(2, {20, 0, 10, 1}, "ok"));
  EXPECT_EQ(b.send({down(1, 0.5f)}), V{"slider press 1,0.5"});
  EXPECT_EQ(b.send({down(21, 0.5f)}), V{"slider release 21,0.5"});
  EXPECT_EQ(b.state.pressed, std::nullopt);
  EXPECT_EQ(b.send({up(21, 0.5f)}), V{"ok"});
}

TEST(Gesture, LostReleaseDuringAPayloadDragLeavesTheTarget) {
  DispatchBench b;
  Record source = rec(1, {0, 0, 10, 2});
  source.drag_payload = 7;
  b.add(source);
  b.add(drop_target(2, {20, 0, 10, 5}, "A"));
  EXPECT_EQ(b.send({down(1, 1), move(21, 1)}), V{"A enter 7"});
  EXPECT_EQ(b.send({down(50, 20)}), V{"A leave 7"});
  EXPECT_EQ(b.state.drag_state, runtime::DragState{});
}

TEST(Gesture, DragOnScrollableContentMovesItWithARubberBand) {
  DispatchBench b;
  Record list = rec(1, {0, 0, 20, 10}, HitKind::Scroll);
  list.extent_h = 40;
  b.add(list);
  b.send({down(5, 5), move(5, 3), move(5, 1)});
  EXPECT_EQ(b.state.scroll_offsets[1], (gfx::Vec2{0, 4}));  // the content follows the pointer
  EXPECT_EQ(b.state.held_scroll, 1u);
  b.send({move(5, 13)});
  EXPECT_FLOAT_EQ(b.state.scroll_offsets[1].y, -2.8f);  // past the top: 0.35 x (4 - 12)
  b.send({up(5, 13)});
  EXPECT_EQ(b.state.held_scroll, std::nullopt);
  EXPECT_TRUE(b.state.scroll_velocities.contains(1));  // the spring brings it back
}

TEST(Gesture, ScrollBarTrackClickCentresTheThumbOnThePointer) {
  DispatchBench b;
  Record list = rec(1, {0, 0, 20, 10}, HitKind::Scroll);
  list.extent_h = 40;  // thumb 2.5 cells long, at the top
  b.add(list);
  b.send({down(19.5f, 8), move(19.5f, 8)});
  EXPECT_EQ(b.state.press_state, std::nullopt);  // the bar took the press: no gesture
  EXPECT_FLOAT_EQ(b.state.scroll_offsets[1].y, 27.0f);  // (8 - 1.25) / 7.5 of 30
  b.send({up(19.5f, 8), move(19.5f, 2)});
  EXPECT_FLOAT_EQ(b.state.scroll_offsets[1].y, 27.0f);  // let go
  b.records[0].bars_hidden = true;  // no strip: an ordinary gesture starts
  b.send({down(19.5f, 8)});
  EXPECT_TRUE(b.state.press_state.has_value());
}

}  // namespace
}  // namespace ui::test
