// Handler records: made by the first handler setter, one slot per reaction, bindings in order,
// callbacks shared; and the key-binding match rule.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/element/element.h"

namespace ui::element {
namespace {

using gfx::window::NamedKey;

// Equality compares the text, which lets the tests compare optional slots and callback results
// directly with a Msg.
struct Msg {
  std::string what;
  friend bool operator==(const Msg&, const Msg&) = default;
};

// Two specs match when the kind of key, the modifier and the key itself agree. The function number
// counts only for NamedKey::F: Escape with 0 equals Escape with 7, while F with 1 differs from F
// with 2. A FunctionKey is turned into the same form, so F12 equals F with number 12.
TEST(KeySpecMatch, TagKeyAndFunctionNumberRules) {
  struct Case {
    const char* name;
    KeySpec a, b;
    bool match;
  } cases[] = {
      {"Escape ignores the function-number byte", KeySpec::named(NamedKey::Escape, 0),
       KeySpec::named(NamedKey::Escape, 7), true},
      {"F1 is not F2", KeySpec::named(NamedKey::F, 1), KeySpec::named(NamedKey::F, 2), false},
      {"F5 is F5", KeySpec::named(NamedKey::F, 5), KeySpec::named(NamedKey::F, 5), true},
      {"FunctionKey F12 is the F event numbered 12", KeySpec::function_key(FunctionKey::F12),
       KeySpec::named(NamedKey::F, 12), true},
      {"FunctionKey F1 is not F2", KeySpec::function_key(FunctionKey::F1), KeySpec::named(NamedKey::F, 2), false},
      {"Enter is not Tab", KeySpec::named(NamedKey::Enter), KeySpec::named(NamedKey::Tab), false},
      {"plain ? is not Ctrl+?", KeySpec::character(U'?'), KeySpec::command_char(U'?'), false},
      {"plain ? is not Alt+?", KeySpec::character(U'?'), KeySpec::alt_char(U'?'), false},
      {"Ctrl+? is not Alt+?", KeySpec::command_char(U'?'), KeySpec::alt_char(U'?'), false},
      {"characters are case-sensitive", KeySpec::character(U'a'), KeySpec::character(U'A'), false},
      {"the same character", KeySpec::alt_char(U'\u00e9'), KeySpec::alt_char(U'\u00e9'), true},
      {"Alt+Left is not Left", KeySpec::alt_named(NamedKey::Left), KeySpec::named(NamedKey::Left), false},
      {"Shift+F5 is not F5", KeySpec::shift_named(NamedKey::F, 5), KeySpec::named(NamedKey::F, 5), false},
      {"Shift+Tab", KeySpec::shift_named(NamedKey::Tab, 3), KeySpec::shift_named(NamedKey::Tab, 0), true},
  };
  // Both orders are checked because a rule that ignores the number for some keys could easily look
  // at only one side.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.match) << c.name;
    EXPECT_EQ(c.b == c.a, c.match) << c.name << " (swapped)";
  }
}

// The test framework creates a new fixture for each test, so every test starts with an empty
// arena, which lives as long as the elements built from it. The alias below gives the suite its
// name in the test output.
struct Fixture : ::testing::Test {
  Arena arena;
};
using HandlerRecord = Fixture;

// A button keeps its own message outside the record, so it has none until a handler setter is
// called. The autofocus setter creates the record, and every other slot must then still be at its
// empty value.
TEST_F(HandlerRecord, TheFirstHandlerSetterMakesAnOtherwiseEmptyRecord) {
  EXPECT_FALSE(button<Msg>(arena, "b", Msg{"own"}).handlers) << "a button's own message needs no record";
  auto e = column<Msg>(arena).autofocus();
  ASSERT_TRUE(e.handlers);
  const Handlers<Msg>& h = *e.handlers;
  EXPECT_TRUE(h.autofocus);
  // Joined with "or", so a single slot that is set by mistake fails the check.
  EXPECT_FALSE(h.drag_payload || h.focus_token || h.press || h.secondary_click || h.focus_gained || h.focus_lost ||
               h.dismiss || h.scroll_request);
  EXPECT_TRUE(h.key_bindings.empty());
  EXPECT_FALSE(h.on_key || h.on_file_drop || h.on_secondary_click || h.on_pointer || h.on_drop_target || h.on_wheel ||
               h.on_scroll);
  EXPECT_FALSE(h.escape_blurs);
  // The cursor slot holds a number, so "not set" needs a value of its own that no real cursor
  // uses.
  EXPECT_EQ(h.cursor, kNoCursor);
}

TEST_F(HandlerRecord, EachSetterFillsItsSlotAndALaterOneReplacesIt) {
  // The press slot is set twice and holds one message, so "second" remains. The message form of
  // the secondary click fills secondary_click, a different slot from the callback
  // on_secondary_click.
  auto e = row<Msg>(arena)
               .on_press(Msg{"first"})
               .on_press(Msg{"second"})
               .on_secondary_click_message(Msg{"menu"})
               .on_focus_gained(Msg{"in"})
               .on_focus_lost(Msg{"out"})
               .on_dismiss(Msg{"close"})
               .drag_payload(9)
               .focus_token(3)
               .scroll_request(ScrollMode::Reveal, {0, 12, 5, 2})
               .escape_blurs()
               .cursor(gfx::window::CursorKind::Pointer);
  const Handlers<Msg>& h = *e.handlers;
  EXPECT_EQ(h.press, Msg{"second"});
  EXPECT_EQ(h.secondary_click, Msg{"menu"});
  EXPECT_EQ(h.focus_gained, Msg{"in"});
  EXPECT_EQ(h.focus_lost, Msg{"out"});
  EXPECT_EQ(h.dismiss, Msg{"close"});
  EXPECT_EQ(h.drag_payload, 9u);
  EXPECT_EQ(h.focus_token, 3u);
  // The mode and the rectangle passed as two arguments end up in one flat request.
  EXPECT_EQ(h.scroll_request, (ScrollRequest{ScrollMode::Reveal, 0, 12, 5, 2}));
  EXPECT_TRUE(h.escape_blurs);
  EXPECT_EQ(h.cursor, 1);
}

// Unlike the single slots, bindings are appended. The second Escape does not replace the first:
// they sit at positions 0 and 3, and the order of the calls is kept, so code that searches from
// the front meets "close" first.
TEST_F(HandlerRecord, BindingsKeepTheirOrderAndDuplicates) {
  auto e = column<Msg>(arena)
               .bind_key(NamedKey::Escape, Msg{"close"})
               .bind_char(U'?', Msg{"help"})
               .bind(KeySpec::command_char(U's'), Msg{"save"})
               .bind_key(NamedKey::Escape, Msg{"second close"});
  // This refers into the element's record, so the element has to stay alive while it is used.
  const auto& b = e.handlers->key_bindings;
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].first, KeySpec::named(NamedKey::Escape));
  EXPECT_EQ(b[0].second, Msg{"close"});
  EXPECT_EQ(b[1].first, KeySpec::character(U'?'));
  EXPECT_EQ(b[2].first, KeySpec::command_char(U's'));
  EXPECT_EQ(b[3].second, Msg{"second close"});
}

TEST_F(HandlerRecord, CallbacksAreSharedAndReceiveTheirSlotsArguments) {
  // Wrapping the function once gives a shared handle that many elements can hold without a copy of
  // the function for each.
  PointerCallback<Msg> drag = share_fn<std::optional<Msg>(PointerEvent)>([](PointerEvent p) -> std::optional<Msg> {
    if (p.phase != PointerPhase::Press) return std::nullopt;
    return Msg{"drag window"};
  });
  auto a = row<Msg>(arena).on_pointer(drag);
  auto b = text<Msg>(arena, "title").on_pointer(drag);
  EXPECT_EQ(a.handlers->on_pointer, drag) << "a shared callback is shared, not copied";
  // The three owners are the local variable and the slots of the two elements.
  EXPECT_EQ(drag.use_count(), 3);
  EXPECT_EQ((*b.handlers->on_pointer)(PointerEvent{1, 2, PointerPhase::Press}), Msg{"drag window"});
  EXPECT_EQ((*b.handlers->on_pointer)(PointerEvent{1, 2, PointerPhase::Hover}), std::nullopt);

  // The scroll callback writes here through a captured reference, so the string must be declared
  // before the element and outlive the calls below.
  std::string seen;
  auto e = column<Msg>(arena)
               .on_key([&](const gfx::window::InputEvent& ev) -> std::optional<Msg> {
                 // The cast to char keeps only one byte, which is enough for the ASCII character
                 // used here.
                 if (const auto* c = std::get_if<gfx::window::ev::Char>(&ev)) return Msg{std::string(1, char(c->ch))};
                 return std::nullopt;
               })
               .on_file_drop([&](std::string_view path) -> std::optional<Msg> { return Msg{std::string(path)}; })
               .on_secondary_click([&](float x, float y) -> std::optional<Msg> {
                 // The conversion to int cuts off the fraction, so 3.5 and 1.0 give "3,1".
                 return Msg{std::to_string(int(x)) + "," + std::to_string(int(y))};
               })
               .on_drop_target([&](std::uint64_t payload, DragPhase phase) -> std::optional<Msg> {
                 // The callback runs for every drag phase and picks the one it wants; returning no
                 // value means that no message is sent, as the Enter call below shows.
                 if (phase != DragPhase::Drop) return std::nullopt;
                 return Msg{"dropped " + std::to_string(payload)};
               })
               .on_wheel([&](WheelEvent w) -> std::optional<Msg> { return w.precise ? Msg{"swipe"} : Msg{"wheel"}; })
               .on_scroll([&](ScrollMetrics m) -> std::optional<Msg> {
                 // The metrics go out through the captured string because this callback returns no
                 // message; the string shows that it ran and which value it received.
                 seen = std::to_string(int(m.content_h));
                 return std::nullopt;
               });
  const Handlers<Msg>& h = *e.handlers;
  EXPECT_EQ((*h.on_key)(gfx::window::ev::Char{{}, U'k'}), Msg{"k"});
  // A key event is not a character event, so the callback's type check fails and it yields
  // nothing.
  EXPECT_EQ((*h.on_key)(gfx::window::ev::Key{{gfx::window::NamedKey::Enter, 0}, {}}), std::nullopt);
  EXPECT_EQ((*h.on_file_drop)("/tmp/a.csv"), Msg{"/tmp/a.csv"});
  EXPECT_EQ((*h.on_secondary_click)(3.5f, 1.0f), Msg{"3,1"});
  EXPECT_EQ((*h.on_drop_target)(7, DragPhase::Enter), std::nullopt);
  EXPECT_EQ((*h.on_drop_target)(7, DragPhase::Drop), Msg{"dropped 7"});
  // The last field marks a precise wheel, which selects "swipe".
  EXPECT_EQ((*h.on_wheel)(WheelEvent{0, 0, 0, 3, true}), Msg{"swipe"});
  // The content height is the fourth value, 40, the only one that can produce the text checked
  // next.
  EXPECT_EQ((*h.on_scroll)(ScrollMetrics{0, 0, 10, 40, 10, 5}), std::nullopt);
  EXPECT_EQ(seen, "40");
}

}  // namespace
}  // namespace ui::element
