// Buttons and toggles: their look in every state, label cutting and placement, the check mark.

#include "ui/runtime/lower/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/lower_harness.h"

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::describe_all;
using test::hex;
using test::LowerHarness;
using test::TestMsg;
using Strings = std::vector<std::string>;

const Theme& theme() { return dark_theme(); }
const gfx::Rgba kRed{1, 0, 0, 1};

struct State {
  bool hovered = false, focused = false;
};

// Lowers `make` as the only child of a column and returns its commands.
template <class F>
Strings paint(F make, State st, float w = 20, float h = 6) {
  LowerHarness lh;
  if (st.hovered) lh.state.hovered = element_id("c");
  if (st.focused) lh.state.focus = element_id("c");
  lh.frame([&](Arena& a) { return column<TestMsg>(a).child(make(a).id("c")); }, w, h);
  return describe_all(lh.scene);
}

TEST(Button, BackgroundRingAndLabelColourByState) {
  const Theme& t = theme();
  auto fill = [](const gfx::Rgba& c) { return "FillRect 0,0 8x1 " + hex(c) + " r0.4"; };
  const std::string ring = "Border 0,0 8x1 " + hex(t.accent) + " r0.4";
  auto label = [](const gfx::Rgba& c) { return "Text 3,0 \"ok\" " + hex(c); };
  struct Case {
    const char* name;
    State state;
    bool accent, disabled, fg;
    Strings want;
  } cases[] = {
      {"plain", {}, false, false, false, {fill(t.control), label(t.text)}},
      {"hovered", {true, false}, false, false, false, {fill(t.control_hover), label(t.text)}},
      {"focused", {false, true}, false, false, false, {fill(t.control_selected), ring, label(t.text)}},
      {"focused and hovered", {true, true}, false, false, false, {fill(t.control_selected), ring, label(t.text)}},
      {"accent", {true, false}, true, false, false, {fill(t.control_selected), label(t.accent)}},
      {"own foreground", {}, false, false, true, {fill(t.control), label(kRed)}},
      {"disabled, focused", {true, true}, true, true, true, {fill(t.field), label(t.text_muted)}},
  };
  for (const Case& c : cases) {
    Strings got = paint(
        [&](Arena& a) {
          auto b = button<TestMsg>(a, "ok", TestMsg{"ok"}).width(SizeSpec::fixed(8)).accent(c.accent).disabled(c.disabled);
          return c.fg ? std::move(b).fg(kRed) : std::move(b);
        },
        c.state);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(Button, LabelIsCutWithoutEllipsisAndCentredAtLeastOneCellIn) {
  struct Case {
    const char* name;
    std::string label;
    float w, h;
    std::string text;
  } cases[] = {
      {"short label centred", "ok", 10, 1, "Text 4,0 \"ok\""},
      {"label as wide as the inside", "abcdef", 8, 1, "Text 1,0 \"abcdef\""},
      {"long label cut to w - 2", "Cancel order", 6, 1, "Text 1,0 \"Canc\""},
      {"odd free space", "abc", 8, 1, "Text 2.5,0 \"abc\""},
      {"three rows tall: the middle row", "ok", 10, 3, "Text 4,1 \"ok\""},
      {"narrower than 2 cells: no label", "ok", 1.5f, 1, "Text 1,0 \"\""},
  };
  for (const Case& c : cases) {
    Strings got = paint(
        [&](Arena& a) {
          return button<TestMsg>(a, c.label, TestMsg{}).width(SizeSpec::fixed(c.w)).height(SizeSpec::fixed(c.h));
        },
        {});
    ASSERT_EQ(got.size(), 2u) << c.name;
    EXPECT_EQ(got[1], c.text + " " + hex(theme().text)) << c.name;
  }
}

TEST(Toggle, BoxBorderAndLabelByState) {
  const Theme& t = theme();
  const std::string box = "0,0.1 1.6x0.8";
  auto label = [](const gfx::Rgba& c) { return "Text 2.3,0 \"keep\" " + hex(c); };
  const Strings check = {"PushClipRect 0,0 10x1", "PushTransform 0.0466667 0 0 0.0233333 0.24 0.22",
                         "Path stroke 0.14 #ffffffff", "PopTransform", "PopClip"};
  struct Case {
    const char* name;
    State state;
    bool on, disabled;
    gfx::Rgba fill, edge, text;
  } cases[] = {
      {"off", {}, false, false, t.field, t.text_muted, t.text},
      {"off, hovered: accent border, field fill", {true, false}, false, false, t.field, t.accent, t.text},
      {"off, focused", {false, true}, false, false, t.field, t.accent, t.accent},
      {"on", {}, true, false, t.accent, t.accent, t.text},
      {"on, disabled looks the same", {}, true, true, t.accent, t.accent, t.text},
  };
  for (const Case& c : cases) {
    Strings want = {"FillRect " + box + " " + hex(c.fill) + " r0.266667", "Border " + box + " " + hex(c.edge) + " r0.266667"};
    if (c.on) want.insert(want.end(), check.begin(), check.end());
    want.push_back(label(c.text));
    EXPECT_EQ(paint([&](Arena& a) {
                return toggle<TestMsg>(a, "keep", c.on, TestMsg{}).width(SizeSpec::fixed(10)).disabled(c.disabled);
              },
                    c.state),
              want)
        << c.name;
  }
}

TEST(Toggle, ATallToggleCentresItsBoxAndCutsItsLabel) {
  Strings got = paint(
      [](Arena& a) {
        return toggle<TestMsg>(a, "remember me", false, TestMsg{}).width(SizeSpec::fixed(6)).height(SizeSpec::fixed(3));
      },
      {});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "FillRect 0,1.1 1.6x0.8 " + hex(theme().field) + " r0.266667");
  EXPECT_EQ(got[2], "Text 2.3,1 \"rem\" " + hex(theme().text)) << "cut to the room right of the box, no ellipsis";
}

TEST(Controls, RecordsCarryTheirOwnMessageAndEnterTheFocusOrder) {
  LowerHarness h;
  h.frame(
      [](Arena& a) {
        return column<TestMsg>(a)
            .child(button<TestMsg>(a, "go", TestMsg{"go"}).on_press(TestMsg{"slot"}))
            .child(toggle<TestMsg>(a, "on", true, TestMsg{"flip"}))
            .child(button<TestMsg>(a, "off", TestMsg{"off"}).disabled());
      },
      10, 3);
  ASSERT_EQ(h.records.size(), 3u);
  EXPECT_EQ(h.records[0].press, TestMsg{"go"}) << "a button's own message, not the handler's slot";
  EXPECT_EQ(h.records[1].press, TestMsg{"flip"});
  EXPECT_EQ(h.records[1].kind, HitKind::Toggle);
  EXPECT_FALSE(h.records[2].press);
  EXPECT_EQ(h.focus.size(), 2u) << "a disabled button is not in the focus order";
}

}  // namespace
}  // namespace ui::runtime::lower
