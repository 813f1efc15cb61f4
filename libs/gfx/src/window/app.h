#pragma once
// The event-loop handler: everything the loop needs between events, and the functions the
// shell calls it through. Platform-free, so tests drive it with a fake shell.
//
//   LoopControl          what the handler asks of the loop (window creation, exit, waits)
//   WindowApp            the handler's state
//   dispatch_event       the one entry the shell delivers every loop event through
//   resumed / suspended / window_event / on_about_to_wait / render_frame
//   run_app              builds the handler and runs the loop

#include <chrono>
#include <functional>
#include <variant>
#include <memory>
#include <optional>
#include <string>

#include "gfx/frame_source.h"
#include "gfx/input.h"
#include "gfx/pacing.h"
#include "gfx/renderer.h"
#include "gfx/shell_window.h"
#include "gfx/window.h"

namespace gfx::window {

class LoopControl {
 public:
  virtual ~LoopControl() = default;
  virtual base::Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowAttributes& attrs) = 0;
  virtual void exit() = 0;
  // Sleep until `deadline`, or until the next event when none.
  virtual void wait_until(std::optional<pacing::Instant> deadline) = 0;
  virtual pacing::Instant now() const { return pacing::Clock::now(); }
};

// Environment switches, read once when the handler is built (the fullscreen override is read
// at every resume).
struct AppEnv {
  bool debug_startup = false;
  bool occlusion = true;
};
AppEnv read_app_env();
// GFX_FULLSCREEN: "true"/"1" -> true, "false"/"0" -> false, anything else (or unset) -> none.
std::optional<bool> fullscreen_override(const char* value);

struct WindowApp {
  std::unique_ptr<FrameSource> source;
  WindowConfig config;
  InputQueue queue;
  std::optional<std::string> error;
  pacing::PacingState pacing;
  pacing::Instant start;
  std::optional<pacing::Instant> last_present;
  RendererFactory gpu;
  std::optional<RendererFactory> cpu;
  Waker waker;
  std::shared_ptr<shell::Window> window;
  std::unique_ptr<Renderer> renderer;
  InputState input;
  std::optional<FrameTimings> last_timings;
  bool keep_awake = false;
  bool focused = true;
  bool debug_startup = false;
  bool occluded = false;
  bool occlusion = true;
  CursorKind cursor = CursorKind::Default;
  bool first_present_reported = false;
};

WindowApp make_window_app(std::unique_ptr<FrameSource> source, WindowConfig config,
                          RendererFactory gpu, std::optional<RendererFactory> cpu, Waker waker,
                          pacing::Instant start, const AppEnv& env);

void dispatch_event(WindowApp& app, LoopControl& loop, const shell::LoopEvent& event);
void resumed(WindowApp& app, LoopControl& loop);
void suspended(WindowApp& app);
void window_event(WindowApp& app, LoopControl& loop, const shell::WindowEvent& event);
void on_about_to_wait(WindowApp& app, LoopControl& loop);

struct FrameDone {};
struct FrameQuit {};
using FrameResult = std::variant<FrameDone, FrameQuit, std::string>;
FrameResult render_frame(WindowApp& app, LoopControl& loop);

// A shell loop: runs the handler until it exits; returns the loop's own failure text, if any.
class EventLoop : public LoopControl {
 public:
  // What a Waker calls: posts one wake-up event from any thread, false when it could not. It
  // must stay safe to call after the loop has ended.
  virtual std::function<bool()> wake_poster() = 0;
  virtual std::optional<std::string> run(WindowApp& app) = 0;
};

// Builds the handler around `loop` and runs it; the stored error or the loop's failure.
std::optional<std::string> run_app(EventLoop& loop, std::unique_ptr<FrameSource> source,
                                   WindowConfig config, RendererFactory gpu,
                                   std::optional<RendererFactory> cpu);

// The SDL2 event loop, or the shell's error text.
base::Result<std::unique_ptr<EventLoop>> create_event_loop();

}  // namespace gfx::window
