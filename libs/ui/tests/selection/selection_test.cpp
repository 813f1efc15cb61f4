/*
 * Checks how a dragged selection over a painted scene becomes text and highlight rectangles, and
 * what the frame build does with them. The table cases run select_screen_text on small scenes and
 * compare both results exactly. The step tests call paint_screen_selection, which takes the
 * selection and the copy request from UiState, appends the highlights to the scene, stores the
 * text back and passes it to a clipboard callback. Positions are grid cells, and both corners of a
 * selection are included.
 */
#include "ui/runtime/lower/selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/result.h"
#include "gfx/scene.h"
#include "ui/runtime/theme.h"
#include "ui/runtime/ui_state.h"

namespace {

using gfx::Rect;
using gfx::Rgba;
using gfx::Scene;
using ui::runtime::TextSelection;
using ui::runtime::UiState;
using ui::runtime::lower::paint_screen_selection;
using ui::runtime::lower::select_screen_text;
using ui::runtime::lower::SelectionResult;

constexpr Rgba kInk{1, 1, 1, 1};
// Alpha decides what a filled rectangle does to text painted before it: at 1 the text is hidden
// from the selection, at 0.5 it can still be selected.
constexpr Rgba kOpaque{0.2f, 0.2f, 0.2f, 1};
constexpr Rgba kGlass{0.2f, 0.2f, 0.2f, 0.5f};

// Font 0 advances one cell per character, so a run's columns are its characters'.
void text(Scene& s, std::string t, float x, float y) {
  gfx::scene::cmd::Text c;
  c.text = std::move(t);
  c.pos = {x, y};
  c.color = kInk;
  s.text(std::move(c));
}

// Each corner is given as column, then row, and the corners may come in either order. Without
// bounds the selection may use the whole screen.
TextSelection sel(std::uint64_t c0, std::uint64_t r0, std::uint64_t c1, std::uint64_t r1,
                  std::optional<Rect> bounds = std::nullopt) {
  return TextSelection{{c0, r0}, {c1, r1}, bounds};
}

// A screen whose every row r shows 80 letters, row r in letter 'a' + r.
Scene full_screen(int rows) {
  Scene s;
  for (int r = 0; r < rows; ++r) text(s, std::string(80, static_cast<char>('a' + r)), 0, static_cast<float>(r));
  return s;
}

struct Case {
  const char* name;
  Scene scene;
  TextSelection selection;
  std::string text;
  std::vector<Rect> highlights;
  std::uint64_t columns = 80;
  std::uint64_t rows = 24;
  // GoogleTest finds this by argument lookup and prints the name of a failing case instead of the
  // bytes of the struct.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

Scene one_text(std::string t, float x, float y) {
  Scene s;
  text(s, std::move(t), x, y);
  return s;
}

std::vector<Case> cases() {
  std::vector<Case> v;
  // "hello" starts at column 2, so column 4 holds its third letter.
  v.push_back({"one cell inside a word", one_text("hello", 2, 0), sel(4, 0, 4, 0), "l", {{4, 0, 1, 1}}});
  v.push_back({"gap before the text becomes spaces", one_text("abc", 3, 1), sel(0, 1, 20, 1), "   abc", {{3, 1, 3, 1}}});
  {
    Scene s = one_text("abcdefghij", 0, 0);
    text(s, "xy", 12.4f, 0);
    // The second run starts at 12.4, whose floor is 12, so two spaces follow the ten letters. The
    // highlight keeps the fraction and ends at 12.4 + 2 = 14.4.
    v.push_back({"gap between runs from the floor of the next left edge", std::move(s), sel(0, 0, 79, 0),
                 "abcdefghij  xy", {{0, 0, 14.4f, 1}}});
  }
  {
    // Trailing spaces of the run: cut from the text, and the highlight ends at the last letter.
    Scene s = one_text("first", 5, 0);
    text(s, "twenty characters.  ", 0, 1);
    text(s, "last", 0, 2);
    // The first row runs from column 5 to its end, the middle row is taken whole, and the last
    // stops after column 3, which is 4 cells.
    v.push_back({"middle row ends at its last character", std::move(s), sel(5, 0, 3, 2),
                 "first\ntwenty characters.\nlast", {{5, 0, 5, 1}, {0, 1, 18, 1}, {0, 2, 4, 1}}});
  }
  {
    Scene s = one_text("hidden text", 0, 2);
    s.fill_rect({0, 2, 6, 1}, kOpaque);  // a panel over "hidden"
    text(s, "PANEL", 0, 2);              // the panel's own text
    s.fill_rect({7, 2, 4, 1}, kGlass);   // a translucent tint hides nothing
    // Paint order matters: the opaque panel covers only what came before it, so "PANEL" stays.
    // Columns 5 and 6 are blank, which gives the two spaces before "text".
    v.push_back({"opaque panel hides what lies under it", std::move(s), sel(0, 2, 79, 2), "PANEL  text",
                 {{0, 2, 11, 1}}});
  }
  {
    Scene s = one_text("under", 0, 0);
    s.fill_rect({0, 0, 10, 1}, kOpaque);
    v.push_back({"everything covered: nothing selected", std::move(s), sel(0, 0, 79, 0), "", {}});
  }
  {
    Scene s = one_text("row five", 0, 5);
    text(s, "row seven", 0, 7);
    // Row 6 adds a line break to the text but no highlight.
    v.push_back({"a row without text gives an empty line", std::move(s), sel(0, 5, 79, 7), "row five\n\nrow seven",
                 {{0, 5, 8, 1}, {0, 7, 9, 1}}});
  }
  v.push_back({"blank cells only", one_text("      ", 0, 3), sel(0, 3, 79, 3), "", {}});
  // The bounds cover rows 2 to 4 and columns 10 to 29, so they also cut the rows in the middle of
  // the drag, which would otherwise be taken whole.
  v.push_back({"bounds limit rows and columns", full_screen(10), sel(0, 0, 79, 9, Rect{10, 2, 20, 3}),
               std::string(20, 'c') + "\n" + std::string(20, 'd') + "\n" + std::string(20, 'e'),
               {{10, 2, 20, 1}, {10, 3, 20, 1}, {10, 4, 20, 1}}});
  v.push_back({"bounds above the drag: nothing", full_screen(10), sel(0, 0, 79, 1, Rect{0, 5, 20, 3}), "", {}});
  // The bounds reach from column -5 to 3 and from row -2 to 1, which leaves columns 0 to 2 of row
  // 0.
  v.push_back({"bounds left of the viewport", full_screen(3), sel(0, 0, 79, 0, Rect{-5, -2, 8, 3}), "aaa",
               {{0, 0, 3, 1}}});
  v.push_back({"columns beyond the viewport are clamped", full_screen(2), sel(78, 0, 500, 0), "aa", {{78, 0, 2, 1}},
               80, 24});
  // With 24 rows the last one is row 23, so a drag that starts at row 24 selects nothing.
  v.push_back({"start row outside the viewport", full_screen(2), sel(0, 24, 5, 30), "", {}});
  v.push_back({"no columns", full_screen(2), sel(0, 0, 5, 0), "", {}, 0, 24});
  // The drag ends below the last row, so its end column 3 does not apply to row 2, which is taken
  // in full.
  v.push_back({"end row past the last row stops at it", full_screen(3), sel(78, 1, 3, 90), "bb\n" + std::string(80, 'c'),
               {{78, 1, 2, 1}, {0, 2, 80, 1}}, 80, 3});
  {
    // A wide character takes two cells; selecting its right cell selects it.
    Scene s = one_text("a\u4e2db", 0, 0);
    // The wide character covers columns 1 and 2. Column 2 is its right half, yet the highlight
    // starts at 1 and spans both.
    v.push_back({"wide character by either cell", std::move(s), sel(2, 0, 2, 0), "\u4e2d", {{1, 0, 2, 1}}});
  }
  return v;
}

class Selecting : public ::testing::TestWithParam<Case> {};

TEST_P(Selecting, TextAndHighlights) {
  const Case& c = GetParam();
  const SelectionResult r = select_screen_text(c.scene, c.columns, c.rows, c.selection);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.highlights, c.highlights);
}

INSTANTIATE_TEST_SUITE_P(Table, Selecting, ::testing::ValuesIn(cases()));

// The upper corner counts as the start whichever was pressed first: 80 - 2 = 78 cells of row 1,
// all of row 2, and columns 0 to 10 of row 3, which is 11 cells.
TEST(Selecting, EitherDragDirectionGivesTheSameResult) {
  const Scene s = full_screen(5);
  const SelectionResult down = select_screen_text(s, 80, 24, sel(2, 1, 10, 3));
  const SelectionResult up = select_screen_text(s, 80, 24, sel(10, 3, 2, 1));
  EXPECT_EQ(down.text, std::string(78, 'b') + "\n" + std::string(80, 'c') + "\n" + std::string(11, 'd'));
  EXPECT_EQ(up.text, down.text);
  EXPECT_EQ(up.highlights, down.highlights);
}

// ---- the frame build's step ------------------------------------------------------------------

// A clipboard stand-in that counts writes and can refuse them.
struct Clipboard {
  std::vector<std::string> written;
  std::optional<std::string> refuse;
  // The callback keeps a pointer to this object, so the Clipboard has to outlive it. A refusal
  // returns before anything is recorded, so written lists successful writes only.
  ui::runtime::lower::ClipboardWrite writer() {
    return [this](std::string_view t) -> base::Status {
      if (refuse) return base::Err(*refuse);
      written.emplace_back(t);
      return {};
    };
  }
};

TEST(SelectionStep, PaintsHighlightsOverTheTextAndKeepsTheText) {
  UiState s;
  s.selection = sel(0, 0, 79, 1);
  s.selected_text = "stale";
  Scene scene = one_text("top", 0, 0);
  text(scene, "below", 2, 1);
  Clipboard cb;
  paint_screen_selection(s, scene, 80, 24, cb.writer());

  // Two text commands were there already and the highlights are appended after them, one per row,
  // so the tint lies over the letters.
  ASSERT_EQ(scene.commands.size(), 4u);
  Rgba tint = s.palette.accent;
  tint.a *= 0.35f;
  const auto* h0 = std::get_if<gfx::scene::cmd::FillRect>(&scene.commands[2]);
  const auto* h1 = std::get_if<gfx::scene::cmd::FillRect>(&scene.commands[3]);
  ASSERT_TRUE(h0 && h1);
  EXPECT_EQ(h0->rect, (Rect{0, 0, 3, 1}));
  EXPECT_EQ(h1->rect, (Rect{2, 1, 5, 1}));
  EXPECT_EQ(h0->color, tint);
  EXPECT_EQ(s.selected_text, std::optional<std::string>("top\n  below"));
  EXPECT_TRUE(cb.written.empty());
}

// The request is dropped along with the stale text. If it stayed set, the next selection would be
// copied without anyone asking.
TEST(SelectionStep, WithoutASelectionDropsTextAndCopyRequest) {
  UiState s;
  s.selected_text = "stale";
  s.copy_requested = true;
  Scene scene = one_text("top", 0, 0);
  Clipboard cb;
  paint_screen_selection(s, scene, 80, 24, cb.writer());
  EXPECT_EQ(scene.commands.size(), 1u);
  EXPECT_FALSE(s.selected_text);
  EXPECT_FALSE(s.copy_requested);
  EXPECT_TRUE(cb.written.empty());
}

// The flag is set once, before the first of three frames. That frame clears it, while the selected
// text is worked out anew in all three.
TEST(SelectionStep, ACopyRequestIsServedOnce) {
  UiState s;
  s.selection = sel(0, 0, 79, 0);
  s.copy_requested = true;
  Clipboard cb;
  for (int frame = 0; frame < 3; ++frame) {
    Scene scene = one_text("copy me", 1, 0);
    paint_screen_selection(s, scene, 80, 24, cb.writer());
  }
  EXPECT_EQ(cb.written, std::vector<std::string>{" copy me"});
  EXPECT_FALSE(s.copy_requested);
  EXPECT_EQ(s.selected_text, std::optional<std::string>(" copy me"));
}

TEST(SelectionStep, ACopyOfBlankCellsWritesNothing) {
  UiState s;
  s.selection = sel(0, 5, 79, 6);
  s.copy_requested = true;
  Scene scene = one_text("elsewhere", 0, 0);
  Clipboard cb;
  paint_screen_selection(s, scene, 80, 24, cb.writer());
  EXPECT_TRUE(cb.written.empty());
  EXPECT_FALSE(s.copy_requested);
  // Blank cells leave no value at all, not an empty string, and the request is still used up.
  EXPECT_FALSE(s.selected_text);
  EXPECT_EQ(scene.commands.size(), 1u);
}

TEST(SelectionStep, AFailedCopyIsReportedOnceAndKeepsTheSelection) {
  UiState s;
  s.selection = sel(0, 0, 79, 0);
  Clipboard cb;
  cb.refuse = "the clipboard is held by another program";
  ::testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Set again for each attempt because the step clears it even when the write fails. Three equal
    // failures still give one line on stderr.
    s.copy_requested = true;
    Scene scene = one_text("secret plan", 0, 0);
    paint_screen_selection(s, scene, 80, 24, cb.writer());
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Comparing the whole output also shows that the selected text does not end up in the message.
  EXPECT_EQ(err, "ui: copying the selected text failed: the clipboard is held by another program\n");
  EXPECT_TRUE(s.selection);
  EXPECT_EQ(s.selected_text, std::optional<std::string>("secret plan"));
  EXPECT_FALSE(s.copy_requested);
}

}  // namespace
