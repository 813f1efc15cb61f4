// Transitions and exit fades through the runtime's frames, driven by a frame clock of our own
// (never real time): fade-in, slide-in, glides, exit ghosts and the animate-until time that keeps
// frames coming until everything has settled.

#include "ui/runtime/lower/transition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../support/scene_grid.h"
#include "ui/runtime/runtime.h"

namespace ui::runtime {
namespace {

using namespace ui::element;
using Strings = std::vector<std::string>;

struct Action {
  int value = 0;
};
// The view is held as a function, so a test can swap the whole element tree between frames.
// App::view calls it and passes on nothing but the arena.
struct State {
  std::uint64_t revision = 0;
  std::function<Element<Action>(Arena&)> build;
  std::vector<gfx::window::WindowCommand> commands;
};
// The hooks Runtime<App> is built on. Actions and updates report no change, so what differs
// between frames comes from show() and the frame time.
struct App {
  using State = runtime::State;
  using Action = runtime::Action;
  static bool dispatch_action(State&, Action) { return false; }
  static bool update(State&, float) { return false; }
  static Element<Action> view(const State& s, Arena& a, float, float, const Theme&) { return s.build(a); }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }
};

// Fully opaque, so an alpha below 1 in the scene comes from a fade and not from the colour itself.
constexpr gfx::Rgba kRed{1, 0, 0, 1};
constexpr float kT0 = 1.0f;

// The runtime with a frame clock: show() changes the view, at(t) runs the frame of time t.
struct Clock {
  // State{} leaves `build` empty, and calling an empty std::function throws, so show() has to come
  // before the first at().
  Runtime<App> rt{State{}};
  gfx::SharedScene scene;

  void show(std::function<Element<Action>(Arena&)> build) {
    // The new view and the raised revision go together: the revision is how the runtime is told
    // that the state has changed.
    rt.app.build = std::move(build);
    ++rt.app.revision;
  }
  const gfx::Scene& at(float t) {
    gfx::window::FrameInput in;
    // The width of 20 cells is what full-width rows show as "20x1" in the expected scenes, and the
    // height of 10 is the edge the culling tests work against.
    in.viewport = {20, 10};
    in.time = t;
    scene = rt.frame(in);
    return *scene;
  }
  Strings lines() const { return test::describe_all(*scene); }
  // The alpha of the first filled rectangle, the element under test.
  float alpha() const {
    for (const auto& c : scene->commands) {
      if (const auto* f = std::get_if<gfx::scene::cmd::FillRect>(&c)) return f->color.a;
    }
    // NaN equals nothing, not even itself, so a scene without a filled rectangle fails an alpha
    // check instead of passing by chance.
    return NAN;
  }
  const UiState& ui() const { return rt.ui_state; }
};

Element<Action> card(Arena& a, const char* id, float d) {
  // The id is what lets the runtime recognise the card in the next frame, which gliding and ghosts
  // depend on. `d` is the transition's duration in seconds.
  return row<Action>(a).id(id).height(SizeSpec::fixed(1)).bg(kRed).transition(d);
}

// A column: a spacer `above` cells tall, then `e`.
std::function<Element<Action>(Arena&)> below(float above, std::function<Element<Action>(Arena&)> e) {
  // Captured by value, since the closure is stored in the state and runs in later frames, after
  // this function's arguments are gone.
  return [above, e](Arena& a) {
    return column<Action>(a).child(spacer<Action>(a).height(SizeSpec::fixed(above))).child(e(a));
  };
}

TEST(TransitionFade, ANewElementFadesInAndFramesComeUntilItSettles) {
  Clock c;
  c.show([](Arena& a) { return column<Action>(a).child(card(a, "card", 0.12f)); });
  c.at(kT0);
  EXPECT_EQ(c.alpha(), 0.0f);
  EXPECT_FLOAT_EQ(c.ui().animate_until, kT0 + 0.12f);
  c.at(kT0 + 0.06f);
  // Opacity rises linearly: half of the 0.12 s gives 0.5, while positions at the same moment are
  // eased to 0.875.
  EXPECT_NEAR(c.alpha(), 0.5f, 1e-4);
  // Frames every 1/60 s: each one builds until the fade has ended, then the scene is reused.
  int builds = 0;
  // Frame 4 is the first past the 0.06 s already shown. Frames 4 to 7 fall inside the fade (7/60 =
  // 0.117 s), frame 8 at 0.133 s draws its end, and frame 9 is reused, hence five builds.
  int frame = 4;
  for (; frame < 30; ++frame) {
    c.at(kT0 + static_cast<float>(frame) / 60.0f);
    if (c.rt.last_frame().reused) break;
    ++builds;
  }
  EXPECT_EQ(frame, 9) << "the first frame after the one that drew the fade's end is reused";
  EXPECT_EQ(builds, 5);
  EXPECT_EQ(c.alpha(), 1.0f);
}

TEST(TransitionFade, NothingAnimatesWithoutTransitions) {
  Clock c;
  c.show([](Arena& a) { return column<Action>(a).child(row<Action>(a).id("x").height(SizeSpec::fixed(1)).bg(kRed)); });
  c.at(kT0);
  // Minus infinity lies before any frame time, so it stands for "nothing to wait for" and the next
  // frame with the same revision can reuse the scene.
  EXPECT_EQ(c.ui().animate_until, -std::numeric_limits<float>::infinity());
  c.at(kT0 + 1.0f / 60.0f);
  EXPECT_TRUE(c.rt.last_frame().reused);
}

TEST(TransitionSlide, SlidesInFromItsOffsetInWholeCells) {
  Clock c;
  c.show([](Arena& a) {
    return column<Action>(a).child(card(a, "card", 0.12f).slide_from({0, 2}));
  });
  c.at(kT0);
  EXPECT_EQ(c.lines().front(), "PushTransform 1 0 0 1 0 2") << "at t = 0 the full offset";
  c.at(kT0 + 0.06f);
  EXPECT_EQ(c.lines().front(), "PushTransform 1 0 0 1 0 0") << "0.25 cell below its place rounds to 0";
  c.at(kT0 + 0.12f);
  EXPECT_EQ(test::kinds(*c.scene), "FillRect") << "at its place: no transform";
}

TEST(TransitionSlide, DisplacementsRoundHalfAwayFromZero) {
  // At t = 0 the whole offset applies, so each offset is also the displacement to be rounded. NAN
  // marks the case that expects no transform, which differs from 0.4: that one rounds to 0 but
  // still pushes a transform.
  struct Case {
    float offset, moved;
  } cases[] = {{0.4f, 0}, {0.5f, 1}, {-0.5f, -1}, {1.49f, 1}, {0.005f, NAN}};
  for (const Case& k : cases) {
    Clock c;
    c.show([&](Arena& a) { return column<Action>(a).child(card(a, "card", 0.12f).slide_from({k.offset, 0})); });
    c.at(kT0);
    if (std::isnan(k.moved)) {
      EXPECT_EQ(test::kinds(*c.scene), "FillRect") << "within 0.01 cell it is painted in place";
    } else {
      EXPECT_EQ(c.lines().front(), "PushTransform 1 0 0 1 " + test::num(k.moved) + " 0") << k.offset;
    }
  }
}

TEST(TransitionSlide, WithoutOffsetOrIdAnElementIsPaintedInPlace) {
  Clock c;
  c.show([](Arena& a) {
    return column<Action>(a).child(row<Action>(a).height(SizeSpec::fixed(1)).bg(kRed).transition(0.12f));
  });
  c.at(kT0);
  c.at(kT0 + 0.05f);
  EXPECT_EQ(test::kinds(*c.scene), "FillRect");
}

TEST(TransitionCulling, DrawnOrLaidOutInsideTheClipIsKept) {
  Clock c;
  // Laid out inside, drawn far below the viewport at t = 0.
  c.show([](Arena& a) { return column<Action>(a).child(card(a, "in", 0.12f).slide_from({0, 50})); });
  c.at(kT0);
  EXPECT_EQ(test::kinds(*c.scene), "PushTransform FillRect PopTransform");
  // Laid out below the viewport, drawn inside it while it slides up.
  Clock d;
  // It is laid out at y = 20, outside the 10-cell viewport, but the offset of -15 draws it at y =
  // 5. Culling by the layout place alone would lose the slide.
  d.show(below(20, [](Arena& a) { return card(a, "late", 0.12f).slide_from({0, -15}); }));
  d.at(kT0);
  EXPECT_EQ(test::kinds(*d.scene), "PushTransform FillRect PopTransform");
}

TEST(TransitionCulling, ACulledElementLeavesNoRecordAndNoGhost) {
  Clock c;
  c.show(below(20, [](Arena& a) { return card(a, "away", 0.12f); }));
  c.at(kT0);
  EXPECT_TRUE(c.scene->commands.empty());
  // Only elements that were really drawn become exit candidates. Without that rule, removing the
  // card would fade out something that was never on screen.
  EXPECT_TRUE(c.ui().exit_candidates.empty());
  c.show([](Arena& a) { return column<Action>(a); });
  c.at(kT0 + 0.5f);
  EXPECT_TRUE(c.scene->commands.empty());
  EXPECT_TRUE(c.ui().exit_ghosts.empty());
}

TEST(TransitionGlide, AMovedElementGlidesAndAnInterruptionRestartsFromTheDrawnPlace) {
  Clock c;
  c.show(below(0, [](Arena& a) { return card(a, "card", 0.2f); }));
  c.at(kT0);
  const float t = kT0 + 1.0f;  // long after the fade-in
  c.show(below(4, [](Arena& a) { return card(a, "card", 0.2f); }));
  c.at(t);
  // Layout already puts the card at y = 4, and the transform of -4 takes it back to the old place.
  // The offset then shrinks towards 0 as the glide runs.
  EXPECT_EQ(c.lines().front(), "PushTransform 1 0 0 1 0 -4") << "still drawn where it was";
  EXPECT_FLOAT_EQ(c.ui().animate_until, t + 0.2f);
  c.at(t + 0.1f);
  // Halfway: eased 0.875 of the way, drawn at 3.5; -0.5 rounds away from zero.
  EXPECT_EQ(c.lines().front(), "PushTransform 1 0 0 1 0 -1");
  // Interrupts the glide at the same instant it was last drawn. Starting from the old target 4
  // instead of the drawn 3.5 would make the card jump.
  c.show(below(8, [](Arena& a) { return card(a, "card", 0.2f); }));
  c.at(t + 0.1f);
  EXPECT_EQ(c.lines().front(), "PushTransform 1 0 0 1 0 -5") << "the new glide starts at 3.5";
  EXPECT_FLOAT_EQ(c.ui().animate_until, t + 0.3f) << "with its full duration";
  c.at(t + 0.2f);
  // At 7.4375 the card is 0.5625 short of its place at 8, which rounds to -1.
  EXPECT_EQ(c.lines().front(), "PushTransform 1 0 0 1 0 -1") << "3.5 + 4.5 x 0.875 = 7.4375";
  c.at(t + 0.3f);
  EXPECT_EQ(test::kinds(*c.scene), "FillRect");
}

TEST(TransitionGlide, ASizeChangeMovesNothingButSpacersTakeTheirAnimatedSize) {
  for (bool is_spacer : {false, true}) {
    Clock c;
    auto view = [is_spacer](float w) {
      return [is_spacer, w](Arena& a) {
        auto e = is_spacer ? spacer<Action>(a) : row<Action>(a);
        return column<Action>(a).child(std::move(e).id("bar").width(SizeSpec::fixed(w)).height(SizeSpec::fixed(1)).bg(
            kRed).transition(0.2f));
      };
    };
    c.show(view(4));
    c.at(kT0);
    c.show(view(8));
    c.at(kT0 + 1.0f);
    // Halfway through the glide from width 4 to 8 the eased width is 4 + 4 x 0.875 = 7.5. The
    // spacer is drawn at that size, while the row has its final width of 8 at once and a transform
    // that moves it by nothing.
    c.at(kT0 + 1.1f);
    if (is_spacer) {
      EXPECT_EQ(c.lines(), (Strings{"FillRect 0,0 7.5x1 #ff0000ff r0"}));
    } else {
      EXPECT_EQ(c.lines(),
                (Strings{"PushTransform 1 0 0 1 0 0", "FillRect 0,0 8x1 #ff0000ff r0", "PopTransform"}));
    }
  }
}

TEST(TransitionGlide, ADurationOfZeroJumps) {
  Clock c;
  // An element with a transition of 0 s must behave like one without: no fade, no glide and no
  // ghost, each checked in turn.
  c.show(below(0, [](Arena& a) { return card(a, "card", 0.0f); }));
  c.at(kT0);
  EXPECT_EQ(c.alpha(), 1.0f) << "appears at once";
  c.show(below(4, [](Arena& a) { return card(a, "card", 0.0f); }));
  c.at(kT0 + 0.1f);
  EXPECT_EQ(test::kinds(*c.scene), "FillRect");
  c.show([](Arena& a) { return column<Action>(a); });
  c.at(kT0 + 0.2f);
  EXPECT_TRUE(c.scene->commands.empty()) << "no ghost";
  EXPECT_TRUE(c.ui().exit_ghosts.empty());
}

TEST(TransitionGhost, ALeavingElementFadesOutWhereItWas) {
  Clock c;
  c.show([](Arena& a) {
    return column<Action>(a).child(card(a, "toast", 0.2f)).child(row<Action>(a).height(SizeSpec::fixed(1)).bg({0, 0, 1, 1}));
  });
  c.at(kT0);
  // The 0.2 s fade-in is over by this frame, so the card's last drawing is opaque red, and that is
  // what its ghost shows.
  c.at(kT0 + 1.0f);
  const float t = kT0 + 2.0f;
  c.show([](Arena& a) { return column<Action>(a).child(row<Action>(a).height(SizeSpec::fixed(1)).bg({0, 0, 1, 1})); });
  c.at(t);
  // The blue row has no transition and moves straight up to y = 0. The red ghost comes later in
  // the list and therefore covers it.
  EXPECT_EQ(c.lines(), (Strings{"FillRect 0,0 20x1 #0000ffff r0", "PushOpacity 1", "FillRect 0,0 20x1 #ff0000ff r0",
                                "PopOpacity"}))
      << "drawn over the tree at its last place, fully opaque at first";
  EXPECT_FLOAT_EQ(c.ui().animate_until, t + 0.2f);
  c.at(t + 0.1f);
  // Leaving is eased, unlike the linear fade-in: halfway, (1 - 0.5) cubed = 0.125 of the opacity
  // is left.
  EXPECT_EQ(c.lines()[1], "PushOpacity 0.125");
  c.at(t + 0.2f);
  EXPECT_EQ(test::kinds(*c.scene), "FillRect") << "gone once its duration has passed";
  EXPECT_TRUE(c.ui().exit_ghosts.empty());
  c.at(t + 0.2f + 1.0f / 60.0f);
  EXPECT_TRUE(c.rt.last_frame().reused);
}

TEST(TransitionGhost, AParentsGhostCarriesItsChildsDrawing) {
  Clock c;
  c.show([](Arena& a) {
    return column<Action>(a).child(column<Action>(a).id("panel").transition(0.2f).child(card(a, "item", 0.2f)));
  });
  c.at(kT0);
  c.at(kT0 + 1.0f);
  c.show([](Arena& a) { return column<Action>(a); });
  c.at(kT0 + 2.0f);
  // Both elements leave and both get a ghost, but the panel's drawing already contains the item.
  // Painting the item's ghost as well would draw it twice.
  EXPECT_EQ(c.ui().exit_ghosts.size(), 2u);
  EXPECT_EQ(c.lines(), (Strings{"PushOpacity 1", "FillRect 0,0 20x1 #ff0000ff r0", "PopOpacity"}))
      << "only the parent's ghost is painted";
}

TEST(TransitionGhost, AnElementThatComesBackDropsItsGhostAndFadesInAgain) {
  Clock c;
  auto with = [](Arena& a) { return column<Action>(a).child(card(a, "toast", 0.2f)); };
  c.show(with);
  c.at(kT0);
  c.at(kT0 + 1.0f);
  c.show([](Arena& a) { return column<Action>(a); });
  c.at(kT0 + 2.0f);
  ASSERT_EQ(c.ui().exit_ghosts.size(), 1u);
  c.show(with);
  // Half of the ghost's 0.2 s has passed, so it would still be visible if it were kept. The zero
  // alpha in #ff000000 shows that the card starts a fresh fade-in rather than continuing from the
  // ghost's opacity.
  c.at(kT0 + 2.1f);
  EXPECT_TRUE(c.ui().exit_ghosts.empty());
  EXPECT_EQ(c.lines(), (Strings{"FillRect 0,0 20x1 #ff000000 r0"})) << "fading in from 0 again, no ghost";
}

TEST(TransitionRect, InterpolationEasesOutCubically) {
  // The members are the old rectangle, the new one and the start time. The curve is 1 - (1 - p)
  // cubed, so at p = 0.5 x is 8 x 0.875 = 7, y is 4 x 0.875 = 3.5 and the width is 4 + 4 x 0.875 =
  // 7.5.
  const RectTransition glide{{0, 0, 4, 2}, {8, 4, 8, 2}, 1.0f};
  EXPECT_EQ(lower::interpolate_rect(glide, 1.0f, 0.2f), (gfx::Rect{0, 0, 4, 2}));
  const gfx::Rect half = lower::interpolate_rect(glide, 1.1f, 0.2f);  // eased 0.875 of the way
  EXPECT_NEAR(half.x, 7.0f, 1e-5);
  EXPECT_NEAR(half.y, 3.5f, 1e-5);
  EXPECT_NEAR(half.w, 7.5f, 1e-5);
  // The height is the same at both ends, so it can be compared exactly, while the others need a
  // tolerance because 1.1f - 1.0f is not exactly 0.1f.
  EXPECT_EQ(half.h, 2.0f);
  // Progress stops at the end: 4 s into a 0.2 s glide gives the target itself, not a place beyond
  // it.
  EXPECT_EQ(lower::interpolate_rect(glide, 5.0f, 0.2f), glide.to);
  EXPECT_EQ(lower::interpolate_rect(glide, 1.0f, 0.0f), glide.to) << "no duration: at the target";
  EXPECT_EQ(lower::interpolate_rect(RectTransition{{0, 0, 1, 1}, {2, 2, 1, 1}}, 1.0f, 0.2f), (gfx::Rect{2, 2, 1, 1}))
      << "a start of minus infinity is the target";
}

}  // namespace
}  // namespace ui::runtime
