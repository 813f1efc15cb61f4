// Element painting: the common decoration and its order, the hover and press overlay, fade-in,
// automatic focus and focus tokens, scroll bars, canvas, image and icon placement.

#include "ui/runtime/lower/element_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/lower_harness.h"

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::describe;
using test::describe_all;
using test::hex;
using test::LowerHarness;
using test::TestMsg;
using Strings = std::vector<std::string>;

// Expected colours are read from the dark theme, so the comparisons hold only while a fresh
// LowerHarness lowers with that same palette.
const Theme& theme() { return dark_theme(); }
const gfx::Rgba kRed{1, 0, 0, 1};
const gfx::Rgba kGreen{0, 1, 0, 1};
const gfx::Rgba kBlue{0, 0, 1, 1};

// A root column holding `child` at the top left, 10 x 2.
template <class F>
void paint_one(LowerHarness& h, F child, float w = 10, float h_ = 4) {
  // The child is built inside the frame callback because it needs the arena of that frame. The
  // harness belongs to the caller, so a test can seed h.state before the call and read the scene,
  // records and state after it.
  h.frame([&](Arena& a) { return column<TestMsg>(a).child(child(a)); }, w, h_);
}

// The list is compared in order, and order is what matters here: a later command paints over an
// earlier one, so the overlay tints the background but leaves the border untouched.
TEST(Decoration, ShadowThenBackgroundThenOverlayThenBorder) {
  LowerHarness h;
  h.state.hovered = element_id("card");
  // Starting at the full amount keeps the overlay at the theme's own alpha. From no entry, the
  // first hovered frame would reach only about 0.34 of it and the exact colour below would not
  // match.
  h.state.hover_amounts[element_id("card")] = 1.0f;
  paint_one(h, [](Arena& a) {
    return row<TestMsg>(a)
        .id("card")
        .width(SizeSpec::fixed(10))
        .height(SizeSpec::fixed(2))
        .radius(0.5f)
        .shadow(kBlue, 0.6f, 0.1f, 0.2f)
        .bg(kRed)
        .border(kGreen)
        .on_press(TestMsg{"open"});
  });
  EXPECT_EQ(describe_all(h.scene), (Strings{
                                       "Shadow 0,0 10x2 #0000ffff r0.5 blur0.6 d0.1,0.2",
                                       "FillRect 0,0 10x2 #ff0000ff r0.5",
                                       "FillRect 0,0 10x2 " + hex(theme().hover_overlay) + " r0.5",
                                       "Border 0,0 10x2 #00ff00ff r0.5",
                                   }));
}

// The accent ring needs both conditions, focus and being focusable; with either one missing, the
// element keeps its own green border.
TEST(Decoration, AFocusedFocusableElementShowsTheAccentRingInsteadOfItsBorder) {
  struct Case {
    const char* name;
    bool focusable, focused, disabled_press;
    std::string border;
  } cases[] = {
      {"focusable and focused", true, true, false, "Border 0,0 10x2 " + hex(theme().accent) + " r0"},
      {"focused but not focusable", false, true, false, "Border 0,0 10x2 #00ff00ff r0"},
      {"focusable, not focused", true, false, false, "Border 0,0 10x2 #00ff00ff r0"},
  };
  for (const Case& c : cases) {
    LowerHarness h;
    if (c.focused) h.state.focus = element_id("row");
    paint_one(h, [&](Arena& a) {
      return row<TestMsg>(a).id("row").height(SizeSpec::fixed(2)).border(kGreen).focusable(c.focusable);
    });
    // Exactly one command shows that the ring replaces the border and is not drawn on top of it.
    ASSERT_EQ(h.scene.commands.size(), 1u) << c.name;
    EXPECT_EQ(describe(h.scene.commands[0]), c.border) << c.name;
  }
}

// Three factors multiply: the parent's opacity 0.5, the row's own opacity 0.5 and the background's
// alpha 0.5 give 0.125. Red, green and blue stay at 1, so the colour is not premultiplied at this
// stage.
TEST(Decoration, OpacityAndInheritedAlphaScaleOnlyTheAlpha) {
  LowerHarness h;
  paint_one(h, [](Arena& a) {
    return column<TestMsg>(a).opacity(0.5f).child(
        row<TestMsg>(a).height(SizeSpec::fixed(1)).bg({1, 1, 1, 0.5f}).opacity(0.5f));
  });
  ASSERT_EQ(h.scene.commands.size(), 1u);
  const auto& fill = std::get<gfx::scene::cmd::FillRect>(h.scene.commands[0]);
  EXPECT_EQ(fill.color, (gfx::Rgba{1, 1, 1, 0.125f}));
}

// Each case runs one frame of the harness's default length, and the expected exponents depend on
// that length. The entry exponent is three times the exit one, so the overlay appears three times
// faster than it fades. Amounts close to either end must land on it exactly: 0.997 would otherwise
// reach only about 0.998, which the 1e-5 tolerance rejects, and 0.0045 would linger at about
// 0.0039.
TEST(HoverOverlay, FadesInAndOutWithItsTimeConstants) {
  const ElementId id = element_id("row");
  struct Case {
    const char* name;
    bool hovered;
    std::optional<float> before;
    std::optional<float> after;  // none: the entry is removed
  } cases[] = {
      {"first hovered frame", true, std::nullopt, 1.0f - std::exp(-0.416667f)},        // 0.3408
      {"leaving a fully hovered row", false, 1.0f, std::exp(-0.138889f)},              // 1 - 0.1297
      {"resting on it", true, 1.0f, 1.0f},
      {"nearly there snaps to the target", true, 0.997f, 1.0f},
      {"a faint remainder is dropped", false, 0.0045f, std::nullopt},
      {"never hovered", false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    LowerHarness h;
    if (c.hovered) h.state.hovered = id;
    // No entry and an entry of zero are different starting points, so the map is only written when
    // the case gives an amount.
    if (c.before) h.state.hover_amounts[id] = *c.before;
    paint_one(h, [](Arena& a) { return row<TestMsg>(a).id("row").height(SizeSpec::fixed(1)).on_press(TestMsg{}); });
    auto it = h.state.hover_amounts.find(id);
    // A finished fade must erase its entry as well as stop painting; a leftover entry with a tiny
    // amount would still fail here.
    if (!c.after) {
      EXPECT_EQ(it, h.state.hover_amounts.end()) << c.name;
      EXPECT_TRUE(h.scene.commands.empty()) << c.name;
      continue;
    }
    ASSERT_NE(it, h.state.hover_amounts.end()) << c.name;
    EXPECT_NEAR(it->second, *c.after, 1e-5) << c.name;
    ASSERT_EQ(h.scene.commands.size(), 1u) << c.name;
    const auto& fill = std::get<gfx::scene::cmd::FillRect>(h.scene.commands[0]);
    // The painted alpha is the theme's overlay alpha times the amount after this frame's step, not
    // the amount before it.
    EXPECT_NEAR(fill.color.a, theme().hover_overlay.a * *c.after, 1e-6) << c.name;
  }
}

// The element is hovered and pressed at once, yet one command is expected in both rounds: the
// press overlay takes the place of the hover overlay and does not stack on it.
TEST(HoverOverlay, APressShowsThePressOverlayUntilItBecomesADrag) {
  const ElementId id = element_id("row");
  for (bool dragging : {false, true}) {
    LowerHarness h;
    h.state.hovered = id;
    // A half-way amount tells the two overlays apart. One hovered frame raises it to about 0.67,
    // still below 1, so the hover overlay must come out fainter than its theme colour.
    h.state.hover_amounts[id] = 0.5f;
    h.state.press_state = Gesture{};
    h.state.press_state->target = id;
    h.state.press_state->dragging = dragging;
    paint_one(h, [](Arena& a) { return row<TestMsg>(a).id("row").height(SizeSpec::fixed(1)).on_press(TestMsg{}); });
    ASSERT_EQ(h.scene.commands.size(), 1u);
    const auto& fill = std::get<gfx::scene::cmd::FillRect>(h.scene.commands[0]);
    if (dragging) {
      EXPECT_EQ(fill.color.r, theme().hover_overlay.r);
      EXPECT_LT(fill.color.a, theme().hover_overlay.a) << "scaled by the hover amount";
    } else {
      EXPECT_EQ(fill.color, theme().press_overlay) << "at its own alpha, not scaled by the hover amount";
    }
  }
}

// Variant 0 has a press message but is disabled; variant 1 is enabled but has only a pointer
// handler. Neither may start a fade, although the element is marked as hovered.
TEST(HoverOverlay, NotForDisabledElementsOrElementsWithoutAPress) {
  for (int variant = 0; variant < 2; ++variant) {
    LowerHarness h;
    h.state.hovered = element_id("row");
    paint_one(h, [&](Arena& a) {
      auto r = row<TestMsg>(a).id("row").height(SizeSpec::fixed(1));
      return variant == 0 ? std::move(r).on_press(TestMsg{}).disabled() : std::move(r).on_pointer(
                                                                             [](PointerEvent) { return std::optional<TestMsg>{}; });
    });
    EXPECT_TRUE(h.scene.commands.empty()) << variant;
    // Checking the scene alone would miss an amount that had been recorded but not painted.
    EXPECT_TRUE(h.state.hover_amounts.empty()) << variant;
  }
}

// The clock starts at 1 and the last argument of each frame advances it before painting. The
// element first appears at 1.0 with alpha 0, is half visible at 1.06 and complete at 1.12, which
// is also the time until which frames must keep coming.
TEST(FadeIn, ANewElementFadesInOverItsTransition) {
  LowerHarness h;
  // A start other than zero shows that the fade is measured from the element's first appearance
  // and not from the start of the clock.
  h.state.now = 1.0f;
  auto card = [](Arena& a) { return row<TestMsg>(a).id("card").height(SizeSpec::fixed(1)).bg(kRed).transition(0.12f); };
  auto alpha = [&] { return std::get<gfx::scene::cmd::FillRect>(h.scene.commands.at(0)).color.a; };
  h.frame([&](Arena& a) { return column<TestMsg>(a).child(card(a)); }, 10, 2, 0.0f);
  EXPECT_EQ(alpha(), 0.0f);
  EXPECT_FLOAT_EQ(h.state.animate_until, 1.12f);
  h.frame([&](Arena& a) { return column<TestMsg>(a).child(card(a)); }, 10, 2, 0.06f);
  EXPECT_NEAR(alpha(), 0.5f, 1e-5);
  h.frame([&](Arena& a) { return column<TestMsg>(a).child(card(a)); }, 10, 2, 0.06f);
  EXPECT_NEAR(alpha(), 1.0f, 1e-5);
}

// Both frames must use the same harness, since its state is what carries the knowledge that "card"
// was already there. The transition arrives only in the second frame, and the alpha must stay at 1
// instead of restarting from 0.
TEST(FadeIn, AnElementAlreadyOnScreenIsNotAnimatedWhenItGetsATransition) {
  LowerHarness h;
  h.frame([&](Arena& a) { return column<TestMsg>(a).child(row<TestMsg>(a).id("card").height(SizeSpec::fixed(1)).bg(kRed)); },
          10, 2);
  h.frame(
      [&](Arena& a) {
        return column<TestMsg>(a).child(row<TestMsg>(a).id("card").height(SizeSpec::fixed(1)).bg(kRed).transition(0.12f));
      },
      10, 2);
  EXPECT_NEAR(std::get<gfx::scene::cmd::FillRect>(h.scene.commands.at(0)).color.a, 1.0f, 1e-5);
}

TEST(Focus, AutomaticFocusTakesANewElementAndShowsFromTheNextFrame) {
  LowerHarness h;
  auto view = [](Arena& a) {
    return column<TestMsg>(a).child(row<TestMsg>(a).id("box").height(SizeSpec::fixed(1)).focusable().autofocus());
  };
  h.frame(view, 10, 2);
  EXPECT_EQ(h.state.focus, element_id("box"));
  EXPECT_TRUE(h.scene.commands.empty()) << "painted unfocused in the frame it took focus";
  h.frame(view, 10, 2);
  EXPECT_EQ(test::kinds(h.scene), "Border") << "the focus ring from the next frame on";
  // The box still asks for automatic focus in the next build, so this shows that the request does
  // not pull focus back once it has moved on.
  h.state.focus = element_id("elsewhere");
  h.frame(view, 10, 2);
  EXPECT_EQ(h.state.focus, element_id("elsewhere")) << "only an element new in this build takes focus";
}

TEST(Focus, AutomaticFocusPutsTheCaretAfterTheLastCharacter) {
  LowerHarness h;
  h.frame([](Arena& a) { return column<TestMsg>(a).child(text<TestMsg>(a, "héllo").id("t").autofocus()); }, 10, 2);
  // The caret counts characters, not bytes: "héllo" has five characters but takes six bytes in
  // UTF-8.
  EXPECT_EQ(h.state.carets.at(element_id("t")), 5u);
}

// The token works by change, not by value: 1 is recorded, 1 again is ignored, and 2 moves the
// focus. All three frames share one harness because the previous token has to survive between
// them.
TEST(Focus, AChangedFocusTokenFocusesTheElement) {
  LowerHarness h;
  const ElementId id = element_id("name");
  auto view = [](std::uint64_t token) {
    // The token is captured by value because the inner lambda runs after the outer one has
    // returned.
    return [token](Arena& a) {
      return column<TestMsg>(a).child(button<TestMsg>(a, "save", TestMsg{}).id("name").focus_token(token));
    };
  };
  // Seeded so that the last check can show that taking focus by token clears an old anchor; the
  // caret then goes to the end of "save", position 4.
  h.state.anchors[id] = 1;
  h.frame(view(1), 10, 2);
  EXPECT_FALSE(h.state.focus) << "the first token is only recorded";
  h.frame(view(1), 10, 2);
  EXPECT_FALSE(h.state.focus) << "an unchanged token does nothing";
  h.frame(view(2), 10, 2);
  EXPECT_EQ(h.state.focus, id);
  EXPECT_EQ(h.state.carets.at(id), 4u);
  EXPECT_FALSE(h.state.anchors.contains(id));
}

// A scroll container of the given size over content of the given size.
Element<TestMsg> scroller(Arena& a, float w, float h, float cw, float ch, bool horizontal = false) {
  // The content is a spacer without decoration, so it paints nothing and whatever follows the clip
  // pair in the scene is a scroll bar.
  auto content = spacer<TestMsg>(a).width(SizeSpec::fixed(cw)).height(SizeSpec::fixed(ch));
  return scroll<TestMsg>(a, std::move(content))
      .id("list")
      .horizontal(horizontal)
      .width(SizeSpec::fixed(w))
      .height(SizeSpec::fixed(h));
}

// A thumb is track x view / content long and moves by offset / (content - view) of the free track.
// For 20 in 10 that is 5 long, and offset 5 of 10 puts it at 2.5. Painting insets it by 0.15 on
// each side, giving 2.65 and 4.7. The horizontal case computes a length of 1, is raised to 2 and
// is drawn 1.7 wide.
TEST(ScrollBars, ThumbSizeAndPositionFollowContentAndOffset) {
  const std::string bar = hex(scale_alpha(theme().text_muted, 0.7f));
  struct Case {
    const char* name;
    float cw, ch;
    bool horizontal;
    gfx::Vec2 offset;
    Strings bars;
  } cases[] = {
      {"content exactly as tall", 10, 10, false, {0, 0}, {}},
      {"100 in 10: a 1-cell thumb drawn 0.7 tall", 10, 100, false, {0, 0},
       {"FillRect 9.15,0.15 0.7x0.7 " + bar + " r0.35"}},
      {"scrolled to the end", 10, 100, false, {0, 90}, {"FillRect 9.15,9.15 0.7x0.7 " + bar + " r0.35"}},
      {"20 in 10: half the track", 10, 20, false, {0, 5}, {"FillRect 9.15,2.65 0.7x4.7 " + bar + " r0.35"}},
      {"horizontal thumb never below 2 cells", 100, 10, true, {0, 0}, {"FillRect 0.15,9.15 1.7x0.7 " + bar + " r0.35"}},
      {"both", 20, 20, true, {10, 0},
       {"FillRect 9.15,0.15 0.7x4.7 " + bar + " r0.35", "FillRect 5.15,9.15 4.7x0.7 " + bar + " r0.35"}},
  };
  for (const Case& c : cases) {
    LowerHarness h;
    h.state.scroll_offsets[element_id("list")] = c.offset;
    h.frame([&](Arena& a) { return column<TestMsg>(a).child(scroller(a, 10, 10, c.cw, c.ch, c.horizontal)); }, 10,
            10);
    Strings got = describe_all(h.scene);
    // Stops the test before begin() + 2 below could step past the end of a shorter list.
    ASSERT_GE(got.size(), 2u) << c.name;
    EXPECT_EQ(got[0], "PushClipRect 0,0 10x10") << c.name;
    // The clip closes before the bars, so they are painted over the content and outside its clip.
    EXPECT_EQ(got[1], "PopClip") << c.name;
    EXPECT_EQ(Strings(got.begin() + 2, got.end()), c.bars) << c.name;
  }
}

// The sizes are those of the 100 in 10 case above, which does show a bar, so its absence here
// comes from the setting alone.
TEST(ScrollBars, HiddenBarsAreNotDrawn) {
  LowerHarness h;
  h.frame([](Arena& a) { return column<TestMsg>(a).child(scroller(a, 10, 10, 10, 100).bars_hidden()); }, 10, 10);
  EXPECT_EQ(test::kinds(h.scene), "PushClipRect PopClip");
}

TEST(ScrollThumb, PaintingAndDraggingShareOneRule) {
  EXPECT_FALSE(scroll_thumb(Axis::Vertical, 10, 10, 0));
  // The plain proportion would be 10 x 10 / 1000 = 0.1, so the minimum length applies: 1 cell
  // down, 2 cells across.
  EXPECT_EQ(scroll_thumb(Axis::Vertical, 10, 1000, 0)->length, 1.0f);
  EXPECT_EQ(scroll_thumb(Axis::Horizontal, 10, 1000, 0)->length, 2.0f);
  // 990 is the largest offset, 1000 - 10, so the thumb ends flush with the track: 10 - 2 = 8. The
  // travel must use the raised length, or the thumb would run past the end.
  EXPECT_EQ(scroll_thumb(Axis::Horizontal, 10, 1000, 990)->position, 8.0f);
  // Ordered comparisons with NaN are false, so a check that only rejects content <= view would let
  // this through.
  EXPECT_FALSE(scroll_thumb(Axis::Vertical, 10, NAN, 0)) << "unknown content shows no bar";
}

// A canvas unit is two cells wide and one tall, which is square because a cell is twice as tall as
// wide. Eight cells across therefore reach the painter as 4 units, and the time it gets is 2 +
// 0.5. The transform's last two numbers move the origin to the padded corner 1,1.
TEST(Canvas, PaintsInSquareUnitsUnderItsClipAndKeepsFramesComing) {
  for (bool still : {false, true}) {
    LowerHarness h;
    h.state.now = 2.0f;
    std::vector<float> args;
    h.frame(
        [&](Arena& a) {
          return column<TestMsg>(a).padding(Padding::all(1)).child(
              canvas<TestMsg>(a, [&args](gfx::Scene& s, float w, float hh, float t) {
                args = {w, hh, t};
                s.fill_rect({0, 0, 1, 1}, kRed);
              })
                  .still(still)
                  .width(SizeSpec::fixed(8))
                  .height(SizeSpec::fixed(3)));
        },
        12, 6, 0.5f);
    EXPECT_EQ(describe_all(h.scene), (Strings{
                                         "PushClipRect 1,1 8x3",
                                         "PushTransform 2 0 0 1 1 1",
                                         "FillRect 0,0 1x1 #ff0000ff r0",
                                         "PopTransform",
                                         "PopClip",
                                     }));
    EXPECT_EQ(args, (std::vector<float>{4.0f, 3.0f, 2.5f})) << "width in canvas units, height, now";
    // Only a canvas that is not still asks for frames without end; a still one is painted the same
    // but leaves the flag off.
    EXPECT_EQ(h.state.continuous_redraw, !still);
    ASSERT_EQ(h.records.size(), 1u);
    EXPECT_EQ(h.records[0].kind, HitKind::Canvas);
  }
}

gfx::Bitmap bitmap(std::uint32_t w, std::uint32_t h) {
  // Four bytes a pixel, all 255, make an opaque white image. The width is widened to size_t first
  // so the product is not computed in 32 bits.
  return gfx::Bitmap::from_rgba(w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)).value();
}

// The fit is done in pixels, at 8 x 16 a cell. 100 x 50 px in 80 x 80 px scales by 0.8 to 80 x 40
// px, or 10 x 2.5 cells, leaving 1.25 rows above. 16 x 64 px in 80 x 32 px halves to 1 x 2 cells,
// leaving 4.5 columns on the left.
TEST(Image, FitsCentredKeepingItsAspect) {
  struct Case {
    const char* name;
    std::uint32_t pw, ph;
    float w, h, opacity;
    Strings want;
  } cases[] = {
      {"100 x 50 px in 10 x 5 cells", 100, 50, 10, 5, 1, {"Image 0,1.25 10x2.5"}},
      {"tall image is centred across", 16, 64, 10, 2, 1, {"Image 4.5,0 1x2"}},
      {"scaled up", 16, 16, 4, 4, 1, {"Image 0,1 4x2"}},
      {"translucent", 8, 16, 1, 1, 0.5f, {"PushOpacity 0.5", "Image 0,0 1x1", "PopOpacity"}},
      {"a rectangle of zero width draws nothing", 8, 16, 0, 4, 1, {}},
  };
  for (const Case& c : cases) {
    LowerHarness h;
    h.frame(
        [&](Arena& a) {
          return column<TestMsg>(a).child(image<TestMsg>(a, bitmap(c.pw, c.ph))
                                              .width(SizeSpec::fixed(c.w))
                                              .height(SizeSpec::fixed(c.h))
                                              .opacity(c.opacity));
        },
        10, 5);
    EXPECT_EQ(describe_all(h.scene), c.want) << c.name;
    // The record is expected even for the zero-width image, which draws nothing.
    ASSERT_EQ(h.records.size(), 1u) << c.name;
    EXPECT_EQ(h.records[0].kind, HitKind::Plain) << c.name;
  }
}

// The third argument is the stroke width, and zero means the path is filled instead. The first
// icon has no colour of its own and takes the theme's text colour. The second starts at 1 + 4 = 5,
// and its 4-cell drawing is centred in 8 cells, so its origin is 5 + (8 - 4) / 2 = 7.
TEST(Icon, DrawsItsPathScaledIntoTheBox) {
  LowerHarness h;
  h.frame(
      [](Arena& a) {
        return column<TestMsg>(a).padding(Padding::all(1)).child(
            row<TestMsg>(a)
                .child(icon<TestMsg>(a, "M19 9l-7 7-7-7", 1.8f))
                .child(icon<TestMsg>(a, "M0 0h24v24z", 0).fg(kRed).width(SizeSpec::fixed(8))));
      },
      14, 4);
  EXPECT_EQ(describe_all(h.scene), (Strings{
                                       // 4 x 2 cells: k = 1/12, the 24-unit box fills it; stroke 2 x 1.8 / 12.
                                       "PushClipRect 1,1 4x2",
                                       "PushTransform 0.166667 0 0 0.0833333 1 1",
                                       "Path stroke 0.3 " + hex(theme().text),
                                       "PopTransform",
                                       "PopClip",
                                       // 8 x 2 cells: the box is as tall as the icon, centred across.
                                       "PushClipRect 5,1 8x2",
                                       "PushTransform 0.166667 0 0 0.0833333 7 1",
                                       "Path fill #ff0000ff",
                                       "PopTransform",
                                       "PopClip",
                                   }));
}

// A spacer still leaves a hit record, but it does not enter the focus order.
TEST(Spacer, DecorationAndARecord) {
  LowerHarness h;
  h.frame([](Arena& a) { return column<TestMsg>(a).child(spacer<TestMsg>(a).width(SizeSpec::fixed(10)).height(SizeSpec::fixed(1)).bg(kRed)); }, 10,
          2);
  EXPECT_EQ(describe_all(h.scene), (Strings{"FillRect 0,0 10x1 #ff0000ff r0"}));
  ASSERT_EQ(h.records.size(), 1u);
  EXPECT_EQ(h.records[0].kind, HitKind::Plain);
  EXPECT_TRUE(h.focus.empty());
}

}  // namespace
}  // namespace ui::runtime::lower
