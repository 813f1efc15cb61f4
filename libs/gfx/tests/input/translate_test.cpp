/*
 * Feeds sequences of shell window events through translate_event and compares the whole input
 * queue that comes out. Small builders make the events, and a Translator carries the pointer, the
 * modifiers and the composition flag from one event to the next, so the order of events within a
 * case matters. Each table case starts from a fresh Translator. Expected positions are in cells,
 * not pixels, and depend on the zoom scale. The last tests cover the order of the event types, the
 * queue helpers push_chars and truncate_input, and a diagnostic switched on by an environment
 * variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/input.h"

namespace gfx::window {
namespace {

namespace sh = shell;

// --- building shell events ---

sh::WindowEvent press(sh::Key logical, std::optional<std::string> text, sh::Key bare,
                      bool repeat = false) {
  // A press carries three readings of one key: the logical key, the text it produced, if any, and
  // the key without modifiers. The cases give them different values to show which one the
  // translation takes.
  return sh::KeyboardInput{sh::ButtonState::Pressed, repeat, std::move(logical), std::move(text),
                           std::move(bare)};
}
// A character key whose produced text and unmodified key equal its value.
sh::WindowEvent type(const std::string& c) {
  return press(sh::Key::character(c), c, sh::Key::character(c));
}
// There is no produced text here, so a blank from Space has to come from the key's name.
sh::WindowEvent named(const std::string& v) {
  return press(sh::Key::named(v), std::nullopt, sh::Key::named(v));
}
sh::WindowEvent release(const std::string& c) {
  // Key and text are the same as in a press, so only the button state can keep a release out of
  // the queue.
  return sh::KeyboardInput{sh::ButtonState::Released, false, sh::Key::character(c), c,
                           sh::Key::character(c)};
}
sh::WindowEvent mods(bool control, bool alt, bool shift, bool super = false) {
  // This is the full state of the modifiers, not a change to it: a flag passed as false counts as
  // let go.
  return sh::ModifiersChanged{{control, alt, shift, super}};
}
sh::WindowEvent button(sh::MouseButton b, bool pressed) {
  return sh::MouseInput{pressed ? sh::ButtonState::Pressed : sh::ButtonState::Released, b};
}

constexpr Modifiers kNone{};
constexpr Modifiers kShift{false, false, true, false};
constexpr Modifiers kCtrl{true, false, false, false};
constexpr Modifiers kCtrlShift{true, false, true, false};
constexpr Modifiers kAlt{false, true, false, false};
// Super sets the first flag as well, the one ctrl sets, so a check of that flag answers to both.
// mods(false, false, false, true) is expected to come out like this.
constexpr Modifiers kSuper{true, false, false, true};

// Holds what must survive between calls of translate_event. A button event has no position of its
// own, so it takes the pointer left by an earlier move.
struct Translator {
  InputQueue queue;
  Vec2 pointer;
  Modifiers modifiers;
  bool composing = false;
  // At 1.0 a cell is 8 x 16 pixels, and both sides grow with the scale.
  float s = 1.0f;  // zoom level 4

  void feed(const std::vector<sh::WindowEvent>& events) {
    for (const sh::WindowEvent& e : events)
      translate_event(e, queue, pointer, modifiers, composing, s);
  }
};

struct Case {
  std::string name;
  std::vector<sh::WindowEvent> events;
  InputQueue expected;
};

void run_cases(const std::vector<Case>& cases, float s = 1.0f) {
  for (const Case& c : cases) {
    Translator t;
    t.s = s;
    t.feed(c.events);
    // The whole queue is compared, so an empty expectation proves that nothing was emitted, and
    // extra events fail the case.
    EXPECT_EQ(t.queue, c.expected) << c.name;
  }
}

TEST(InputTranslate, NamedKeysMapToTheirFixedNumbers) {
  struct Named {
    std::string w3c;
    uint8_t number;
    uint8_t function;
  };
  // Several names may share a number, as Escape, BrowserBack and GoBack do. The function keys
  // share 14 and are told apart by the second value, which is 0 for the other keys.
  const std::vector<Named> table = {
      {"Enter", 0, 0},           {"Tab", 1, 0},
      {"Backspace", 2, 0},       {"Delete", 3, 0},
      {"Escape", 4, 0},          {"BrowserBack", 4, 0},
      {"GoBack", 4, 0},          {"ArrowUp", 5, 0},
      {"ArrowDown", 6, 0},       {"ArrowLeft", 7, 0},
      {"ArrowRight", 8, 0},      {"Home", 9, 0},
      {"End", 10, 0},            {"PageUp", 11, 0},
      {"PageDown", 12, 0},       {"Insert", 13, 0},
      {"F1", 14, 1},             {"F9", 14, 9},
      {"F10", 14, 10},           {"F12", 14, 12},
      {"MediaPlayPause", 15, 0}, {"MediaPlay", 15, 0},
      {"MediaPause", 15, 0},     {"MediaTrackNext", 16, 0},
      {"MediaTrackPrevious", 17, 0}, {"MediaStop", 18, 0},
  };
  for (const Named& n : table) {
    Translator t;
    // Shift is held to show that a named key keeps its number and passes the modifiers along.
    t.feed({mods(false, false, true), named(n.w3c)});
    ASSERT_EQ(t.queue.size(), 1u) << n.w3c;
    const auto* key = std::get_if<ev::Key>(&t.queue[0]);
    ASSERT_NE(key, nullptr) << n.w3c;
    EXPECT_EQ(static_cast<uint8_t>(key->key.key), n.number) << n.w3c;
    EXPECT_EQ(key->key.function_number, n.function) << n.w3c;
    EXPECT_EQ(key->modifiers, kShift) << n.w3c;
  }
  // Names outside the table are dropped without an event. A function key needs a capital F and a
  // plain number from 1 to 12: F0 and F13 are out of range, F01 has a leading zero and F1a has a
  // tail.
  for (const std::string v : {"Shift", "Control", "Alt", "Meta", "F13", "F24", "F0", "F01", "F1a",
                              "Clear", "Copy", "Cut", "Paste", "Undo", "CapsLock", "f1", ""}) {
    Translator t;
    t.feed({named(v)});
    EXPECT_TRUE(t.queue.empty()) << "'" << v << "'";
  }
}

TEST(InputTranslate, KeysBecomeCharsAndKeys) {
  using sh::Key;
  // Without ctrl, alt or super the produced text wins, and the key's own value is used if there is
  // none. With one of them held the unmodified key is taken: ctrl+shift+A produces the control
  // byte 1, but the queue gets 'a' with both flags. Text is decoded as UTF-8, one Char per
  // character, and a bad byte becomes U+FFFD without ending the rest. The literals are split
  // before "b" because b is a hex digit and would be read as part of the escape.
  const std::vector<Case> cases = {
      {"plain letter", {type("a")}, {ev::Char{kNone, U'a'}}},
      {"shift gives the produced text",
       {mods(false, false, true), press(Key::character("A"), "A", Key::character("a"))},
       {ev::Char{kShift, U'A'}}},
      {"ctrl+shift+A gives the unmodified key",
       {mods(true, false, true), press(Key::character("A"), "\x01", Key::character("a"))},
       {ev::Char{kCtrlShift, U'a'}}},
      {"ctrl+c", {mods(true, false, false), press(Key::character("c"), "\x03", Key::character("c"))},
       {ev::Char{kCtrl, U'c'}}},
      {"alt chord uses the unmodified key",
       {mods(false, true, false), press(Key::character("@"), "@", Key::character("q"))},
       {ev::Char{kAlt, U'q'}}},
      {"super counts as command",
       {mods(false, false, false, true), press(Key::character("v"), "v", Key::character("v"))},
       {ev::Char{kSuper, U'v'}}},
      {"no produced text falls back to the key", {press(Key::character("x"), std::nullopt, Key::character("x"))},
       {ev::Char{kNone, U'x'}}},
      {"produced text of several characters", {press(Key::character("`"), "\xC3\xA0" "b", Key::character("`"))},
       {ev::Char{kNone, U'\u00E0'}, ev::Char{kNone, U'b'}}},
      {"malformed produced text", {press(Key::character("x"), "a\xFF" "b", Key::character("x"))},
       {ev::Char{kNone, U'a'}, ev::Char{kNone, U'\uFFFD'}, ev::Char{kNone, U'b'}}},
      {"space types a blank", {named("Space")}, {ev::Char{kNone, U' '}}},
      {"ctrl+space", {mods(true, false, false), named("Space")}, {ev::Char{kCtrl, U' '}}},
      {"named key with modifiers", {mods(true, false, true), named("ArrowLeft")},
       {ev::Key{{NamedKey::Left, 0}, kCtrlShift}}},
      {"repeat is translated like a press", {press(Key::character("k"), "k", Key::character("k"), true)},
       {ev::Char{kNone, U'k'}}},
      {"release gives nothing", {release("a")}, {}},
      {"dead key gives nothing", {press(Key::dead(), std::nullopt, Key::dead())}, {}},
      {"unidentified key gives nothing", {press(Key::unidentified(), std::nullopt, Key::unidentified())}, {}},
      {"modifier record is replaced, not merged",
       {mods(true, false, false), mods(false, false, true), type("b")},
       {ev::Char{kShift, U'b'}}},
  };
  run_cases(cases);
}

TEST(InputTranslate, ImeCompositionAndCommits) {
  // A non-empty preedit starts composition, and key presses are then dropped, since the input
  // method reports their result itself. An empty preedit, a commit or ImeDisabled ends it.
  // Committed text carries no modifiers even while ctrl and shift are held, so it cannot be taken
  // for a shortcut. The bytes E3 81 8B decode to the one character U+304B.
  const std::vector<Case> cases = {
      {"key during composition gives nothing", {sh::ImePreedit{"ka", std::nullopt}, type("a")}, {}},
      {"named key during composition gives nothing", {sh::ImePreedit{"ka", std::nullopt}, named("Enter")}, {}},
      {"empty preedit ends composition", {sh::ImePreedit{"ka", std::nullopt}, sh::ImePreedit{"", std::nullopt}, type("a")},
       {ev::Char{kNone, U'a'}}},
      {"disable ends composition", {sh::ImePreedit{"ka", std::nullopt}, sh::ImeDisabled{}, type("a")},
       {ev::Char{kNone, U'a'}}},
      {"commit arrives as chars without modifiers",
       {mods(true, false, true), sh::ImePreedit{"ka", std::nullopt}, sh::ImeCommit{"\xE3\x81\x8B!"}},
       {ev::Char{kNone, U'\u304B'}, ev::Char{kNone, U'!'}}},
      {"commit ends composition", {sh::ImePreedit{"ka", std::nullopt}, sh::ImeCommit{"x"}, type("y")},
       {ev::Char{kNone, U'x'}, ev::Char{kNone, U'y'}}},
      {"commit while alt is held gives nothing", {mods(false, true, false), sh::ImeCommit{"x"}}, {}},
  };
  run_cases(cases);
}

TEST(InputTranslate, PointerWheelButtonsAndTouchInCells) {
  using B = sh::MouseButton;
  // A place outside the grid: wheel and button events that follow CursorLeft report it instead of
  // the last cell.
  const Vec2 kOut{-1, -1};
  // Pixels are divided by the 8 x 16 cell: (12, 40) gives (1.5, 2.5). Wheel deltas change sign, so
  // one line up is -3 cells and (16, 32) pixels is (-2, -2). Shift moves a vertical delta to x
  // only when x is zero; the diagonal (8, 32) stays (-1, -2). The right button gives its event on
  // the press and nothing on release. Touch ids are not matched up: a cancel for 9, which never
  // started, still gives a PointerUp.
  const std::vector<Case> cases = {
      {"cursor move", {sh::CursorMoved{80, 160}}, {ev::PointerMove{{10, 10}}}},
      {"buttons at the last position",
       {sh::CursorMoved{12, 40}, button(B::Left, true), button(B::Left, false), button(B::Right, true)},
       {ev::PointerMove{{1.5f, 2.5f}}, ev::PointerDown{{1.5f, 2.5f}}, ev::PointerUp{{1.5f, 2.5f}},
        ev::SecondaryClick{{1.5f, 2.5f}}}},
      {"buttons before any move use the origin", {button(B::Left, true)}, {ev::PointerDown{{0, 0}}}},
      {"other buttons give nothing",
       {button(B::Right, false), button(B::Middle, true), button(B::Middle, false), button(B::Back, true),
        button(B::Forward, true), button(B::Other, true)},
       {}},
      {"line delta: three cells per line, sign flipped",
       {sh::MouseWheel{sh::ScrollUnit::Lines, 0, 1}},
       {ev::Wheel{WheelUnit::Lines, {0, 0}, {0, -3}}}},
      {"pixel delta in cells", {sh::MouseWheel{sh::ScrollUnit::Pixels, 16, 32}},
       {ev::Wheel{WheelUnit::Pixels, {0, 0}, {-2, -2}}}},
      {"shift turns vertical scrolling horizontal",
       {mods(false, false, true), sh::MouseWheel{sh::ScrollUnit::Lines, 0, 1}},
       {ev::Wheel{WheelUnit::Lines, {0, 0}, {-3, 0}}}},
      {"shift keeps a diagonal scroll",
       {mods(false, false, true), sh::MouseWheel{sh::ScrollUnit::Pixels, 8, 32}},
       {ev::Wheel{WheelUnit::Pixels, {0, 0}, {-1, -2}}}},
      {"leaving the window parks the pointer at (-1, -1)",
       {sh::CursorMoved{80, 160}, sh::CursorLeft{}, sh::MouseWheel{sh::ScrollUnit::Lines, 0, -1},
        button(B::Left, true)},
       {ev::PointerMove{{10, 10}}, ev::PointerMove{kOut}, ev::Wheel{WheelUnit::Lines, kOut, {0, 3}},
        ev::PointerDown{kOut}}},
      {"touch phases",
       {sh::Touch{sh::TouchPhase::Started, 8, 16, 7}, sh::Touch{sh::TouchPhase::Moved, 16, 32, 7},
        sh::Touch{sh::TouchPhase::Ended, 24, 48, 7}, sh::Touch{sh::TouchPhase::Cancelled, 0, 0, 9}},
       {ev::PointerDown{{1, 1}}, ev::PointerMove{{2, 2}}, ev::PointerUp{{3, 3}}, ev::PointerUp{{0, 0}}}},
      {"touch moves the pointer used by later buttons",
       {sh::Touch{sh::TouchPhase::Started, 8, 16, 1}, button(B::Right, true)},
       {ev::PointerDown{{1, 1}}, ev::SecondaryClick{{1, 1}}}},
      {"pinch and drop", {sh::PinchGesture{0.25, sh::TouchPhase::Moved}, sh::DroppedFile{"/tmp/a b.csv"}},
       {ev::Pinch{0.25}, ev::FileDropped{"/tmp/a b.csv"}}},
      {"window events that are not input give nothing",
       {sh::Focused{false}, sh::Resized{10, 10}, sh::ScaleFactorChanged{2}, sh::Occluded{true},
        sh::CloseRequested{}, sh::RedrawRequested{}, sh::CursorEntered{}, sh::HoveredFile{"/x"},
        sh::HoveredFileCancelled{}, sh::ImeEnabled{}},
       {}},
      {"huge shell coordinates stay floats", {sh::CursorMoved{1e300, -1e300}},
       {ev::PointerMove{{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}}}},
  };
  // Floats are compared exactly, so the inputs divide without rounding, and an infinity equals
  // itself.
  run_cases(cases);
}

TEST(InputTranslate, PositionsScaleWithZoom) {
  // Level 8: one cell is 16 x 32 pixels.
  const std::vector<Case> cases = {
      {"cursor", {sh::CursorMoved{80, 160}}, {ev::PointerMove{{5, 5}}}},
      {"pixel wheel", {sh::MouseWheel{sh::ScrollUnit::Pixels, 0, 32}},
       {ev::Wheel{WheelUnit::Pixels, {0, 0}, {0, -1}}}},
      {"line wheel ignores zoom", {sh::MouseWheel{sh::ScrollUnit::Lines, 0, 1}},
       {ev::Wheel{WheelUnit::Lines, {0, 0}, {0, -3}}}},
      {"touch", {sh::Touch{sh::TouchPhase::Started, 32, 64, 0}}, {ev::PointerDown{{2, 2}}}},
  };
  // Scale 2.0 turns (80, 160) into (5, 5) and a 32-pixel wheel step into one cell. The line wheel
  // stays at 3 because it already counts in cells.
  run_cases(cases, 2.0f);
}

TEST(InputTranslate, EventTagsFollowTheFixedOrder) {
  const InputQueue all = {ev::Char{}, ev::Key{}, ev::Text{}, ev::PointerDown{}, ev::PointerUp{},
                          ev::PointerMove{}, ev::SecondaryClick{}, ev::Wheel{}, ev::Pinch{},
                          ev::FileDropped{}, ev::FieldText{}};
  // A variant's index is the place of its type in the declaration, so a type inserted or moved
  // there changes the numbers after it.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].index(), i);
}

TEST(InputTranslate, PushCharsAndTruncate) {
  InputQueue q;
  push_chars(q, "h\xF0\x9F\x98\x80");  // 'h' and an astral character
  push_chars(q, "\xE2\x82");            // cut-off sequence
  push_chars(q, "");
  const InputQueue expected = {ev::Char{kNone, U'h'}, ev::Char{kNone, U'\U0001F600'},
                               ev::Char{kNone, U'\uFFFD'}};
  // The four-byte sequence makes one Char. The two bytes of the cut-off one make a single U+FFFD,
  // at the end of their own call, and the empty string adds nothing.
  EXPECT_EQ(q, expected);
  // A limit above the size leaves the queue alone; a smaller one keeps the oldest events.
  truncate_input(q, 10);
  EXPECT_EQ(q.size(), 3u);
  truncate_input(q, 1);
  EXPECT_EQ(q, (InputQueue{ev::Char{kNone, U'h'}}));
  truncate_input(q, 0);
  EXPECT_TRUE(q.empty());
}

TEST(InputTranslate, HoverDiagnosticNamesThePosition) {
  Translator t;
  ::unsetenv("GFX_DEBUG_HOVER");
  testing::internal::CaptureStderr();
  // The variable is unset here and set before the next move, so it has to be looked up again for
  // each event: a value remembered from this first one would keep the second silent.
  t.feed({sh::CursorMoved{8, 16}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ::setenv("GFX_DEBUG_HOVER", "", 1);  // present, even empty, switches it on
  testing::internal::CaptureStderr();
  t.feed({sh::CursorMoved{20, 40}});
  const std::string line = testing::internal::GetCapturedStderr();
  ::unsetenv("GFX_DEBUG_HOVER");
  // The line gives cells, not pixels: 20 / 8 and 40 / 16 are both 2.5.
  EXPECT_NE(line.find("2.5"), std::string::npos) << line;
  EXPECT_EQ(line.back(), '\n');
}

}  // namespace
}  // namespace gfx::window
