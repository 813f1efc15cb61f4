// Buttons and toggles: their look in every state (a guarded button's wait included), label
// cutting and placement, the check mark.

#include "ui/runtime/lower/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/lower_harness.h"
#include "gfx/bands.h"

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

// A guarded button (Element::guard_focus): none, one whose press does not count yet, or one
// whose asking has shown it at 0,0 8 x 1 for longer than the delay.
enum class Guard : std::uint8_t { None, Waiting, Counting };
constexpr std::uint64_t kAsking = 7;

struct State {
  bool hovered = false, focused = false;
  Guard guard = Guard::None;
};

// Lowers `make` as the only child of a column and returns its commands.
template <class F>
Strings paint(F make, State st, float w = 20, float h = 6) {
  LowerHarness lh;
  if (st.hovered) lh.state.hovered = element_id("c");
  if (st.focused) lh.state.focus = element_id("c");
  if (st.guard == Guard::Counting) {
    const gfx::Rect at{0, 0, 8, 1};
    lh.state.focus_guards = {FocusGuard{.guarded = element_id("c"),
                                        .safe = element_id("safe"),
                                        .asking = kAsking,
                                        .shown = true,
                                        .rect = at,
                                        .anchor = at,
                                        .since = -1.0}};
  }
  lh.frame([&](Arena& a) { return column<TestMsg>(a).child(make(a).id("c")); }, w, h);
  return describe_all(lh.scene);
}

TEST(Button, BackgroundRingAndLabelColourByState) {
  const Theme& t = theme();
  auto fill = [](const gfx::Rgba& c) { return "FillRect 0,0 8x1 " + hex(c) + " r0.4"; };
  const std::string ring = "Border 0,0 8x1 " + hex(t.accent) + " r0.4";
  // Under the fill: a band two pixels wide around it (8 x 16 pixels a cell without a grid).
  const std::string halo = "FillRect -0.25,-0.125 8.5x1.25 " + hex(t.accent) + " r0.525";
  auto label = [](const gfx::Rgba& c) { return "Text 3,0 \"ok\" " + hex(c); };
  struct Case {
    const char* name;
    State state;
    bool accent, disabled, fg;
    Strings want;
  } cases[] = {
      {"plain", {}, false, false, false, {fill(t.control), label(t.text)}},
      {"hovered", {true, false}, false, false, false, {fill(t.control_hover), label(t.text)}},
      {"focused", {false, true}, false, false, false, {halo, fill(t.control_selected), ring, label(t.text)}},
      {"focused and hovered", {true, true}, false, false, false, {halo, fill(t.control_selected), ring, label(t.text)}},
      {"accent", {true, false}, true, false, false, {fill(t.control_selected), label(t.accent)}},
      {"own foreground", {}, false, false, true, {fill(t.control), label(kRed)}},
      {"disabled, focused", {true, true}, true, true, true, {fill(t.field), label(t.text_muted)}},
      // A guarded button not counting presses yet: a muted label, whatever its own colour, and
      // no hover colour; once it counts, it looks as any other.
      {"guarded, waiting", {false, false, Guard::Waiting}, false, false, true, {fill(t.control), label(t.text_muted)}},
      {"guarded, waiting, hovered", {true, false, Guard::Waiting}, false, false, true, {fill(t.control), label(t.text_muted)}},
      {"guarded, waiting, focused", {false, true, Guard::Waiting}, false, false, true,
       {halo, fill(t.control_selected), ring, label(t.text_muted)}},
      {"guarded, counting, hovered", {true, false, Guard::Counting}, false, false, true, {fill(t.control_hover), label(kRed)}},
  };
  for (const Case& c : cases) {
    Strings got = paint(
        [&](Arena& a) {
          auto b = button<TestMsg>(a, "ok", TestMsg{"ok"}).width(SizeSpec::fixed(8)).accent(c.accent).disabled(c.disabled);
          if (c.state.guard != Guard::None) b = std::move(b).guard_focus(element_id("safe"), kAsking);
          return c.fg ? std::move(b).fg(kRed) : std::move(b);
        },
        c.state);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// ---- the focus ring, as the CPU renderer draws it ------------------------------------------

// Contrast ratio of two opaque sRGB colours (relative luminance, 1 to 21).
double luminance(double r, double g, double b) {
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
double contrast(const gfx::Rgba& a, const gfx::Rgba& b) {
  const double la = luminance(a.r, a.g, a.b), lb = luminance(b.r, b.g, b.b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
gfx::Rgba unpack(std::uint32_t px) {
  return {static_cast<float>((px >> 16) & 0xFF) / 255.0f, static_cast<float>((px >> 8) & 0xFF) / 255.0f,
          static_cast<float>(px & 0xFF) / 255.0f, 1.0f};
}

// What a focused button may stand on: the window, cards and form panels, raised panels and
// modal panels; inside, its own focused fill.
struct Surface {
  const char* name;
  gfx::Rgba Theme::*colour;
};
constexpr Surface kSurfaces[] = {{"window", &Theme::background},
                                 {"card", &Theme::card},
                                 {"raised panel", &Theme::raised},
                                 {"modal panel", &Theme::overlay}};

TEST(FocusRing, TheAccentStandsOutFromEverySurfaceAButtonMeetsInBothThemes) {
  for (bool light : {false, true}) {
    const Theme& t = theme_for(light);
    EXPECT_GE(contrast(t.accent, t.control_selected), 3.0) << (light ? "light" : "dark") << ": the focused fill";
    for (const Surface& s : kSurfaces) {
      EXPECT_GE(contrast(t.accent, t.*s.colour), 3.0) << (light ? "light " : "dark ") << s.name;
    }
  }
}

// A focused button at a position that falls between pixels, drawn at zoom z (2z x 4z pixels a
// cell) on a surface: on each side, along the middle of the edge, some pixel is the accent
// itself, and it stands out 3:1 from the surface outside and from the fill inside.
TEST(FocusRing, OnScreenTheRingHasWholePixelsOfTheAccentOnEverySide) {
  for (bool light : {false, true}) {
    const Theme& t = theme_for(light);
    for (const Surface& s : kSurfaces) {
      for (std::uint32_t zoom : {4u, 5u, 8u}) {
        SCOPED_TRACE(std::string(light ? "light " : "dark ") + s.name + " zoom " + std::to_string(zoom));
        const gfx::Vec2 cell{2.0f * static_cast<float>(zoom), 4.0f * static_cast<float>(zoom)};
        LowerHarness lh;
        lh.state.palette = t;
        lh.state.focus = element_id("b");
        lh.scene.cell_pixels = cell;
        const gfx::Rect at{3.3f, 1.45f, 9.0f, 1.5f};
        lh.frame(
            [&](Arena& a) {
              return column<TestMsg>(a)
                  .bg(t.*s.colour)
                  .padding(Padding{at.y, 0, 0, at.x})
                  .child(button<TestMsg>(a, "ok", TestMsg{})
                             .id("b")
                             .width(SizeSpec::fixed(at.w))
                             .height(SizeSpec::fixed(at.h)));
            },
            20, 4);
        const auto w = static_cast<std::uint32_t>(20 * cell.x), h = static_cast<std::uint32_t>(4 * cell.y);
        std::vector<std::uint32_t> px(std::size_t{w} * h, 0);
        ASSERT_TRUE(gfx::image::draw_scene_zoomed(lh.scene, px, w, static_cast<std::int32_t>(h), zoom).ok());
        auto at_px = [&](float x, float y) {
          return unpack(px[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)]);
        };
        // Each side: from six pixels outside the edge to six inside, across a straight part of
        // the edge clear of the label.
        const float left = at.x * cell.x, top = at.y * cell.y;
        const float along_x = (at.x + 1.5f) * cell.x, mid_y = (at.y + at.h / 2.0f) * cell.y;
        const struct Side {
          const char* name;
          float x, y, dx, dy;  // the pixel six outside, and the step inwards
        } sides[] = {{"top", along_x, top - 6.0f, 0.0f, 1.0f}, {"left", left - 6.0f, mid_y, 1.0f, 0.0f}};
        for (const Side& side : sides) {
          const gfx::Rgba outside = at_px(side.x, side.y);
          const gfx::Rgba inside = at_px(side.x + 12.0f * side.dx, side.y + 12.0f * side.dy);
          bool solid = false;
          for (int k = 1; k < 12; ++k) {
            const gfx::Rgba c = at_px(side.x + static_cast<float>(k) * side.dx, side.y + static_cast<float>(k) * side.dy);
            const bool accent = std::fabs(c.r - t.accent.r) <= 1.5f / 255 && std::fabs(c.g - t.accent.g) <= 1.5f / 255 &&
                                std::fabs(c.b - t.accent.b) <= 1.5f / 255;
            solid = solid || (accent && contrast(c, outside) >= 3.0 && contrast(c, inside) >= 3.0);
          }
          EXPECT_TRUE(solid) << side.name;
        }
      }
    }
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
