#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/lower_harness.h"
#include "runtime/lower/text_window.h"
#include "ui/edit/caret.h"
#include "ui/edit/text_edit.h"
#include "ui/runtime/lower/text_input.h"

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::LowerHarness;
using test::TestMsg;
using Strings = std::vector<std::string>;

const ElementId kId = element_id("field");

TestMsg changed(std::string t) { return TestMsg{std::move(t)}; }

// One text input of w x h cells at the top-left corner of a 40 x 12 viewport.
struct InputFrame {
  std::string value;
  float w = 12, h = 1;
  bool multi = false;
  std::optional<char32_t> mask{};
  std::string placeholder{};
  HighlightFn highlight{};
};

void paint(LowerHarness& hs, const InputFrame& f) {
  hs.frame(
      [&](Arena& a) {
        Element<TestMsg> input = text_input<TestMsg>(a, f.value, changed)
                                     .id("field")
                                     .width(SizeSpec::fixed(f.w))
                                     .height(SizeSpec::fixed(f.h));
        if (f.multi) input = std::move(input).multi_line();
        if (f.mask) input = std::move(input).mask(*f.mask);
        if (!f.placeholder.empty()) input = std::move(input).placeholder(f.placeholder);
        if (f.highlight) std::get<TextInputPayload>(input.kind).highlight = f.highlight;
        return column<TestMsg>(a).child(std::move(input));
      },
      40, 12);
}

Strings texts(const gfx::Scene& s) {
  Strings out;
  for (const gfx::SceneCmd& c : s.commands) {
    if (const auto* t = std::get_if<gfx::scene::cmd::Text>(&c)) out.push_back(test::num(t->pos.x) + " " + t->text);
  }
  return out;
}

// The caret's fill: the last 0.16-wide FillRect.
std::optional<gfx::Rect> caret_rect(const gfx::Scene& s) {
  std::optional<gfx::Rect> found;
  for (const gfx::SceneCmd& c : s.commands) {
    if (const auto* f = std::get_if<gfx::scene::cmd::FillRect>(&c); f && f->rect.w == 0.16f) found = f->rect;
  }
  return found;
}

TEST(TextWindow, FollowsTheCaretWithEllipses) {
  const std::u32string thirty = edit::chars_of("abcdefghijklmnopqrstuvwxyz0123");
  const std::vector<float> p = char_positions(thirty, 0);
  EXPECT_EQ(text_window(p, 30, 30, 8, 0), (TextWindow{23, 30}));
  EXPECT_EQ(text_window(p, 0, 30, 8, 0), (TextWindow{0, 8}));
  EXPECT_EQ(collect_window_chars(thirty, 23, 30, {23, 30}, 30), "\u2026yz0123");
  EXPECT_EQ(collect_window_chars(thirty, 0, 8, {0, 8}, 30), "abcdefg\u2026");
  // Too narrow for one character beside the ellipsis: nothing shown with the caret at the end.
  EXPECT_EQ(text_window(char_positions(edit::chars_of("abc"), 0), 3, 3, 1, 0), (TextWindow{3, 3}));
}

TEST(TextInputPaint, LongValueShowsItsTailWithTheCaretAfterIt) {
  LowerHarness hs;
  hs.state.focus = kId;
  paint(hs, {"abcdefghijklmnopqrstuvwxyz0123"});
  EXPECT_EQ(texts(hs.scene), Strings{"2 \u2026yz0123"});
  ASSERT_TRUE(caret_rect(hs.scene));
  EXPECT_FLOAT_EQ(caret_rect(hs.scene)->x, 2 + 7);
  EXPECT_EQ(hs.record(kId)->scroll_column, 23u);

  hs.state.carets[kId] = 0;
  paint(hs, {"abcdefghijklmnopqrstuvwxyz0123"});
  EXPECT_EQ(texts(hs.scene), Strings{"2 abcdefg\u2026"});
  EXPECT_EQ(hs.record(kId)->scroll_column, 0u);
}

// A single line reads only the characters around its caret; what it shows is what reading the
// whole line would show, wherever the caret stands (the starts of the text and of the read part
// included, and a caret a few characters past a width from the start), at any width, with
// characters of one and two cells.
TEST(TextInputPaint, LongValueShowsWhatTheWholeLineWouldShow) {
  std::string value;
  for (std::size_t i = 0; value.size() < 3 * edit::kLineReach * 2; ++i) value += i % 5 == 0 ? "\xe4\xb8\x80" : "ab ";
  const std::u32string whole = edit::chars_of(value);
  const std::size_t n = whole.size();
  const std::vector<float> pos = char_positions(whole, 0);
  const float e = 1;  // "…" in the cell font
  for (const float width : {1.0f, 2.0f, 7.0f, 36.0f}) {
    for (const std::size_t caret : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{30}, std::size_t{31},
                                    std::size_t{64}, std::size_t{65}, std::size_t{200}, edit::kLineReach - 1,
                                    edit::kLineReach, edit::kLineReach + 1, n / 2, n - 1, n}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " caret " << caret);
      LowerHarness hs;
      hs.state.focus = kId;
      hs.state.shown_texts[kId] = value;
      hs.state.carets[kId] = caret;
      paint(hs, {value, width + 4, 1});
      const TextWindow w = text_window(pos, caret, n, width, 0);
      auto x_of = [&](std::size_t i) {
        if (w.first == 0) return pos[i];
        if (i == w.first) return 0.0f;
        return pos[i] - pos[w.first + 1] + e;
      };
      const Strings shown =
          w.first < w.end ? Strings{"2 " + collect_window_chars(whole, w.first, w.end, w, n)} : Strings{};
      EXPECT_EQ(texts(hs.scene), shown);
      EXPECT_EQ(hs.record(kId)->scroll_column, w.first);
      ASSERT_TRUE(caret_rect(hs.scene));
      EXPECT_FLOAT_EQ(caret_rect(hs.scene)->x, 2 + (caret <= w.first ? 0.0f : x_of(caret)));
    }
  }
}

TEST(TextInputPaint, MaskedValueShowsMaskCharactersButTheRecordHoldsTheValue) {
  LowerHarness hs;
  paint(hs, {"hunt2", 12, 1, false, U'*'});
  EXPECT_EQ(texts(hs.scene), Strings{"2 *****"});
  EXPECT_EQ(hs.record(kId)->text(), "hunt2");
  EXPECT_TRUE(hs.record(kId)->masked);
}

// Edits record the real value, so a masked input keeps its caret and selection when the
// application stores the edited password.
TEST(TextInputPaint, MaskedInputKeepsItsCaretAcrossAnEdit) {
  LowerHarness hs;
  paint(hs, {"secret", 12, 1, false, U'*'});
  hs.state.carets[kId] = 2;
  hs.state.anchors[kId] = 4;
  hs.state.shown_texts[kId] = "secret";  // what an edit through the runtime records
  paint(hs, {"secret", 12, 1, false, U'*'});
  EXPECT_EQ(hs.state.carets[kId], 2u);
  EXPECT_EQ(hs.state.anchors[kId], 4u);
}

TEST(TextInputPaint, ValueReplacedByTheApplicationMovesTheCaretToTheEnd) {
  LowerHarness hs;
  paint(hs, {"abc"});
  hs.state.carets[kId] = 1;
  hs.state.anchors[kId] = 3;
  paint(hs, {"abc"});
  EXPECT_EQ(hs.state.carets[kId], 1u);
  paint(hs, {"reset"});
  EXPECT_EQ(hs.state.carets[kId], 5u);
  EXPECT_FALSE(hs.state.anchors.contains(kId));
}

TEST(TextInputPaint, MultiLineKeepsTheCaretRowInView) {
  LowerHarness hs;
  std::string value;
  for (int i = 0; i < 12; ++i) {
    if (i > 0) value += '\n';
    value += "row";
    value += std::to_string(i);
  }
  hs.state.focus = kId;
  paint(hs, {value, 20, 6, true});
  // Caret at the end: row 11 is the last of the 4 shown rows.
  EXPECT_EQ(texts(hs.scene), (Strings{"2 row8", "2 row9", "2 row10", "2 row11"}));
  EXPECT_EQ(hs.record(kId)->scroll_line, 8u);
  hs.state.carets[kId] = 9 * 5 + 2;  // on row 9
  paint(hs, {value, 20, 6, true});
  EXPECT_EQ(hs.record(kId)->scroll_line, 6u);
  ASSERT_TRUE(caret_rect(hs.scene));
  EXPECT_FLOAT_EQ(caret_rect(hs.scene)->y, 1 + 3);
  EXPECT_FLOAT_EQ(caret_rect(hs.scene)->x, 2 + 2);
}

TEST(TextInputPaint, PlaceholderWhileEmpty) {
  LowerHarness hs;
  hs.state.focus = kId;
  paint(hs, {"", 20, 3, false, std::nullopt, "user name"});
  EXPECT_EQ(texts(hs.scene), Strings{"2 user name"});
  ASSERT_TRUE(caret_rect(hs.scene));
  EXPECT_EQ(*caret_rect(hs.scene), (gfx::Rect{2, 1, 0.16f, 1}));
}

TEST(TextInputPaint, HighlightColoursRunsButNotTheEllipsis) {
  LowerHarness hs;
  const gfx::Rgba red{1, 0, 0, 1};
  InputFrame f{"key:value", 20, 1};
  f.highlight = share_fn<std::vector<ColouredRange>(std::string_view)>(
      [red](std::string_view) { return std::vector<ColouredRange>{{0, 3, red}}; });
  paint(hs, f);
  EXPECT_EQ(texts(hs.scene), (Strings{"2 key", "5 :value"}));
}

}  // namespace
}  // namespace ui::runtime::lower
