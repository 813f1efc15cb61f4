/*
 * Drives the event dispatcher through DispatchBench: a test adds records, sets focus or selection
 * in the state, sends a list of events and compares the messages that come back. Records added
 * later lie above earlier ones, and a record that declines an event lets the next one below try.
 * The state persists between sends on the same bench, so the pointer, hover and focus left by one
 * send affect the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "../support/clipboard_fake.h"
#include "../support/dispatch_bench.h"

namespace ui::test {
namespace {

using V = std::vector<Msg>;
using element::PointerEvent;
using element::PointerPhase;

// A record that answers every kind of event that goes to records by position or by path.
Record answering(runtime::ElementId id, gfx::Rect r, const std::string& name) {
  // Each answer starts with the record's name, so the expected string shows which record replied.
  // Coordinates and wheel distances are cut to whole numbers.
  Record h = rec(id, r);
  h.own_extras().on_secondary_click = cb<float, float>(
      [name](float x, float y) -> std::optional<Msg> { return name + " secondary " + std::to_string(int(x)) + "," + std::to_string(int(y)); });
  h.own_extras().on_wheel = cb<element::WheelEvent>(
      [name](element::WheelEvent w) -> std::optional<Msg> { return name + " wheel " + std::to_string(int(w.dy)); });
  // A pinch arrives through the key callback. Other events are declined here, so the record never
  // swallows ordinary keys.
  h.own_extras().on_key = cb<const InputEvent&>([name](const InputEvent& e) -> std::optional<Msg> {
    if (std::holds_alternative<wev::Pinch>(e)) return name + " pinch";
    return std::nullopt;
  });
  h.own_extras().on_file_drop = cb<std::string_view>(
      [name](std::string_view p) -> std::optional<Msg> { return name + " drop " + std::string(p); });
  return h;
}

TEST(Dispatch, WithoutRecordsNothingAnswersButEscapeClearsTheSelection) {
  DispatchBench b;
  b.state.selection = runtime::TextSelection{{1, 1}, {4, 2}, {}};
  b.state.focus = 9;
  EXPECT_EQ(b.send({ch(U'a'), key(NamedKey::Enter), text("x"), down(1, 1), move(2, 2), up(2, 2), secondary(1, 1),
                    wheel(1, 1, 0, 3), pinch(1.5), dropped("/tmp/a"), field(1, "z"), key(NamedKey::Tab)}),
            V{});
  EXPECT_TRUE(b.state.selection.has_value() == false);  // cleared by the press
  b.state.selection = runtime::TextSelection{{1, 1}, {4, 2}, {}};
  EXPECT_EQ(b.send({key(NamedKey::Escape)}), V{});
  EXPECT_FALSE(b.state.selection.has_value());
}

// A record below a modal's layer is out of reach for every positional kind; exempt, it answers.
TEST(Dispatch, ModalLayerBlocksEarlierLayersUnlessExempt) {
  struct Case {
    const char* name;
    InputEvent event;
    std::string answer;
  } cases[] = {
      {"secondary click", secondary(3, 2), "page secondary 3,2"},
      {"wheel", wheel(3, 2, 0, 3), "page wheel 3"},
      {"dropped file", dropped("/tmp/f.csv"), "page drop /tmp/f.csv"},
  };
  for (bool exempt : {false, true}) {
    for (const Case& c : cases) {
      DispatchBench b;
      b.add(on_layer(answering(1, {0, 0, 20, 10}, "page"), 0, exempt));
      // The panel covers x from 40 to 60, while the events land at 3,2 inside the page. The page
      // is therefore blocked by the layer alone, not by being covered.
      b.add(on_layer(rec(2, {40, 0, 20, 10}), 1));  // the modal's panel, elsewhere
      EXPECT_EQ(b.send({c.event}), exempt ? V{c.answer} : V{}) << c.name << " exempt=" << exempt;
    }
    DispatchBench b;
    b.add(on_layer(answering(1, {0, 0, 20, 10}, "page"), 0, exempt));
    b.add(on_layer(rec(2, {40, 0, 20, 10}), 1));
    // A pinch carries no position of its own, so the move first puts the pointer over the page.
    EXPECT_EQ(b.send({move(3, 2), pinch(2.0)}), exempt ? V{"page pinch"} : V{}) << "pinch exempt=" << exempt;
  }
}

TEST(Dispatch, OnlyExemptRecordsLeaveTheTopLayerAtZero) {
  DispatchBench b;
  b.add(on_layer(answering(1, {0, 0, 10, 5}, "base"), 0));
  // Were the exempt overlay counted, the top layer would be 3 and the base on layer 0 would be
  // blocked. The second answer is local to the record: 21 - 20 = 1.
  b.add(on_layer(answering(2, {20, 0, 10, 5}, "overlay"), 3, true));
  EXPECT_EQ(b.send({secondary(1, 1), secondary(21, 1)}), (V{"base secondary 1,1", "overlay secondary 1,1"}));
}

TEST(Dispatch, SecondaryClickTriesCallbackThenMessageThenTheRecordBelow) {
  DispatchBench b;
  Record bottom = rec(1, {0, 0, 20, 10});
  bottom.own_extras().secondary_click = "bottom menu";
  Record middle = rec(2, {0, 0, 20, 10});
  middle.own_extras().on_secondary_click =
      cb<float, float>([](float, float) -> std::optional<Msg> { return std::nullopt; });
  // The text block on top has nothing for a secondary click, and the middle callback declines
  // without a message to fall back on, so the bottom record's message is sent.
  Record top = rec(3, {0, 0, 20, 10}, HitKind::TextBlock);
  b.add(bottom);
  b.add(middle);
  b.add(top);
  EXPECT_EQ(b.send({secondary(1, 1)}), V{"bottom menu"});
  EXPECT_EQ(b.state.pointer, (gfx::Vec2{1, 1}));
}

TEST(Dispatch, FocusedKeyCallbackSeesKeysFirstAndStopsThem) {
  DispatchBench b;
  Record input = text_input(1, {0, 0, 20, 1}, "ab");
  input.own_extras().on_key = cb<const InputEvent&>([](const InputEvent& e) -> std::optional<Msg> {
    if (const auto* c = std::get_if<wev::Char>(&e); c && c->ch == U'x') return "took x";
    if (const auto* t = std::get_if<wev::Text>(&e)) return "took text " + t->text;
    return std::nullopt;
  });
  // This binding matches the same key as the callback. Its message must not appear, which shows
  // that the callback runs first and ends the handling.
  input.own_extras().key_bindings.push_back({element::KeySpec::character(U'x'), "binding"});
  b.add(input);
  b.state.focus = 1;
  EXPECT_EQ(b.send({ch(U'x')}), V{"took x"});
  EXPECT_EQ(b.send({text("hi")}), V{"took text hi"});
  // The new character lands after "ab", although the test set no caret.
  EXPECT_EQ(b.send({ch(U'y')}), V{"change:aby"});  // declined: typed into the input
}

// Command+V on a record that handles keys itself (not a text input): first the clipboard's text
// as a text event, then, when that gave nothing, the key itself.
TEST(Dispatch, CommandVOffersTheClipboardToAKeyCallback) {
  ClipboardFake clip;
  clip.board->text = "pasted";
  // Logs the events the callback was offered, in order, including those it declined.
  std::vector<std::string> seen;
  auto make = [&](bool answer_text) {
    Record r = rec(1, {0, 0, 20, 5});
    r.own_extras().on_key = cb<const InputEvent&>([&seen, answer_text](const InputEvent& e) -> std::optional<Msg> {
      if (const auto* t = std::get_if<wev::Text>(&e)) {
        seen.push_back("text " + t->text);
        if (answer_text) return "pasted " + t->text;
        return std::nullopt;
      }
      if (const auto* c = std::get_if<wev::Char>(&e)) seen.push_back(std::string("char ") + char(c->ch));
      return std::nullopt;
    });
    return r;
  };
  {
    DispatchBench b;
    b.add(make(true));
    b.state.focus = 1;
    EXPECT_EQ(b.send({ch(U'v', kCmd)}), V{"pasted pasted"});
    EXPECT_EQ(seen, (std::vector<std::string>{"text pasted"}));
  }
  seen.clear();
  {
    DispatchBench b;
    b.add(make(false));
    b.state.focus = 1;
    // Shift and the capital letter count as the same paste command. The callback declines the
    // text, so the key follows as a second event.
    EXPECT_EQ(b.send({ch(U'V', kCmdShift)}), V{});
    EXPECT_EQ(seen, (std::vector<std::string>{"text pasted", "char V"}));
  }
  seen.clear();
  clip.board->busy = true;  // a failed read is dropped; the key still arrives
  {
    DispatchBench b;
    b.add(make(true));
    b.state.focus = 1;
    EXPECT_EQ(b.send({ch(U'v', kCmd)}), V{});
    EXPECT_EQ(seen, (std::vector<std::string>{"char v"}));
  }
}

TEST(Dispatch, PinchNeedsAKnownPointerAndGoesToTheTopmostThatAnswers) {
  DispatchBench b;
  b.add(answering(1, {0, 0, 20, 10}, "lower"));
  Record silent = rec(2, {0, 0, 20, 10});
  // The upper record has a key callback but declines, so the pinch has to pass through to the one
  // below.
  silent.own_extras().on_key = cb<const InputEvent&>([](const InputEvent&) -> std::optional<Msg> { return std::nullopt; });
  b.add(silent);
  // No pointer position is known yet, so the pinch is dropped although both records could take it.
  EXPECT_EQ(b.send({pinch(1.1)}), V{});
  EXPECT_EQ(b.send({move(5, 5), pinch(1.1)}), V{"lower pinch"});
}

TEST(Dispatch, DroppedFileGoesToTheLastPaintedWhereverThePointerIs) {
  DispatchBench b;
  b.add(answering(1, {0, 0, 10, 10}, "first"));
  b.add(answering(2, {50, 10, 10, 10}, "second"));
  // The pointer is inside the first record, yet the second answers because it was added later.
  EXPECT_EQ(b.send({move(1, 1), dropped("/x")}), V{"second drop /x"});
}

TEST(Dispatch, FieldTextOnlyReachesAFocusedTextInput) {
  DispatchBench b;
  b.add(button(1, {0, 0, 10, 1}, "press"));
  b.add(text_input(2, {0, 2, 20, 1}, "hello"));
  EXPECT_EQ(b.send({field(2, "nothing focused")}), V{});
  b.state.focus = 1;
  EXPECT_EQ(b.send({field(2, "a button")}), V{});
  b.state.focus = 2;
  // The number 99 matches no record, and the focused input still takes the text: focus decides the
  // target. The caret then stands at 5, the length of "hello".
  EXPECT_EQ(b.send({field(99, "hello")}), V{"change:hello"});
  EXPECT_EQ(b.state.carets[2], 5u);
}

TEST(Dispatch, HoverFollowsWhatReactsToThePointer) {
  DispatchBench b;
  b.add(rec(1, {0, 0, 80, 25}));                        // background
  b.add(rec(2, {0, 5, 10, 1}, HitKind::TextBlock));     // plain text
  b.add(button(3, {0, 0, 10, 1}, "ok"));
  b.send({move(2, 0.5f)});
  EXPECT_EQ(b.state.hovered, 3u);
  b.send({move(40, 20)});
  EXPECT_EQ(b.state.hovered, std::nullopt);
  // The first move hovers the button again, so the empty result shows that plain text clears an
  // existing hover rather than leaving it.
  b.send({move(2, 0.5f), move(2, 5.5f)});
  EXPECT_EQ(b.state.hovered, std::nullopt);
}

TEST(Dispatch, HoverCallsThePointerCallbackWithItsLocalPosition) {
  DispatchBench b;
  Record canvas = rec(4, {10, 2, 20, 10}, HitKind::Canvas);
  canvas.own_extras().on_pointer = cb<PointerEvent>([](PointerEvent e) -> std::optional<Msg> {
    return "at " + std::to_string(e.x) + "," + std::to_string(e.y) + " phase " + std::to_string(int(e.phase));
  });
  b.add(canvas);
  // Locally the pointer is at x = 14 - 10 = 4 and y = 3 - 2 = 1; x is then halved to 2. The phase
  // is printed as its enumerator's number, so reordering PointerPhase changes this string.
  EXPECT_EQ(b.send({move(14, 3)}), V{"at 2.000000,1.000000 phase 3"});  // canvas x in square units
}

// Sets or clears the variable for one scope. The destructor removes it and does not restore an
// earlier value.
struct EnvVar {
  explicit EnvVar(const char* value) {
    if (value) setenv("GFX_DEBUG_HOVER", value, 1);
    else unsetenv("GFX_DEBUG_HOVER");
  }
  ~EnvVar() { unsetenv("GFX_DEBUG_HOVER"); }
};

TEST(Dispatch, DebugHoverLinesAreExact) {
  DispatchBench b;
  Record a = rec(7, {1, 2, 10, 1});
  a.own_extras().on_pointer = cb<PointerEvent>([](PointerEvent) -> std::optional<Msg> { return std::nullopt; });
  Record c = on_layer(rec(9, {30.5f, 4, 2.25f, 3}), 2, true);
  c.own_extras().on_pointer = cb<PointerEvent>([](PointerEvent) -> std::optional<Msg> { return "hi"; });
  b.add(a);
  b.add(rec(8, {0, 10, 5, 5}));
  b.add(c);
  {
    // The silent run comes first in the same process, so the variable must not be remembered from
    // the first dispatch.
    EnvVar unset(nullptr);
    testing::internal::CaptureStderr();
    b.send({move(12.5f, 3.0f), move(2, 2)});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EnvVar set("1");
  testing::internal::CaptureStderr();
  // The point lies outside all three records. Record 8 counts among the 3 regions but has no
  // pointer callback, so it is missing from the hoverable list. Record 9 is exempt, which keeps
  // the top layer at 0 despite its layer 2.
  b.send({move(12.5f, 3.0f)});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "hover: dispatch -> NO region at Vec2 { x: 12.5, y: 3.0 } (top layer 0, 3 regions, hoverable: "
            "[(7, Rect { x: 1.0, y: 2.0, w: 10.0, h: 1.0 }, 0, false), (9, Rect { x: 30.5, y: 4.0, w: 2.25, h: 3.0 }, "
            "2, true)])\n");
  testing::internal::CaptureStderr();
  // Both points hit a record with a callback; msg tells whether it returned a message, false for
  // record 7 and true for record 9.
  b.send({move(2, 2), move(31, 5)});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "hover: dispatch -> region 7 msg=false\nhover: dispatch -> region 9 msg=true\n");
}

TEST(Dispatch, FocusChangeIsAnnouncedAtTheEndOfTheCall) {
  DispatchBench b;
  Record one = button(1, {0, 0, 10, 1}, "one");
  one.own_extras().focus_lost = "one lost";
  Record two = button(2, {0, 2, 10, 1}, "two");
  two.own_extras().focus_gained = "two gained";
  b.add(one);
  b.add(two);
  b.state.focus = 1;
  // Focus and the last announced focus start equal, so only the change made by Tab is reported,
  // with the loss before the gain.
  b.state.notified_focus = 1;
  EXPECT_EQ(b.send({key(NamedKey::Tab)}), (V{"one lost", "two gained"}));
  EXPECT_EQ(b.state.focus, 2u);
}

}  // namespace
}  // namespace ui::test
