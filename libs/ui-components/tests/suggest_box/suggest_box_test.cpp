// The suggest box's elements, laid out and lowered as a frame build does, read back as a
// character grid and hit records: the keys of the input, the popup's rows, width and place.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../../../ui/tests/support/lower_harness.h"
#include "ui/runtime/hit_grid.h"
#include "ui_components/suggest_box.h"

namespace ui_components::table {
namespace {

using gfx::window::NamedKey;
using ui::element::element_id;
using ui::test::LowerHarness;
using ui::test::TestMsg;

// Flattens a SuggestMsg to text, so that the tests can compare messages as plain strings.
// std::visit needs an overload for each alternative: a new kind of message does not compile until
// it gets one here.
TestMsg said(const SuggestMsg& m) {
  struct {
    std::string operator()(const suggest::Edited& e) const { return "edited " + e.text; }
    std::string operator()(const suggest::Hovered& h) const { return h.inside ? "hovered in" : "hovered out"; }
    std::string operator()(const suggest::Move& v) const { return "move " + std::to_string(v.index); }
    std::string operator()(const suggest::Pick& p) const { return "pick " + std::to_string(p.index); }
    std::string operator()(const suggest::Close&) const { return "close"; }
    std::string operator()(const suggest::Submit&) const { return "submit"; }
  } v;
  return {std::visit(v, m)};
}

// Label and text differ in length on purpose: "abcdefghijkl" has 12 characters and its text 17, so
// a width measured on the wrong string would miss the expected number.
std::vector<Completion> items(std::initializer_list<const char*> labels) {
  std::vector<Completion> out;
  for (const char* l : labels) out.push_back({l, std::string("text-") + l});
  return out;
}

// Harness for a whole suggest box. Call show() first: key() and the record lookups read what that
// frame left behind.
struct Box : LowerHarness {
  void show(const SuggestState& s, std::span<const Completion> list, std::string_view value = "") {
    frame(
        [&](ui::element::Arena& a) {
          const SuggestProps props{ui::runtime::dark_theme(), "sym", value, "symbol", list};
          // The column holds TestMsg children, so the box's own messages are converted by said()
          // on their way out.
          return ui::element::column<TestMsg>(a).child(
              suggest_box(s, ViewContext{a, false}, props).map([](SuggestMsg m) { return said(m); }));
        },
        60, 14, 1.0f);
  }
  // What the input's key callback raises for a named key ("" for nothing).
  std::string key(NamedKey k) const {
    const auto* r = record(element_id("sym"));
    // A missing input gives a text of its own, so it cannot pass for a key that raises nothing.
    if (!r || !r->on_key()) return "no input";
    const auto got = (*r->on_key())(gfx::window::InputEvent{gfx::window::ev::Key{{k, 0}, {}}});
    return got ? got->text : "";
  }
};

// Open and not dismissed. The index is not clamped here, so a test can pass one beyond the list.
SuggestState active(size_t selected) { return {selected, true, false}; }

TEST(SuggestBox, KeysFollowTheStateOfThisFrame) {
  const auto three = items({"alpha", "beta", "gamma"});
  struct Case {
    const char* what;
    SuggestState state;
    std::vector<Completion> list;
    // One entry per key, in the order of the loop below; change both together.
    std::vector<std::string> enter_tab_escape_up_down_left;
  };
  // With index 7 and three items the last row, 2, counts as highlighted: Enter picks 2, Up moves
  // to 1 and Down stays at 2. From row 0, Up stays at 0. Left is bound in no state.
  const Case cases[] = {
      {"no items", active(0), {}, {"submit", "", "", "", "", ""}},
      {"selected beyond the list", active(7), three, {"pick 2", "pick 2", "close", "move 1", "move 2", ""}},
      {"first", active(0), three, {"pick 0", "pick 0", "close", "move 0", "move 1", ""}},
      {"dismissed", {1, true, true}, three, {"submit", "", "", "", "", ""}},
      {"not open", {1, false, false}, three, {"submit", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    Box b;
    b.show(c.state, c.list);
    std::vector<std::string> got;
    for (NamedKey k : {NamedKey::Enter, NamedKey::Tab, NamedKey::Escape, NamedKey::Up, NamedKey::Down, NamedKey::Left}) {
      got.push_back(b.key(k));
    }
    EXPECT_EQ(got, c.enter_tab_escape_up_down_left) << c.what;
    // Characters never reach the callback's messages.
    const auto* r = b.record(element_id("sym"));
    EXPECT_FALSE((*r->on_key())(gfx::window::InputEvent{gfx::window::ev::Char{{}, U'x'}})) << c.what;
    // The popup exists only while active.
    EXPECT_EQ(b.record(element_id("sym", "suggest", 0)) != nullptr, c.what == std::string("selected beyond the list") ||
                                                                        c.what == std::string("first"))
        << c.what;
  }
}

// The default state is enough here: the input raises edits and focus changes without an open list.
// An edit carries the whole new text, "abc", not just the added letter.
TEST(SuggestBox, InputRaisesEditsAndFocusChangesAsHovered) {
  Box b;
  b.show(SuggestState{}, {}, "ab");
  const auto* r = b.record(element_id("sym"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text(), "ab");
  ASSERT_TRUE(r->on_change());
  EXPECT_EQ((*r->on_change())("abc").text, "edited abc");
  ASSERT_TRUE(r->focus_gained() && r->focus_lost());
  EXPECT_EQ(r->focus_gained()->text, "hovered in");
  EXPECT_EQ(r->focus_lost()->text, "hovered out");
  // The popup test below relies on this height when it looks for the list from row 2 on.
  EXPECT_EQ(r->rect.h, 2.0f);
}

TEST(SuggestBox, ThePopupSitsUnderTheInputHighlightsOneRowAndPicksOnPress) {
  const auto three = items({"alpha", "beta", "gamma"});
  Box b;
  b.show(active(7), three);
  const auto g = b.grid();
  // Input rows 0-1; the list starts at row 2 with half a cell of padding, rows 1.5 high.
  std::string below;
  // Joined from top to bottom, so a smaller find() offset means a higher row, or further left in
  // the same row. Starting at row 2 keeps the input's own text out of the search.
  for (size_t r = 2; r < g.size(); ++r) below += g[r] + "\n";
  const size_t a = below.find("alpha"), be = below.find("beta"), ga = below.find("gamma");
  ASSERT_NE(a, std::string::npos) << below;
  ASSERT_NE(be, std::string::npos) << below;
  ASSERT_NE(ga, std::string::npos) << below;
  EXPECT_LT(a, be);
  EXPECT_LT(be, ga);
  for (size_t i = 0; i < 3; ++i) {
    const auto* item = b.record(element_id("sym", "suggest", i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->press->text, "pick " + std::to_string(i));
    EXPECT_GE(item->rect.y, 2.0f);
    EXPECT_EQ(item->rect.h, 1.5f);
  }
  // The popup does not shut off the input below it.
  const auto top = ui::runtime::hit::top_layer<TestMsg>(b.records);
  // Reachability is judged against the top layer of all records, so input and item must both pass
  // in the same frame.
  EXPECT_TRUE(ui::runtime::hit::reachable(*b.record(element_id("sym")), top));
  EXPECT_TRUE(ui::runtime::hit::reachable(*b.record(element_id("sym", "suggest", 1)), top));
}

// The expected widths are the longest label plus 6, but at least 18: 20 characters give 26, 12
// give 18, and the three characters of the last label (five bytes) stay at 18.
TEST(SuggestBox, ListWidthFollowsTheLongestLabel) {
  struct Case {
    std::vector<Completion> list;
    float width;
  };
  for (const Case& c : {Case{items({"abcd", "abcdefghijklmnopqrst"}), 26.0f}, Case{items({"abc", "abcdefghijkl"}), 18.0f},
                        Case{items({"\xC3\xA9t\xC3\xA9"}), 18.0f}}) {
    Box b;
    b.show(active(0), c.list);
    const auto* item = b.record(element_id("sym", "suggest", 0));
    ASSERT_NE(item, nullptr);
    // The item fills the list less the half-cell padding on each side.
    EXPECT_FLOAT_EQ(item->rect.w, c.width - 1.0f);
  }
}

// Calls suggest_popup directly, without the input, so that the offset alone decides the place.
TEST(SuggestBox, APopupOffsetThatIsNotANumberOrNegativeSitsAtTheCorner) {
  const auto two = items({"one", "two"});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (gfx::Vec2 offset : {gfx::Vec2{nan, nan}, gfx::Vec2{-5.0f, -3.0f}}) {
    LowerHarness h;
    h.frame(
        [&](ui::element::Arena& a) {
          const SuggestProps props{ui::runtime::dark_theme(), "sym", "", "", two};
          auto popup = suggest_popup(active(0), ViewContext{a, false}, props, offset);
          // Dereferencing needs a popup to exist, which is why the state is active and the list
          // has items.
          return std::move(*popup).map([](SuggestMsg m) { return said(m); });
        },
        40, 10);
    const auto* item = h.record(element_id("sym", "suggest", 0));
    ASSERT_NE(item, nullptr);
    // Corner 0 plus the half cell of padding. An offset of -5 used as it is would put the item at
    // -4.5, and a NaN would fail this comparison.
    EXPECT_FLOAT_EQ(item->rect.x, 0.5f);
    EXPECT_FLOAT_EQ(item->rect.y, 0.5f);
  }
}

}  // namespace
}  // namespace ui_components::table
