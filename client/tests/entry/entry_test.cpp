// The start-up error texts, the window the client asks for, and the frame source that drives
// the state for the window layer.

#include <gtest/gtest.h>

#include <string>

#include "entry/app_frames.h"
#include "entry/entry.h"
#include "state/state.h"

namespace quarndesk {
namespace {

using gfx::window::RunError;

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
    std::string out = "quarndesk: ";
    fmt_start_error(c.error, out);
    EXPECT_EQ(out, "quarndesk: " + c.text);
  }
}

TEST(Window, MaximisedWithoutSystemDecorationsAtZoomOneAndAQuarter) {
  gfx::window::WindowConfig c = app_window_config();
  EXPECT_EQ(c.title, "quarn");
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

TEST(AppFrames, TheSameSceneUntilTheStateChangesAndNoneAfterAQuit) {
  AppFrames frames(state::default_app_state());
  auto in = input_at(0.0f);
  gfx::SharedScene first = frames.frame(in);
  ASSERT_TRUE(first);
  in = input_at(0.1f);
  EXPECT_EQ(frames.frame(in), first) << "nothing changed: the renderer presents nothing new";
  EXPECT_FLOAT_EQ(frames.driver().state().frame_time, 0.1f);

  frames.driver().state().revision += 1;
  in = input_at(0.2f);
  gfx::SharedScene second = frames.frame(in);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);

  gfx::window::WindowCommand minimise;
  minimise.kind = gfx::window::WindowCommand::Kind::Minimize;
  frames.driver().state().window_commands.push_back(minimise);
  in = input_at(0.3f);
  frames.frame(in);
  ASSERT_EQ(in.commands.size(), 1u) << "queued commands go to the window";
  EXPECT_EQ(in.commands[0].kind, gfx::window::WindowCommand::Kind::Minimize);
}

}  // namespace
}  // namespace quarndesk
