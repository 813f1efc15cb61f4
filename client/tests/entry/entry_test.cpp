// The start-up error texts, the window the client asks for, and the runtime that drives the
// state for the window layer.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "entry/app.h"
#include "entry/entry.h"
#include "state/state.h"

namespace quarndesk {
namespace {

using gfx::window::RunError;
using ui::element::WindowCode;

// Each case is a start error and the text it must give: which backend failed, then the kind of run
// error, then its message. An empty message leaves the separator in place, so the InvalidInput
// case ends in "invalid input: " with the trailing blank.
TEST(StartErrorText, EachKind) {
  struct Case {
    StartError error;
    std::string text;
  } cases[] = {
      {{StartError::Window{RunError{RunError::Kind::Window, "event loop: no display"}}},
       "window backend: window: event loop: no display"},
      {{StartError::Terminal{RunError{RunError::Kind::Io, "broken pipe"}}}, "terminal backend: io: broken pipe"},
      {{StartError::Window{RunError{RunError::Kind::InvalidInput, ""}}}, "window backend: invalid input: "},
      {{StartError::NotCompiled{"gpu"}}, "the gpu backend is not compiled into this build"},
  };
  for (const auto& c : cases) {
    // The target already holds a prefix, so the check passes only if fmt_start_error appends to
    // the string and leaves what was there alone.
    std::string out = "quarndesk: ";
    fmt_start_error(c.error, out);
    EXPECT_EQ(out, "quarndesk: " + c.text);
  }
}

TEST(Window, MaximisedWithoutSystemDecorationsAtZoomOneAndAQuarter) {
  gfx::window::WindowConfig c = app_window_config();
  EXPECT_EQ(c.title, "quarn");
  // The zoom is optional, so this stops the test before the dereference below can touch an empty
  // value.
  ASSERT_TRUE(c.zoom);
  EXPECT_EQ(*c.zoom, 1.25f);
  EXPECT_FALSE(c.decorations);
  EXPECT_TRUE(c.maximized);
  EXPECT_FALSE(c.fullscreen);
}

gfx::window::FrameInput input_at(float t) {
  gfx::window::FrameInput in;
  in.time = t;
  return in;
}

TEST(ClientRuntime, TheSameSceneUntilTheStateChangesAndNoneAfterAQuit) {
  state::AppState sign_in = state::default_app_state();  // nothing on the sign-in screen moves by itself
  sign_in.login = state::LoginForm{};
  ClientRuntime runtime(std::move(sign_in));
  auto in = input_at(0.0f);
  gfx::SharedScene first = runtime.frame(in);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->background, ui::runtime::dark_theme().background);
  in = input_at(0.1f);
  // Scenes are compared as shared pointers, so this asks for the very same object and not for one
  // with equal content. Handing back the same pointer is how the runtime says that nothing needs
  // drawing, even though frame_time has moved on.
  EXPECT_EQ(runtime.frame(in), first) << "nothing changed: the renderer presents nothing new";
  EXPECT_FLOAT_EQ(runtime.app.frame_time, 0.1f);

  // Nothing but the revision is touched, so the new scene that follows is owed to this counter
  // alone. State changed without raising it is not covered here.
  runtime.app.revision += 1;
  in = input_at(0.2f);
  gfx::SharedScene second = runtime.frame(in);
  ASSERT_TRUE(second);
  // The test still holds the first scene, so its address cannot be reused and different pointers
  // do mean a second build.
  EXPECT_NE(second, first);

  runtime.app.window_commands.push_back(gfx::window::WindowCommand::minimize());
  in = input_at(0.3f);
  // The frame input is also the way out: frame() moves the queued commands from the state into
  // in.commands and leaves the queue empty, so that a minimize is not sent again on the next
  // frame.
  runtime.frame(in);
  ASSERT_EQ(in.commands.size(), 1u) << "queued commands go to the window";
  EXPECT_EQ(in.commands[0].kind, gfx::window::WindowCommand::Kind::Minimize);
  EXPECT_TRUE(runtime.app.window_commands.empty());

  in = input_at(0.4f);
  // The actions are applied before the scene of the same call is built, so the light background is
  // already in the scene returned here and not one frame later.
  EXPECT_EQ(runtime.frame_with(in, {state::Action{state::GeneralAction{state::general::ToggleTheme{}}}})->background,
            ui::runtime::light_theme().background)
      << "the theme toggle shows on the next build";
  in = input_at(0.5f);
  const state::Action close{state::GeneralAction{state::general::Window{WindowCode::Close}}};
  // A null scene is the quit signal, which is different from an unchanged scene, where the old
  // pointer comes back.
  EXPECT_EQ(runtime.frame_with(in, {close}), nullptr)
      << "the close button ends the loop";
}

// Counts the frames it is asked for and answers one scene.
struct CountingSource final : gfx::window::FrameSource {
  // The counter belongs to the test and is only pointed at, so it can still be read after the
  // source has been moved into a PendingSource. It must outlive the source.
  explicit CountingSource(int* frames) : frames(frames) {}
  gfx::SharedScene frame(gfx::window::FrameInput&) override {
    ++*frames;
    return scene;
  }
  int* frames;
  gfx::SharedScene scene = std::make_shared<gfx::Scene>();
};

TEST(PendingSource, TheFirstFrameWaitsForTheSourceAndEveryFrameGoesToIt) {
  int frames = 0;
  std::promise<std::unique_ptr<gfx::window::FrameSource>> built;
  PendingSource pending(built.get_future());
  auto source = std::make_unique<CountingSource>(&frames);
  // The scene is copied out first because the builder thread moves the source away, after which
  // this pointer is null.
  const gfx::SharedScene scene = source->scene;
  // Handed over from another thread while the first frame waits.
  std::thread builder([&] { built.set_value(std::move(source)); });
  auto in = input_at(0.0f);
  EXPECT_EQ(pending.frame(in), scene);
  builder.join();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pending.frame(in), scene);
  // One waiting frame plus three in the loop make four, so the frame that waited was passed on to
  // the source as well.
  EXPECT_EQ(frames, 4);
}

TEST(PendingSource, NoSourceMeansQuitOnEveryFrame) {
  std::promise<std::unique_ptr<gfx::window::FrameSource>> built;
  PendingSource pending(built.get_future());
  built.set_value(nullptr);
  auto in = input_at(0.0f);
  EXPECT_EQ(pending.frame(in), nullptr);
  // A std::future gives its value once, so the null source has to be remembered after the first
  // call.
  EXPECT_EQ(pending.frame(in), nullptr) << "asking again must not touch the spent future";
}

// Made from a builder, nothing is built before the display is connected: then on a thread of
// its own; without that call, by the first frame on the caller's thread.
TEST(PendingSource, ABuilderRunsOnlyOnceTheDisplayIsReadyOrAtTheFirstFrame) {
  for (const bool ready : {true, false}) {
    int frames = 0, builds = 0;
    std::thread::id built_on;
    gfx::SharedScene scene;
    // The builder writes to the test's locals by reference, in the ready round from another
    // thread. Reading them is in order only after the first frame() has returned, since that call
    // waits for the build.
    PendingSource pending([&]() -> PendingSource::Source {
      ++builds;
      built_on = std::this_thread::get_id();
      auto source = std::make_unique<CountingSource>(&frames);
      scene = source->scene;
      return source;
    });
    EXPECT_EQ(builds, 0);
    if (ready) pending.display_ready();
    auto in = input_at(0.0f);
    const gfx::SharedScene first = pending.frame(in);  // waits for the build
    ASSERT_NE(first, nullptr) << ready;
    EXPECT_EQ(first, scene) << ready;
    EXPECT_EQ(pending.frame(in), scene) << ready;
    // In the round without the early call, the first frame has already built the source, so this
    // late call must not start a second build.
    pending.display_ready();  // once started, never again
    EXPECT_EQ(pending.frame(in), scene) << ready;
    EXPECT_EQ(builds, 1) << ready;
    EXPECT_EQ(frames, 3) << ready;
    // One comparison serves both rounds: the thread ids differ when display_ready() came first and
    // are equal when the first frame did the build.
    EXPECT_EQ(built_on != std::this_thread::get_id(), ready);
  }
}

}  // namespace
}  // namespace quarndesk
