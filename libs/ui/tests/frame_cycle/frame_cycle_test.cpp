// One frame of the runtime, headless: when the previous scene is handed out again, when and how
// often the view is rebuilt, the content insets, the notification pass, the cursor and
// input-method requests, the recycling of the display list and the frame clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "../support/script_app.h"
#include "ui/runtime/frame_build.h"

namespace ui::runtime {
namespace {

using element::Arena;
using element::Element;
using gfx::window::CursorKind;
using gfx::window::WindowCommand;
using test::at;
using test::commands_of;
using test::ScriptMsg;
using test::ScriptRuntime;
using test::ScriptState;
using Kind = WindowCommand::Kind;

// Each argument is converted to an InputEvent, so one list can mix event kinds, and the template
// arguments are deduced from the constructor call. The tests keep the object as a named local
// until the frame has run, which stays right whether the frame input owns the list or only views
// it.
template <class... E>
struct Events {
  std::vector<gfx::window::InputEvent> list;
  explicit Events(E... e) : list{gfx::window::InputEvent(e)...} {}
  void into(gfx::window::FrameInput& in) const { in.events = list; }
};

// Only the view differs from a default ScriptState, so what a test observes comes from the view it
// passes in.
ScriptRuntime with_view(ScriptState::View view) {
  ScriptState s;
  s.view = std::move(view);
  return ScriptRuntime{std::move(s)};
}

// With no event, no message and nothing pending, the second frame must return the very scene of
// the first. The comparison is about identity: a rebuilt scene with equal content would count as a
// different one.
TEST(FrameCycle, AnIdleFrameHandsOutTheSameSceneAndTellsTheWindowNothing) {
  ScriptRuntime rt{ScriptState{}};
  auto in = at(0.0);
  gfx::SharedScene first = rt.frame(in);
  ASSERT_TRUE(first);
  EXPECT_EQ(commands_of(in, Kind::SetCursor), std::vector<WindowCommand>{WindowCommand::set_cursor(CursorKind::Default)});
  EXPECT_EQ(commands_of(in, Kind::ImeAllowed), std::vector<WindowCommand>{WindowCommand::ime_allowed(false)})
      << "the first build always asks, even with nothing focused";

  in = at(0.1);
  EXPECT_EQ(rt.frame(in), first);
  EXPECT_TRUE(rt.last_frame().reused);
  EXPECT_TRUE(in.commands.empty()) << "no cursor and no IME request on a reused frame";
}

TEST(FrameCycle, AnEventWithoutMessagesBuildsOnceAtTheEnd) {
  ScriptRuntime rt{ScriptState{}};
  auto in = at(0.0);
  gfx::SharedScene first = rt.frame(in);
  // No element reacts to this move, so it yields no message, yet an event alone is enough to rule
  // out reuse. The first scene is still held here, so the new one cannot turn up at the same
  // address and look equal by chance.
  Events move(gfx::window::ev::PointerMove{{3, 4}});
  in = at(0.1);
  move.into(in);
  EXPECT_NE(rt.frame(in), first);
  // The single build is the one that ends the frame; a build per event would make it 2.
  EXPECT_EQ(rt.last_frame().builds, 1u) << "no build for the event itself";
  EXPECT_EQ(rt.last_frame().dispatched, 0u);
}

TEST(FrameCycle, MessagesOfAnEventBuildBeforeTheFrameBuilds) {
  ScriptRuntime rt{ScriptState{}};
  auto in = at(0.0);
  // The two messages share one build and the frame adds its own at the end, which gives 2; a build
  // per message would give 3. The log shows both messages handled before the application's update,
  // and each raises the revision by one, from 0 to 2.
  rt.frame_with(in, {ScriptMsg{"a"}, ScriptMsg{"b"}});
  EXPECT_EQ(rt.last_frame().builds, 2u);
  EXPECT_EQ(rt.app.log, (std::vector<std::string>{"a", "b", "update"}));
  EXPECT_EQ(rt.built_revision, 2u);
}

// The first frame leaves "update" in the log. In the second, "quit" is handled and logged, then
// the frame stops: the message queued behind it is dropped, no update follows, nothing is built
// and the result is a null scene.
TEST(FrameCycle, QuitEndsTheFrameAndStillForwardsTheFramesCommands) {
  ScriptRuntime rt{ScriptState{}};
  auto in = at(0.0);
  rt.frame(in);
  in = at(0.1);
  Events later(gfx::window::ev::PointerMove{{3, 4}});
  later.into(in);
  EXPECT_EQ(rt.frame_with(in, {ScriptMsg{"quit"}, ScriptMsg{"never"}}), nullptr);
  EXPECT_TRUE(rt.last_frame().quit);
  EXPECT_EQ(rt.app.log, (std::vector<std::string>{"update", "quit"})) << "no later message, no update";
  EXPECT_EQ(rt.last_frame().builds, 0u);
}

// The insets are left 1, top 2, right 3 and bottom 4, so a 100 by 50 window leaves 100 - 1 - 3 =
// 96 by 50 - 2 - 4 = 44. The view is laid out in that smaller area from its own origin, and only
// the returned scene is shifted.
TEST(FrameCycle, InsetsShrinkTheViewportAndMoveTheReturnedSceneOnly) {
  auto rt = with_view([](const ScriptState&, Arena& a, float, float) {
    return element::column<ScriptMsg>(a).child(element::text<ScriptMsg>(a, "hi"));
  });
  auto in = at(0.0, {100, 50});
  in.insets = {1, 2, 3, 4};
  gfx::SharedScene scene = rt.frame(in);
  ASSERT_TRUE(scene);
  EXPECT_EQ(rt.app.viewports.back(), (gfx::Vec2{96, 44}));
  EXPECT_EQ(rt.last_viewport, (gfx::Vec2{96, 44}));
  // At least three commands: the push, something drawn by the text, and the pop.
  ASSERT_GE(scene->commands.size(), 3u);
  const auto* push = std::get_if<gfx::scene::cmd::PushTransform>(&scene->commands.front());
  ASSERT_NE(push, nullptr);
  // The transform is a pure translation by the left and top insets; the right and bottom ones only
  // reduce the size.
  EXPECT_EQ(push->transform, (gfx::Affine{1, 0, 0, 1, 1, 2}));
  EXPECT_TRUE(std::holds_alternative<gfx::scene::cmd::PopTransform>(scene->commands.back()));

  ASSERT_TRUE(rt.cached_scene);
  // The cached scene has to stay in the view's own coordinates because later frames start from it
  // again. Moving it in place would add the offset once more on each reuse.
  EXPECT_NE(scene.get(), rt.cached_scene.get()) << "a private copy was moved";
  EXPECT_FALSE(std::holds_alternative<gfx::scene::cmd::PushTransform>(rt.cached_scene->commands.front()))
      << "the cached scene is never moved";

  // A reused frame moves a new copy of the same cached scene.
  in = at(0.1, {100, 50});
  // The input is made afresh for each frame, so the insets must be set again; without them the
  // viewport would be 100 by 50 and no longer match the cached build.
  in.insets = {1, 2, 3, 4};
  gfx::SharedScene again = rt.frame(in);
  EXPECT_TRUE(rt.last_frame().reused);
  // Equal sizes show that the scene was wrapped once; wrapping an already moved scene would add
  // another push and pop.
  EXPECT_EQ(again->commands.size(), scene->commands.size());
}

// Positions move by minus the left and top insets, so (10, 10) becomes (9, 8), (5, 5) becomes (4,
// 3) and (2, 3) becomes (1, 1). Events without a position, such as a character, pass through and
// keep their place in the list.
TEST(FrameContext, InsetsMovePointerEventsAndKeepTheRest) {
  Events events(gfx::window::ev::PointerDown{{10, 10}}, gfx::window::ev::Char{{}, U'x'},
                gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, {5, 5}, {0, 3}},
                gfx::window::ev::SecondaryClick{{2, 3}});
  auto in = at(1.5, {100, 50});
  events.into(in);
  in.insets = {1, 2, 3, 4};
  // Declared before the context so that it outlives any view of the moved events that the context
  // holds.
  std::vector<gfx::window::InputEvent> scratch;
  const FrameContext ctx = frame_context(in, scratch);
  ASSERT_EQ(ctx.events.size(), 4u);
  EXPECT_EQ(std::get<gfx::window::ev::PointerDown>(ctx.events[0]).pos, (gfx::Vec2{9, 8}));
  EXPECT_EQ(std::get<gfx::window::ev::Char>(ctx.events[1]).ch, U'x');
  EXPECT_EQ(std::get<gfx::window::ev::Wheel>(ctx.events[2]).pos, (gfx::Vec2{4, 3}));
  EXPECT_EQ(std::get<gfx::window::ev::Wheel>(ctx.events[2]).delta, (gfx::Vec2{0, 3})) << "deltas stay";
  EXPECT_EQ(std::get<gfx::window::ev::SecondaryClick>(ctx.events[3]).pos, (gfx::Vec2{1, 1}));
  // The moved events must go elsewhere, since shifting the input's own list would shift it again
  // if a context were made twice from the same input.
  EXPECT_EQ(std::get<gfx::window::ev::PointerDown>(in.events[0]).pos, (gfx::Vec2{10, 10}))
      << "the window's events are untouched";
  EXPECT_EQ(ctx.viewport, (gfx::Vec2{96, 44}));
  EXPECT_EQ(ctx.time, 1.5);
  ASSERT_TRUE(ctx.cell_size);
  EXPECT_EQ(*ctx.cell_size, (gfx::Vec2{8, 16}));
}

// Each axis is limited on its own. Insets of 60 on both sides leave 100 - 120 = -20 and insets of
// 30 leave 50 - 60 = -10, and both become 1. A NaN inset makes the width NaN, which must also end
// as 1, while the height stays 50. Comparisons with NaN are false, so the order of operands in
// such a limit matters.
TEST(FrameContext, ViewportNeverBelowOneCell) {
  std::vector<gfx::window::InputEvent> scratch;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    gfx::window::Insets insets;
    gfx::Vec2 expected;
  };
  const Case cases[] = {
      {"insets wider than the window", {60, 30, 60, 30}, {1, 1}},
      {"a NaN inset", {nan, 0, 0, 0}, {1, 50}},
      {"no insets", {0, 0, 0, 0}, {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = at(0, {100, 50});
    in.insets = c.insets;
    EXPECT_EQ(frame_context(in, scratch).viewport, c.expected);
  }
  // With the third argument false the input carries no cell size, and the context must then snap.
  auto in = at(0, {100, 50}, false);
  EXPECT_FALSE(frame_context(in, scratch).cell_size) << "no pixel grid, no cell size";
  EXPECT_TRUE(frame_context(in, scratch).snap());
}

// A view with one scroll container that announces its metrics as "scrolled <offset y>"; its
// content height comes from the state's revision so the application can change it.
Element<ScriptMsg> scrolling_view(const ScriptState& s, Arena& a, float, float) {
  // Revision 0 gives a content height of 30 and revision 1 gives 31. Both exceed the container's
  // height of 10, so there is always something to scroll.
  const float content = 30.0f + static_cast<float>(s.revision);
  return element::scroll(a, element::column<ScriptMsg>(a).height(element::SizeSpec::fixed(content)))
      .id("list")
      .height(element::SizeSpec::fixed(10))
      .on_scroll([](element::ScrollMetrics m) -> std::optional<ScriptMsg> {
        // The number in the message is the content height cut to an integer, so the first build
        // announces "scrolled 30".
        return ScriptMsg{"scrolled " + std::to_string(static_cast<int>(m.content_h))};
      });
}

// The first build lays out 30 units of content and announces them. That message raises the
// revision to 1, so the view is built again with 31 units before the scene is returned. The new
// metrics are not announced within the same frame, which keeps a view that reacts to its own
// notifications from looping.
TEST(FrameCycle, NotificationsThatChangeTheApplicationBuildOnceMore) {
  auto rt = with_view(scrolling_view);
  auto in = at(0.0);
  rt.frame(in);
  EXPECT_EQ(rt.app.log, (std::vector<std::string>{"update", "scrolled 30"}));
  EXPECT_EQ(rt.last_frame().builds, 2u) << "the message raised the revision";
  EXPECT_EQ(rt.built_revision, 1u) << "the revision after the notification";
  EXPECT_EQ(rt.hit_records.front().extent_h, 31.0f) << "the scene shows the notified change";
  EXPECT_FALSE(rt.animating);

  // The second build changed the content height, which is pending until the next frame.
  in = at(0.1);
  gfx::SharedScene second = rt.frame(in);
  // Nothing arrived from outside; the unannounced height of 31 alone rules out reuse.
  EXPECT_FALSE(rt.last_frame().reused) << "a notification was pending";
  EXPECT_EQ(rt.app.log.back(), "scrolled 31");
}

TEST(FrameCycle, NotificationsThatChangeNothingKeepTheBuild) {
  auto rt = with_view([](const ScriptState& s, Arena& a, float w, float h) {
    // The later callback replaces the one set by scrolling_view. Its message is logged but leaves
    // the revision at 0, so the first build is still current and no second one is needed.
    return scrolling_view(s, a, w, h).on_scroll([](element::ScrollMetrics) -> std::optional<ScriptMsg> {
      return ScriptMsg{"quiet scroll"};
    });
  });
  auto in = at(0.0);
  gfx::SharedScene first = rt.frame(in);
  EXPECT_EQ(rt.app.log, (std::vector<std::string>{"update", "quiet scroll"}));
  EXPECT_EQ(rt.last_frame().builds, 1u);
  EXPECT_EQ(rt.built_revision, 0u);
  in = at(0.1);
  EXPECT_EQ(rt.frame(in), first) << "announced once; nothing pending afterwards";
}

// The quit arrives only after the view has been built, so the finished scene must be withheld as
// well. has_frame stays false, leaving nothing for a later frame to hand out.
TEST(FrameCycle, AQuittingNotificationEndsTheFrame) {
  auto rt = with_view([](const ScriptState& s, Arena& a, float w, float h) {
    return scrolling_view(s, a, w, h).on_scroll(
        [](element::ScrollMetrics) -> std::optional<ScriptMsg> { return ScriptMsg{"quit"}; });
  });
  auto in = at(0.0);
  EXPECT_EQ(rt.frame(in), nullptr);
  EXPECT_FALSE(rt.has_frame);
}

TEST(FrameCycle, APendingFocusChangePreventsReuseAndIsAnnounced) {
  auto rt = with_view([](const ScriptState&, Arena& a, float, float) {
    return element::column<ScriptMsg>(a).child(
        element::button<ScriptMsg>(a, "ok", ScriptMsg{"ok"}).id("ok").on_focus_gained(ScriptMsg{"quiet focus"}));
  });
  auto in = at(0.0);
  gfx::SharedScene first = rt.frame(in);
  // Focus is set directly, with no event or message, so the frame can notice it only by comparing
  // the focus with what it last announced.
  rt.ui_state.focus = element::element_id("ok");
  in = at(0.1);
  EXPECT_NE(rt.frame(in), first);
  EXPECT_EQ(rt.app.log.back(), "quiet focus");
  in = at(0.2);
  // The operands run left to right, so last_frame describes the frame just made. The focus message
  // did not raise the revision, so once it is announced nothing stands in the way of reuse.
  EXPECT_TRUE(rt.frame(in) && rt.last_frame().reused);
}

// A text input "name", a button "go" and a text "label" with an on_key callback.
Element<ScriptMsg> form(const ScriptState&, Arena& a, float, float) {
  using namespace element;
  // The three children cover the three answers for the input method: a text input wants it, a
  // button does not, and a text wants it because it has a key callback, even one that never
  // returns a message.
  return column<ScriptMsg>(a)
      .child(text_input<ScriptMsg>(a, "x", [](std::string t) { return ScriptMsg{"quiet " + t}; }).id("name"))
      .child(button<ScriptMsg>(a, "go", ScriptMsg{"go"}).id("go"))
      .child(text<ScriptMsg>(a, "label").id("label").on_key(
          [](const gfx::window::InputEvent&) -> std::optional<ScriptMsg> { return std::nullopt; }));
}

TEST(FrameCycle, TheInputMethodIsRequestedWhenItsAnswerChanges) {
  auto rt = with_view(form);
  // Each call uses a fresh input, so the returned list holds only that frame's input-method
  // requests.
  auto frame = [&](double t) {
    auto in = at(t);
    rt.frame_with(in, {ScriptMsg{"tick"}});  // a change, so the frame builds
    return commands_of(in, Kind::ImeAllowed);
  };
  const std::vector<WindowCommand> none, yes{WindowCommand::ime_allowed(true)},
      no{WindowCommand::ime_allowed(false)};
  EXPECT_EQ(frame(0.0), no);
  EXPECT_EQ(frame(0.1), none) << "unchanged";
  rt.ui_state.focus = element::element_id("name");
  EXPECT_EQ(frame(0.2), yes) << "a text input took focus";
  EXPECT_EQ(frame(0.3), none) << "once";
  // Neither the focus nor the answer has changed here; the new serial alone makes the request go
  // out again.
  ++rt.ui_state.ime_serial;
  EXPECT_EQ(frame(0.4), yes) << "dispatch asks again through the serial";
  rt.ui_state.focus = element::element_id("label");
  // The answer was already yes, but the focus moved to a different element that wants the input
  // method, so the request is repeated.
  EXPECT_EQ(frame(0.5), yes) << "an element taking keys is another input";
  rt.ui_state.focus = element::element_id("go");
  EXPECT_EQ(frame(0.6), no) << "a button does not want the input method";
  rt.ui_state.focus = std::nullopt;
  // Moving from the button to no focus keeps the answer at no, and an unchanged no is not repeated
  // even though the focus changed.
  EXPECT_EQ(frame(0.7), none) << "still not wanted";
}

// The same focus on "name" gives yes when the form stands alone. Here a later child of the stack,
// with a press handler, lies over the form, and the very first request must already be no.
TEST(FrameCycle, TheInputMethodIsNotWantedForAnInputUnderAModal) {
  auto rt = with_view([](const ScriptState& s, Arena& a, float w, float h) {
    return element::stack<ScriptMsg>(a)
        .child(form(s, a, w, h))
        .child(element::column<ScriptMsg>(a).on_press(ScriptMsg{"scrim"}));
  });
  rt.ui_state.focus = element::element_id("name");
  auto in = at(0.0);
  rt.frame(in);
  EXPECT_EQ(commands_of(in, Kind::ImeAllowed), std::vector<WindowCommand>{WindowCommand::ime_allowed(false)});
}

// The records come from the last build, so a frame must have run before this is called. A missing
// id marks the test as failed but does not stop it, and the origin is returned.
gfx::Vec2 centre_of(const ScriptRuntime& rt, std::string_view id) {
  for (const HitRecord<ScriptMsg>& r : rt.hit_records) {
    if (r.id == element::element_id(id)) return {r.rect.x + r.rect.w / 2, r.rect.y + r.rect.h / 2};
  }
  ADD_FAILURE() << "no record " << id;
  return {};
}

TEST(FrameCycle, TheCursorFollowsThePointerAfterEveryBuild) {
  auto rt = with_view(form);
  auto in = at(0.0);
  rt.frame(in);
  EXPECT_EQ(commands_of(in, Kind::SetCursor),
            std::vector<WindowCommand>{WindowCommand::set_cursor(CursorKind::Default)})
      << "no pointer yet";
  struct Case {
    const char* over;
    CursorKind expected;
  };
  double t = 0.1;
  // Each expected cursor differs from the one before, beginning with Default, so a request left
  // over from the previous frame would fail the comparison.
  for (const Case c : {Case{"name", CursorKind::Text}, Case{"go", CursorKind::Pointer}, Case{"label", CursorKind::Text}}) {
    SCOPED_TRACE(c.over);
    // The centre is taken from the previous build. It still fits the next one because the form
    // ignores the state that the message changes.
    rt.ui_state.pointer = centre_of(rt, c.over);
    in = at(t += 0.1);
    rt.frame_with(in, {ScriptMsg{"tick"}});
    EXPECT_EQ(commands_of(in, Kind::SetCursor), std::vector<WindowCommand>{WindowCommand::set_cursor(c.expected)});
  }
}

// The painter draws nothing, so the still flag is the only thing that can decide between a new
// build and reuse on the second frame.
TEST(FrameCycle, AnAnimatedCanvasKeepsFramesComingAStillOneDoesNot) {
  for (bool still : {false, true}) {
    SCOPED_TRACE(still ? "still" : "animated");
    auto rt = with_view([still](const ScriptState&, Arena& a, float, float) {
      return element::canvas<ScriptMsg>(a, [](gfx::Scene&, float, float, float) {}).still(still);
    });
    auto in = at(0.0);
    rt.frame(in);
    in = at(0.1);
    rt.frame(in);
    EXPECT_EQ(rt.last_frame().reused, still);
  }
}

TEST(FrameCycle, AFinishedHoverFadeBuildsOnceMoreThenReuses) {
  ScriptRuntime rt{ScriptState{}};
  auto in = at(0.0);
  rt.frame(in);
  // No painted element has the id 7. The entry alone forces one more build, that build removes it,
  // and with no fade left the frame after it can reuse the scene.
  rt.ui_state.hover_amounts[7] = 0.5f;  // a fade still under way (the element left this build)
  in = at(0.1);
  rt.frame(in);
  EXPECT_FALSE(rt.last_frame().reused);
  EXPECT_TRUE(rt.ui_state.hover_amounts.empty()) << "pruned: its element is not painted";
  EXPECT_FALSE(rt.animating);
  in = at(0.2);
  rt.frame(in);
  EXPECT_TRUE(rt.last_frame().reused);
}

// The width grows by one on each frame, which forces a build every time; otherwise the cached
// scene would come back and no display list would be recycled.
TEST(FrameCycle, TheDisplayListOfAReleasedSceneIsReused) {
  auto rt = with_view([](const ScriptState&, Arena& a, float, float) {
    return element::column<ScriptMsg>(a).child(element::text<ScriptMsg>(a, "hello"));
  });
  auto in = at(0.0, {120, 40});
  // The returned handle is a temporary that is released at the end of this statement. The pointer
  // is kept only as an address to compare and must not be read through.
  const gfx::SceneCmd* first = rt.frame(in)->commands.data();  // the window lets go at once
  in = at(0.1, {121, 40});
  // While this handle lives, its storage must not be written to. The third frame therefore gets
  // the first scene's storage, and the fourth has to find storage other than this one.
  gfx::SharedScene held = rt.frame(in);  // the window keeps this one
  in = at(0.2, {122, 40});
  EXPECT_EQ(rt.frame(in)->commands.data(), first) << "the first scene's storage came back";
  in = at(0.3, {123, 40});
  const gfx::SceneCmd* fourth = rt.frame(in)->commands.data();
  EXPECT_NE(fourth, held->commands.data()) << "a scene the window still holds is never recycled";
  EXPECT_FALSE(held->commands.empty()) << "and is left intact";
}

TEST(FrameCycle, TheClockKeepsMillisecondsAfterWeeksOfUptime) {
  ScriptRuntime rt{ScriptState{}};
  // Three weeks are 1,814,400 seconds. A double still resolves steps far below a microsecond at
  // that size, so the difference of two frame times stays exact enough for animation.
  const double weeks = 3 * 7 * 24 * 3600.0;
  auto in = at(weeks);
  rt.frame(in);
  in = at(weeks + 1.0 / 60.0, {121, 40});
  rt.frame(in);
  // The step is taken as a difference of doubles before it is stored as a float; the tolerance is
  // 10 microseconds on a step of about 16.7 milliseconds.
  EXPECT_NEAR(rt.ui_state.frame_dt, 1.0f / 60.0f, 1e-5f) << "a float clock would step by 0.25 s here";
  EXPECT_DOUBLE_EQ(rt.ui_state.now, weeks + 1.0 / 60.0);
}

}  // namespace
}  // namespace ui::runtime
