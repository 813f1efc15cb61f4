// A text input holding a value of a megabyte, through the runtime as an application drives it:
// the application shares its value with the input (no copy a frame) and stores what an edit
// sends. Keys, the caret, the selection and scrolling give what they give on a short value;
// results are checked, never times.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/clipboard_fake.h"
#include "../support/scene_grid.h"
#include "ui/edit/shared_text.h"
#include "ui/runtime/runtime.h"

namespace ui::test {
namespace {

struct Action {
  std::string text;
};
struct State {
  std::uint64_t revision = 0;
  edit::SharedText value;
  bool multi_line = false;
  std::size_t received = 0;
  std::vector<gfx::window::WindowCommand> commands;
};
struct App {
  using State = test::State;
  using Action = test::Action;
  static bool dispatch_action(State& s, Action a) {
    s.value = std::move(a.text);
    ++s.received;
    ++s.revision;
    return false;
  }
  static bool update(State&, float) { return false; }
  static element::Element<Action> view(const State& s, element::Arena& a, float, float, const runtime::Theme&) {
    using namespace element;
    return column<Action>(a).padding(Padding::all(1)).child(
        text_input<Action>(a, s.value, [](std::string t) { return Action{std::move(t)}; })
            .id("big")
            .multi_line(s.multi_line)
            .width(SizeSpec::fixed(kWidth))
            .height(SizeSpec::fixed(s.multi_line ? kHeight : 1.0f)));
  }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }

  static constexpr float kWidth = 80.0f;
  static constexpr float kHeight = 12.0f;  // ten rows of text
};
constexpr std::size_t kVisibleRows = 10;

using gfx::window::InputEvent;
using gfx::window::NamedKey;
namespace ev = gfx::window::ev;
const element::ElementId kId = element::element_id("big");
constexpr gfx::window::Modifiers kShift{.shift = true};
constexpr gfx::window::Modifiers kCmd{.command = true};

// Lines like a printed configuration, of 12 to 70 characters (none wraps at the input's 76),
// about a megabyte in all; ASCII, so a character index is a byte offset.
std::string megabyte_of_lines() {
  std::string out;
  std::uint32_t x = 99;
  for (int i = 0; out.size() < 1'000'000; ++i) {
    x = x * 1664525u + 1013904223u;
    out += "  \"k" + std::to_string(i) + "\": \"" + std::string(3 + (x >> 8) % 52, static_cast<char>('a' + i % 26)) +
           "\",\n";
  }
  out += "}";
  return out;
}

std::vector<std::size_t> line_starts(const std::string& t) {
  std::vector<std::size_t> out{0};
  for (std::size_t i = t.find('\n'); i != std::string::npos; i = t.find('\n', i + 1)) out.push_back(i + 1);
  return out;
}

struct Bench {
  runtime::Runtime<App> rt;
  float t = 0;
  static constexpr int kCols = 90, kRows = 16;

  Bench(std::string value, bool multi_line) : Bench(edit::SharedText(std::move(value)), multi_line) {}
  Bench(edit::SharedText value, bool multi_line) : rt(State{0, std::move(value), multi_line, 0, {}}) {
    frame({});
    rt.ui_state.focus = kId;
    frame({});
  }
  gfx::SharedScene frame(std::vector<InputEvent> events) {
    gfx::window::FrameInput in;
    in.viewport = {kCols, kRows};
    t += 1.0f / 60.0f;
    in.time = t;
    in.events = std::move(events);
    return rt.frame(in);
  }
  gfx::SharedScene keys(NamedKey k, std::size_t times, gfx::window::Modifiers m = {}) {
    std::vector<InputEvent> events(times, ev::Key{{k, 0}, m});
    return frame(std::move(events));
  }
  std::size_t caret() { return rt.ui_state.carets.at(kId); }
  void set_caret(std::size_t c) {
    rt.ui_state.carets[kId] = c;
    rt.ui_state.anchors.erase(kId);
    ++rt.app.revision;  // a frame that builds again
    frame({});
  }
  const runtime::HitRecord<Action>& record() const {
    for (const auto& r : rt.hit_records) {
      if (r.id == kId) return r;
    }
    ADD_FAILURE() << "no input on screen";
    return rt.hit_records.front();
  }
  // The text rows the input shows, without the '.' of empty cells after them.
  std::vector<std::string> shown_rows(const gfx::Scene& scene) const {
    std::vector<std::string> out;
    for (std::string row : text_grid(scene, kCols, kRows)) {
      row = row.substr(3);  // the text starts 2 cells in, at x = 3, and nothing lies right of it
      row.erase(row.find_last_not_of('.') + 1);
      out.push_back(row);
    }
    return out;
  }
};

// The value stays the application's: the record shares its body, and what the runtime worked
// out from it is kept from frame to frame, not made again.
TEST(LargeValue, FramesShareTheValueAndKeepItsIndex) {
  Bench b(megabyte_of_lines(), true);
  ASSERT_TRUE(b.record().shared_text().same(b.rt.app.value));
  const auto index = b.rt.ui_state.shown_texts.at(kId).index;
  const auto rows = b.rt.ui_state.shown_texts.at(kId).rows;
  ASSERT_TRUE(index && rows);
  b.frame({ev::PointerMove{{40, 5}}});
  b.rt.app.revision++;  // a rebuild without a change of the value
  b.frame({});
  EXPECT_EQ(b.rt.ui_state.shown_texts.at(kId).index, index);
  EXPECT_EQ(b.rt.ui_state.shown_texts.at(kId).rows, rows);
  EXPECT_TRUE(b.record().shared_text().same(b.rt.app.value));
}

// A value whose body was made with its index (where it was read, off the UI thread): the input
// takes that index instead of reading the value again in the frame that first shows it, and
// shows, places the caret and edits exactly as it does the same text made without one.
TEST(LargeValue, AValueMadeWithItsIndexIsShownAndEditedAsOneWithout) {
  std::string cjk;
  while (cjk.size() < 300'000) cjk += "\u4e2d\u6587\u5b57 ";
  const std::vector<std::string> texts = {
      megabyte_of_lines(),
      cjk,
      std::string(200'000, 'v') + "\xff\xfe tail",  // not well-formed: edited as its reading
      "",
  };
  for (const bool multi_line : {false, true}) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE("text " + std::to_string(i) + (multi_line ? ", multi-line" : ", one line"));
      const edit::SharedText made =
          edit::SharedText::with_index(texts[i], std::make_shared<const edit::TextIndex>(edit::TextIndex::of(texts[i])));
      ASSERT_TRUE(made.made_index());
      Bench with(made, multi_line);
      Bench without(texts[i], multi_line);
      // (An input that showed an equal text before keeps what it worked out of that one.)
      if (!texts[i].empty()) EXPECT_EQ(with.rt.ui_state.shown_texts.at(kId).index, made.made_index());
      const std::vector<InputEvent> steps[] = {
          {},
          {ev::Key{{NamedKey::Home, 0}, {}}},
          {ev::Key{{NamedKey::Right, 0}, kShift}, ev::Key{{NamedKey::Right, 0}, kShift}},
          {ev::Char{{}, U'\u00e9'}},
          {ev::Key{{NamedKey::End, 0}, kCmd}, ev::Key{{NamedKey::Backspace, 0}, {}}},
      };
      for (const auto& events : steps) {
        const gfx::SharedScene a = with.frame(events);
        const gfx::SharedScene b = without.frame(events);
        EXPECT_EQ(with.shown_rows(*a), without.shown_rows(*b));
        EXPECT_EQ(with.caret(), without.caret());
        EXPECT_EQ(with.rt.app.value, without.rt.app.value);
      }
    }
  }
}

TEST(LargeValue, TypingAtTheEndOfAMegabyteLineKeepsTheCaretAtTheEnd) {
  std::string value(1'000'000, 'v');
  value += "tail";
  Bench b(value, false);
  ASSERT_EQ(b.caret(), value.size());  // a value the input did not write puts the caret at its end
  gfx::SharedScene scene = b.frame({ev::Char{{}, U'x'}, ev::Char{{}, U'y'}, ev::Char{{}, U'z'}});
  EXPECT_EQ(b.rt.app.received, 3u);
  EXPECT_EQ(b.rt.app.value, value + "xyz");
  EXPECT_EQ(b.caret(), value.size() + 3);
  // The single line shows its tail with the caret after it: "…" then the last characters.
  const std::string row = b.shown_rows(*scene)[1];
  EXPECT_EQ(row.substr(row.size() - 7), "tailxyz") << row;
  EXPECT_GT(b.record().scroll_column, value.size() - 80);
  // What the application holds is the whole value, not a shown part of it.
  EXPECT_EQ(b.rt.app.value.size(), value.size() + 3);
}

TEST(LargeValue, BackspaceAtALineStartJoinsTheLines) {
  const std::string value = megabyte_of_lines();
  const std::vector<std::size_t> lines = line_starts(value);
  Bench b(value, true);
  const std::size_t at = lines[lines.size() / 2];
  b.set_caret(at);
  gfx::SharedScene scene = b.keys(NamedKey::Backspace, 1);
  std::string joined = value;
  joined.erase(at - 1, 1);
  EXPECT_EQ(b.rt.app.value, joined);
  EXPECT_EQ(b.caret(), at - 1);
  // The caret's row, the last shown, is the joined line.
  const std::size_t line_from = lines[lines.size() / 2 - 1];
  const std::string expected = joined.substr(line_from, joined.find('\n', line_from) - line_from);
  const std::string row = b.shown_rows(*scene)[1 + kVisibleRows];
  EXPECT_TRUE(expected.starts_with(row) && row.size() >= at - 1 - line_from) << row;
}

TEST(LargeValue, DownKeepsTheColumn) {
  const std::string value = megabyte_of_lines();
  const std::vector<std::size_t> lines = line_starts(value);
  Bench b(value, true);
  std::size_t line = lines.size() / 3;
  const std::size_t column = 9;
  b.set_caret(lines[line] + column);
  for (int i = 0; i < 30; ++i, ++line) {
    b.keys(NamedKey::Down, 1);
    ASSERT_EQ(b.caret(), lines[line + 1] + column) << "move " << i;  // every line is longer
  }
}

// The view follows the caret: its row is the last shown once it is below the first rows, and
// the rows shown are the text's rows there.
TEST(LargeValue, TheViewScrollsToTheCaret) {
  const std::string value = megabyte_of_lines();
  const std::vector<std::size_t> lines = line_starts(value);
  Bench b(value, true);
  ASSERT_EQ(b.record().scroll_line, lines.size() - kVisibleRows);  // the caret at the end
  gfx::SharedScene scene = b.keys(NamedKey::Up, 25);
  const std::size_t caret_line = lines.size() - 1 - 25;
  EXPECT_EQ(b.record().scroll_line, caret_line - (kVisibleRows - 1));
  const std::vector<std::string> shown = b.shown_rows(*scene);
  for (std::size_t i = 0; i < kVisibleRows; ++i) {
    const std::size_t line = caret_line - (kVisibleRows - 1) + i;
    EXPECT_EQ(shown[2 + i], value.substr(lines[line], lines[line + 1] - 1 - lines[line])) << i;
  }
  // A click on the third shown row puts the caret at the column under the pointer.
  b.frame({ev::PointerDown{{3.0f + 4.2f, 4.5f}}, ev::PointerUp{{3.0f + 4.2f, 4.5f}}});
  EXPECT_EQ(b.caret(), lines[caret_line - (kVisibleRows - 1) + 2] + 4);
}

// Shift+Down past the last shown row: the selection runs on while the view scrolls, and copying
// takes every character between anchor and caret, shown or not.
TEST(LargeValue, SelectionRunsAcrossTheViewsEdge) {
  ClipboardFake clip;
  const std::string value = megabyte_of_lines();
  const std::vector<std::size_t> lines = line_starts(value);
  Bench b(value, true);
  const std::size_t first = lines.size() / 2;
  b.set_caret(lines[first] + 2);
  const std::uint64_t top_before = b.record().scroll_line;
  b.keys(NamedKey::Down, kVisibleRows + 5, kShift);
  EXPECT_EQ(b.rt.ui_state.anchors.at(kId), lines[first] + 2);
  const std::size_t caret = lines[first + kVisibleRows + 5] + 2;
  EXPECT_EQ(b.caret(), caret);
  EXPECT_EQ(b.record().scroll_line, top_before + kVisibleRows + 5);
  b.frame({ev::Char{kCmd, U'c'}});
  ASSERT_TRUE(clip.board->text);
  EXPECT_EQ(*clip.board->text, value.substr(lines[first] + 2, caret - lines[first] - 2));
  EXPECT_EQ(b.rt.app.received, 0u);  // moving and copying change nothing
}

}  // namespace
}  // namespace ui::test
