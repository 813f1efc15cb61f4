// The window handler driven through a fake shell: resume and the renderer fallback, the
// fullscreen and occlusion switches, zero-sized windows, window commands, quit and errors.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "../fake_shell.h"
#include "window/app.h"
#include "window/keep_awake.h"

namespace gfx::window {
namespace {

using fake::FakeLoop;
using fake::FakeRenderer;
using fake::FakeWindow;
using fake::RendererLog;
using fake::ScopedEnv;
using fake::ScriptedSource;
using fake::SourceLog;

// The factory shares the log, so its counts can still be read after the renderer is destroyed.
// When `made` is given, each run stores a plain pointer to the new renderer there; the unique_ptr
// returned keeps ownership, so that pointer is good only while the renderer lives.
RendererFactory fake_factory(std::shared_ptr<RendererLog> log, FakeRenderer** made = nullptr) {
  return [log, made](const std::shared_ptr<shell::Window>&) -> base::Result<std::unique_ptr<Renderer>> {
    auto r = std::make_unique<FakeRenderer>(log);
    if (made) *made = r.get();
    return std::unique_ptr<Renderer>(std::move(r));
  };
}

// Returns an error instead of a renderer, with a message the tests can look for in app.error or on
// stderr.
RendererFactory failing_factory(std::string msg) {
  return [msg](const std::shared_ptr<shell::Window>&) -> base::Result<std::unique_ptr<Renderer>> {
    return base::Err(msg);
  };
}

// Shared setup for the handler tests. A test calls make(), sends Resumed to create the window and
// renderer, then feeds events and reads the logs. The logs are shared pointers and outlive what
// they describe, whereas `source` and `renderer` point at objects the app owns.
class AppTest : public ::testing::Test {
 protected:
  // nullopt unsets both variables, so a value in the shell that starts the tests cannot override
  // the config a test passes in.
  AppTest() : zoom_env_("GFX_ZOOM", std::nullopt), fullscreen_env_("GFX_FULLSCREEN", std::nullopt) {}

  // A handler with a working "GPU" renderer and a scripted source of `scenes` scenes.
  WindowApp make(int scenes = 100, WindowConfig config = window_config_new("t"), AppEnv env = {}) {
    // The scene count decides how long the source runs: with 0 scenes the first frame already asks
    // to quit, which the quit test relies on.
    std::vector<SharedScene> list;
    for (int i = 0; i < scenes; ++i) list.push_back(fake::solid_scene(Rgba{0, 0, 0, 1}));
    auto src = std::make_unique<ScriptedSource>(std::move(list), source_log);
    // The pointer is taken before the move, while the object is still reachable here. `renderer`
    // stays null until Resumed, because the factory runs only then.
    source = src.get();
    // loop.clock is passed as the start time, so moving it by 1500 ms later gives the source a
    // frame time of 1.5 seconds.
    return make_window_app(std::move(src), std::move(config), fake_factory(renderer_log, &renderer),
                           std::nullopt, Waker{}, loop.clock, env);
  }
  // Needs a Resumed first, since that creates the window. The loop keeps its own hold on the
  // window, so it can be inspected after the app has dropped it.
  FakeWindow& win() { return *loop.last_window; }
  // Runs the frame within the call, so its effects can be checked on the next line.
  void redraw(WindowApp& app) { dispatch_event(app, loop, shell::WindowEvent{shell::RedrawRequested{}}); }
  void event(WindowApp& app, shell::WindowEvent e) { dispatch_event(app, loop, std::move(e)); }

  ScopedEnv zoom_env_, fullscreen_env_;
  FakeLoop loop;
  std::shared_ptr<RendererLog> renderer_log = std::make_shared<RendererLog>();
  std::shared_ptr<SourceLog> source_log = std::make_shared<SourceLog>();
  ScriptedSource* source = nullptr;
  FakeRenderer* renderer = nullptr;
};

// Zoom levels are quarters: 1.25 x scale 1 x 4 gives level 5.
TEST_F(AppTest, ResumeMakesWindowRendererAndZoom) {
  WindowConfig c = window_config_new("quarn");
  c.zoom = 1.25f;
  WindowApp app = make(1, c);
  dispatch_event(app, loop, shell::Resumed{});
  ASSERT_TRUE(app.window && app.renderer);
  EXPECT_EQ(win().attrs.title, "quarn");
  EXPECT_EQ(win().attrs.width, 960u);
  EXPECT_EQ(win().attrs.height, 720u);
  EXPECT_EQ(win().ime_calls, std::vector<bool>{true});
  EXPECT_EQ(app.input.zoom, 5u);  // 1.25 x scale 1
  // A second resume while the window exists changes nothing.
  dispatch_event(app, loop, shell::Resumed{});
  EXPECT_EQ(loop.windows_made, 1);
}

TEST_F(AppTest, FailingGpuFallsBackToCpuWithOneNotice) {
  WindowApp app = make();
  // The factories can still be swapped here because they are not called until Resumed.
  app.gpu = failing_factory("no vulkan");
  app.cpu = fake_factory(renderer_log);
  testing::internal::CaptureStderr();
  dispatch_event(app, loop, shell::Resumed{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "gfx: renderer unavailable (no vulkan), trying fallback\n");
  EXPECT_TRUE(app.renderer);
  // The GPU failure is only a notice; once the fallback works no error may remain, or the run
  // would be reported as failed.
  EXPECT_FALSE(app.error);
}

// The message kept is that of the last factory tried. With a CPU factory "cpu broke" replaces "gpu
// broke"; without one the GPU message stands.
TEST_F(AppTest, NoRendererStoresLastMessageAndNeverShowsWindow) {
  struct Case {
    std::string name;
    bool with_cpu;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{"both fail", true, "cpu broke"}, {"no cpu factory", false, "gpu broke"}}) {
    SCOPED_TRACE(c.name);
    FakeLoop l;
    WindowConfig cfg = window_config_new("t");
    // A maximised window is created hidden, so finding it hidden at the end shows that it was not
    // shown on the way to the error.
    cfg.maximized = true;
    WindowApp app = make_window_app(nullptr, cfg, failing_factory("gpu broke"),
                                    c.with_cpu ? std::optional(failing_factory("cpu broke")) : std::nullopt,
                                    Waker{}, l.clock, {});
    // The capture only keeps the fallback notice out of the test output; its text is checked in
    // the test above.
    testing::internal::CaptureStderr();
    dispatch_event(app, l, shell::Resumed{});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.error, c.expected);
    EXPECT_EQ(l.exits, 1);
    EXPECT_FALSE(app.window);
    EXPECT_FALSE(l.last_window->visible);
  }
}

TEST_F(AppTest, RefusedWindowIsStoredWithWindowPrefix) {
  WindowApp app = make();
  loop.refuse_window = true;
  dispatch_event(app, loop, shell::Resumed{});
  EXPECT_EQ(app.error, "window: no display");
  EXPECT_EQ(loop.exits, 1);
  // The run error puts its own prefix around it.
  EXPECT_EQ(fmt_run_error(RunError{RunError::Kind::Window, *app.error}), "window: window: no display");
}

// Only the exact texts count: "true" and "1" switch fullscreen on, "false" and "0" switch it off.
// Other values, such as "TRUE", " 1" or an empty string, leave the config in charge, which is why
// the empty string with a fullscreen config still gives fullscreen.
TEST_F(AppTest, FullscreenVariableOverridesConfigExactly) {
  struct Case {
    std::optional<std::string> env;
    bool config_fullscreen;
    bool fullscreen;
    bool created_visible;  // config says maximised: hidden unless fullscreen
  };
  const std::vector<Case> cases = {
      {"true", false, true, true},   {"1", false, true, true},      {"false", true, false, false},
      {"0", true, false, false},     {"TRUE", false, false, false}, {" 1", false, false, false},
      {"", true, true, true},        {std::nullopt, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.value_or("<unset>"));
    // Set before the app is made and held through the resume, so the value is in place for both.
    ScopedEnv env("GFX_FULLSCREEN", c.env);
    FakeLoop l;
    WindowConfig cfg = window_config_new("t");
    cfg.maximized = true;
    cfg.fullscreen = c.config_fullscreen;
    WindowApp app = make_window_app(nullptr, cfg, fake_factory(renderer_log), std::nullopt, Waker{}, l.clock, {});
    dispatch_event(app, l, shell::Resumed{});
    // attrs holds what the window was created with, while `visible` below is its present state.
    // The two differ for a maximised window, which starts hidden.
    EXPECT_EQ(l.last_window->attrs.fullscreen, c.fullscreen);
    EXPECT_EQ(l.last_window->attrs.visible, c.created_visible);
    EXPECT_TRUE(l.last_window->visible);  // shown once the renderer exists
  }
}

// The two switches read differently. Occlusion goes off only for exactly "0", so "00", "false" and
// an empty string leave it on. Debug goes on when the variable is set at all, even to an empty
// string.
TEST(AppEnvTest, SwitchesReadExactly) {
  struct Case {
    std::optional<std::string> occlusion, debug;
    bool occlusion_on, debug_on;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, true, false}, {"0", "", false, true},   {"00", "1", true, true},
      {"false", std::nullopt, true, false},      {"", std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    ScopedEnv o("GFX_OCCLUSION", c.occlusion), d("GFX_DEBUG_STARTUP", c.debug);
    const AppEnv env = read_app_env();
    EXPECT_EQ(env.occlusion, c.occlusion_on) << c.occlusion.value_or("<unset>");
    EXPECT_EQ(env.debug_startup, c.debug_on) << c.debug.value_or("<unset>");
  }
}

TEST_F(AppTest, OcclusionSkipsFramesUntilInputOrVisible) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  // While occluded, a redraw request must not reach the renderer, and the loop gets no deadline to
  // wake at.
  event(app, shell::Occluded{true});
  redraw(app);
  EXPECT_EQ(renderer_log->renders, 0);
  dispatch_event(app, loop, shell::AboutToWait{});
  ASSERT_FALSE(loop.waits.empty());
  EXPECT_EQ(loop.waits.back(), std::nullopt);  // sleeps until something happens

  // Input counts as proof that the window can be seen. The move clears the occluded flag and asks
  // for a redraw, without which the sleeping loop would have no frame to draw.
  const int before = win().redraw_requests;
  event(app, shell::CursorMoved{8, 16});
  EXPECT_FALSE(app.occluded);
  EXPECT_GT(win().redraw_requests, before);
  redraw(app);
  EXPECT_EQ(renderer_log->renders, 1);
  // The move made while hidden reached the frame.
  ASSERT_EQ(source_log->events.size(), 1u);
  EXPECT_EQ(source_log->events[0].size(), 1u);

  // Focus gain and an un-occlusion report clear it too; focus loss does not.
  for (shell::WindowEvent e : {shell::WindowEvent{shell::Focused{true}}, shell::WindowEvent{shell::Occluded{false}}}) {
    event(app, shell::Occluded{true});
    // Sent while occluded to show that losing focus leaves the flag alone; only then is the
    // clearing event tried.
    event(app, shell::Focused{false});
    EXPECT_TRUE(app.occluded);
    event(app, e);
    EXPECT_FALSE(app.occluded);
  }
}

TEST_F(AppTest, OcclusionSwitchedOffKeepsDrawing) {
  AppEnv env;
  env.occlusion = false;
  WindowApp app = make(100, window_config_new("t"), env);
  dispatch_event(app, loop, shell::Resumed{});
  event(app, shell::Occluded{true});
  // With the switch off the report is ignored at the point where it arrives, so the flag is not
  // set and the redraw goes ahead.
  EXPECT_FALSE(app.occluded);
  redraw(app);
  EXPECT_EQ(renderer_log->renders, 1);
}

TEST_F(AppTest, ZeroSizeRunsNoFrameAndKeepsInput) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  // One zero side is enough to skip the frame. The cursor move must then stay queued, because no
  // frame has taken it.
  win().size = {960, 0};
  event(app, shell::CursorMoved{8, 16});
  event(app, shell::Resized{960, 0});  // a minimised window: resize still reaches the renderer
  EXPECT_EQ(renderer_log->resizes, 1);
  redraw(app);
  EXPECT_TRUE(source_log->inputs.empty());
  EXPECT_EQ(app.queue.size(), 1u);

  // A renderer that knows its surface size is drawn at that size whatever the window says.
  renderer->surface = std::make_pair(100u, 50u);
  redraw(app);
  ASSERT_EQ(renderer_log->sizes.size(), 1u);
  EXPECT_EQ(renderer_log->sizes[0], std::make_pair(100u, 50u));
  EXPECT_TRUE(app.queue.empty());
}

// The viewport is measured in cells and not rounded: 1920 / 8 = 240 and 1080 / 16 = 67.5. The
// first frame has no timings, since nothing was presented before it.
TEST_F(AppTest, FrameInputCarriesViewportCellSizeAndTime) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  win().size = {1920, 1080};
  loop.clock += std::chrono::milliseconds(1500);
  redraw(app);
  ASSERT_EQ(source_log->inputs.size(), 1u);
  const FrameInput& in = source_log->inputs[0];
  EXPECT_EQ(in.viewport, (Vec2{240.0f, 67.5f}));
  EXPECT_EQ(in.cell_size, (Vec2{8.0f, 16.0f}));
  EXPECT_DOUBLE_EQ(in.time, 1.5);
  EXPECT_TRUE(in.pixel_output);
  EXPECT_TRUE(in.focused);
  EXPECT_TRUE(in.waker.has_value());
  EXPECT_FALSE(in.last_timings.has_value());
  EXPECT_EQ(in.insets.left + in.insets.top + in.insets.right + in.insets.bottom, 0.0f);
}

TEST_F(AppTest, TimingsFollowPresentedFramesOnly) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  redraw(app);
  ASSERT_TRUE(app.last_timings);
  EXPECT_EQ(app.last_timings->interval_ms, 0.0f);  // the first present
  loop.clock += std::chrono::milliseconds(20);
  // A frame that is drawn but not presented counts as idle and leaves the last timings as they
  // were. Two such frames give idle_frames 2, and the next present sets it back to 0.
  renderer->presents = false;
  redraw(app);
  redraw(app);
  EXPECT_EQ(app.pacing.idle_frames, 2u);
  EXPECT_EQ(app.last_timings->interval_ms, 0.0f);
  renderer->presents = true;
  redraw(app);
  EXPECT_EQ(app.pacing.idle_frames, 0u);
  // The interval runs from present to present, so the two idle frames do not shorten it: the clock
  // moved 20 ms since the first present.
  EXPECT_FLOAT_EQ(app.last_timings->interval_ms, 20.0f);
  // The source gets its input before the frame is presented, so it still sees the first present's
  // zeros and not the new 20 ms.
  EXPECT_EQ(source_log->inputs.back().last_timings, (FrameTimings{0.0f, 0.0f}));
}

TEST_F(AppTest, ResizeDrawsAtOnce) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  // Frames take their size from the window, so it is set here as well as in the event. There is no
  // redraw() call: the recorded size comes from the resize event itself.
  win().size = {800, 600};
  event(app, shell::Resized{800, 600});
  EXPECT_EQ(renderer_log->resizes, 1);
  ASSERT_EQ(renderer_log->sizes.size(), 1u);
  EXPECT_EQ(renderer_log->sizes[0], std::make_pair(800u, 600u));
}

// With no scenes the source returns null, which ends the loop without rendering. The commands of
// that last frame are still applied and its input is still taken from the queue.
TEST_F(AppTest, QuitStillAppliesCommandsAndClearsInput) {
  WindowApp app = make(0);
  dispatch_event(app, loop, shell::Resumed{});
  source->commands = {WindowCommand::set_cursor(CursorKind::Text)};
  event(app, shell::CursorMoved{1, 1});
  redraw(app);
  EXPECT_EQ(loop.exits, 1);
  // Cursor kinds reach the window as numbers; Text is 2, and the command test below shows Pointer
  // as 1 and Default as 0.
  EXPECT_EQ(win().cursor_calls, std::vector<uint8_t>{2});
  EXPECT_TRUE(app.queue.empty());
  EXPECT_EQ(renderer_log->renders, 0);
  // Sent twice to show that shutdown happens once: the second call finds no renderer left to shut
  // down.
  dispatch_event(app, loop, shell::LoopExiting{});
  dispatch_event(app, loop, shell::LoopExiting{});
  EXPECT_EQ(renderer_log->shutdowns, 1);
  EXPECT_FALSE(app.error);
}

TEST_F(AppTest, CloseRequestExits) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  event(app, shell::CloseRequested{});
  EXPECT_EQ(loop.exits, 1);
}

TEST_F(AppTest, RenderErrorIsStoredWithPrefixAndEndsLoop) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  renderer->error = "boom";
  redraw(app);
  // The stored text names the stage that failed, and fmt_run_error adds the kind in front, which
  // gives "window: render: boom".
  EXPECT_EQ(app.error, "render: boom");
  EXPECT_EQ(loop.exits, 1);
  EXPECT_EQ(fmt_run_error(RunError{RunError::Kind::Window, *app.error}), "window: render: boom");
}

// Suspending gives up the window together with the renderer, so the next resume has to create both
// again. That is why windows_made reaches 2, whereas a repeated resume with a live window leaves
// it at 1.
TEST_F(AppTest, SuspendDropsRendererAndResumeRemakesBoth) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  dispatch_event(app, loop, shell::Suspended{});
  EXPECT_EQ(renderer_log->shutdowns, 1);
  EXPECT_FALSE(app.window);
  redraw(app);  // no window: skipped
  EXPECT_TRUE(source_log->inputs.empty());
  dispatch_event(app, loop, shell::Resumed{});
  EXPECT_EQ(loop.windows_made, 2);
  EXPECT_TRUE(app.renderer);
}

TEST_F(AppTest, WindowCommandsAreApplied) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  // The source hands over its commands during a frame, so they are set first and the redraw then
  // applies them before this returns.
  auto frame_with = [&](std::vector<WindowCommand> cmds) {
    source->commands = std::move(cmds);
    redraw(app);
  };

  frame_with({WindowCommand::drag_window(), WindowCommand::minimize()});
  EXPECT_EQ(win().drags, 1);
  EXPECT_EQ(win().minimizes, 1);

  // ToggleMaximize while fullscreen only leaves fullscreen; the next one maximises.
  win().fullscreen = true;
  frame_with({WindowCommand::toggle_maximize()});
  EXPECT_FALSE(win().fullscreen);
  EXPECT_FALSE(win().maximized);
  frame_with({WindowCommand::toggle_maximize()});
  EXPECT_TRUE(win().maximized);
  frame_with({WindowCommand::toggle_fullscreen()});
  EXPECT_TRUE(win().fullscreen);

  // The cursor is set only when it changes.
  frame_with({WindowCommand::set_cursor(CursorKind::Pointer)});
  // The repeated Pointer adds no call, so three commands give two calls: 1 for Pointer, then 0 for
  // Default.
  frame_with({WindowCommand::set_cursor(CursorKind::Pointer)});
  frame_with({WindowCommand::set_cursor(CursorKind::Default)});
  EXPECT_EQ(win().cursor_calls, (std::vector<uint8_t>{1, 0}));

  // IME follows the UI's wish unless Alt is held.
  win().ime_calls.clear();
  // The second modifier is Alt. Both calls made by the end of the next frame are false, although
  // the command asks for true.
  event(app, shell::ModifiersChanged{shell::ShellModifiers{false, true, false, false}});
  frame_with({WindowCommand::ime_allowed(true)});
  EXPECT_EQ(win().ime_calls, (std::vector<bool>{false, false}));
  // Releasing Alt brings IME back without a new command, so the wish must be remembered while Alt
  // overrides it.
  event(app, shell::ModifiersChanged{});
  EXPECT_EQ(win().ime_calls.back(), true);

  // Continuous redraw stays; the next-change request lasts one frame.
  frame_with({WindowCommand::continuous_redraw(true), WindowCommand::next_change_at(3.0f),
              WindowCommand::next_change_at(4.0f)});
  EXPECT_TRUE(app.pacing.continuous);
  // Two requests in one frame leave the second, 4.0, in force.
  EXPECT_EQ(app.pacing.request, 4.0f);
  // An empty frame tells the two apart: continuous redraw holds until it is switched off, while
  // the request has to be made again in each frame that wants it.
  frame_with({});
  EXPECT_TRUE(app.pacing.continuous);
  EXPECT_EQ(app.pacing.request, std::nullopt);
  frame_with({WindowCommand::continuous_redraw(false)});
  EXPECT_FALSE(app.pacing.continuous);
}

TEST_F(AppTest, KeepAwakeReachesThePlatformOnlyOnChange) {
  std::vector<bool> calls;
  // The hook is global to the process and captures a local vector by reference, so the old hook
  // must be put back before this test returns.
  KeepAwakeHook old = set_keep_awake_hook([&](bool on) { calls.push_back(on); });
  // The keep-awake state is global too. Starting from off makes the first command,
  // keep_awake(false), no change, so it must not reach the hook.
  set_keep_awake(false);
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  source->commands = {WindowCommand::keep_awake(false)};
  redraw(app);
  source->commands = {WindowCommand::keep_awake(true)};
  redraw(app);
  // A second frame with the state already on adds no call, which leaves a single true in the list.
  redraw(app);
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_TRUE(keep_awake_active());
  source->commands = {WindowCommand::keep_awake(false)};
  redraw(app);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  set_keep_awake_hook(std::move(old));
}

TEST_F(AppTest, ScaleChangeRezoomsUnlessKeysSetIt) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  event(app, shell::ScaleFactorChanged{2.0});
  // No zoom was configured, so the factor is 1: 1 x scale 2 x 4 gives level 8.
  EXPECT_EQ(app.input.zoom, 8u);
  // Once the user has chosen a level by keys, a new scale must not replace it. Without this flag
  // the change to scale 1 would set the level anew instead of keeping 10.
  app.input.zoom_set_by_keys = true;
  app.input.zoom = 10;
  event(app, shell::ScaleFactorChanged{1.0});
  EXPECT_EQ(app.input.zoom, 10u);
}

TEST_F(AppTest, WakeUpAndAboutToWaitRequestDueFrames) {
  WindowApp app = make();
  dispatch_event(app, loop, shell::Resumed{});
  const int before = win().redraw_requests;
  dispatch_event(app, loop, shell::AboutToWait{});  // the first frame is due at once
  // One AboutToWait both asks for the due frame and sets the next deadline, one frame interval
  // after the clock. Without a deadline the loop would sleep until an event came.
  EXPECT_EQ(win().redraw_requests, before + 1);
  ASSERT_TRUE(loop.waits.back().has_value());
  EXPECT_EQ(*loop.waits.back(), loop.clock + pacing::kFrameInterval);
}

// A loop that resumes, draws one frame and ends; what the source saw, in order.
class OneFrameLoop final : public EventLoop {
 public:
  base::Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowAttributes& a) override {
    return fake_.create_window(a);
  }
  void exit() override { fake_.exit(); }
  void wait_until(std::optional<pacing::Instant> d) override { fake_.wait_until(d); }
  // Reports success and posts nothing, because run() below does not wait and so has nothing to
  // wake.
  std::function<bool()> wake_poster() override {
    return [] { return true; };
  }
  std::optional<std::string> run(WindowApp& app) override {
    // The handler gets this loop, not fake_, so its calls come through the overrides above.
    // Resumed must come first, as a redraw without a window is skipped.
    dispatch_event(app, *this, shell::Resumed{});
    dispatch_event(app, *this, shell::WindowEvent{shell::RedrawRequested{}});
    dispatch_event(app, *this, shell::LoopExiting{});
    return std::nullopt;
  }

 private:
  FakeLoop fake_;
};

TEST(RunApp, TheSourceHearsOfTheDisplayOnceBeforeItsFirstFrame) {
  // The call list belongs to the test and not to the source, because run_app takes the source over
  // and the list is read after it returns. The null scene ends the run after its first frame.
  struct Source final : FrameSource {
    explicit Source(std::vector<std::string>* calls) : calls(calls) {}
    SharedScene frame(FrameInput&) override {
      calls->push_back("frame");
      return nullptr;
    }
    void display_ready() override { calls->push_back("display ready"); }
    std::vector<std::string>* calls;
  };
  std::vector<std::string> calls;
  OneFrameLoop loop;
  const auto log = std::make_shared<RendererLog>();
  EXPECT_EQ(run_app(loop, std::make_unique<Source>(&calls), window_config_new("t"), fake_factory(log), std::nullopt),
            std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"display ready", "frame"}));
}

// A command equal to one already in the list is dropped, and so is anything past eight entries.
TEST(WindowCommands, PushKeepsEightDistinct) {
  std::vector<WindowCommand> list;
  push_window_command(list, WindowCommand::set_cursor(CursorKind::Pointer));
  push_window_command(list, WindowCommand::set_cursor(CursorKind::Pointer));
  push_window_command(list, WindowCommand::set_cursor(CursorKind::Text));
  EXPECT_EQ(list.size(), 2u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  push_window_command(list, WindowCommand::next_change_at(nan));
  push_window_command(list, WindowCommand::next_change_at(nan));  // NaN equals nothing
  EXPECT_EQ(list.size(), 4u);
  // Four entries are there, so the values 0 to 3 fill the list to eight and 4 to 9 are dropped.
  // The oldest commands stay, and the last slot holds 3.0.
  for (int i = 0; i < 10; ++i) push_window_command(list, WindowCommand::next_change_at(static_cast<float>(i)));
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], WindowCommand::set_cursor(CursorKind::Pointer));
  EXPECT_EQ(list[7], WindowCommand::next_change_at(3.0f));
}

TEST(WindowCommands, WakerPostsFromAnyThread) {
  // Atomic because four threads add to it at once. With 25 calls from each, 100 shows that no wake
  // was lost or merged. The threads are joined before the count is read.
  std::atomic<int> posts{0};
  Waker w = make_waker([&] {
    ++posts;
    return true;
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([w] { for (int j = 0; j < 25; ++j) w(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(posts.load(), 100);
  Waker none;
  none();  // does nothing
}

TEST(RunErrors, DisplayTexts) {
  struct Case {
    RunError::Kind kind;
    std::string expected;
  };
  // Each kind puts its own prefix before the message; the message itself is passed through
  // unchanged.
  for (const Case& c : std::vector<Case>{{RunError::Kind::InvalidInput, "invalid input: m"},
                                         {RunError::Kind::Terminal, "terminal: m"},
                                         {RunError::Kind::Window, "window: m"},
                                         {RunError::Kind::Io, "io: m"}}) {
    EXPECT_EQ(fmt_run_error(RunError{c.kind, "m"}), c.expected);
  }
  const WindowConfig cfg = window_config_new("quarn");
  EXPECT_EQ(cfg.title, "quarn");
  EXPECT_FALSE(cfg.zoom);
  EXPECT_TRUE(cfg.decorations);
  EXPECT_FALSE(cfg.fullscreen || cfg.maximized);
  // Elsewhere the request returns an error that can be shown to the user.
  EXPECT_EQ(request_apk_install("x.apk").error(), "APK installs are only available on Android");
}

}  // namespace
}  // namespace gfx::window
