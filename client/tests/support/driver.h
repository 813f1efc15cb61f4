#pragma once
// Drives the client headless, one frame at a time, through the UI runtime itself: the frame's
// actions go to the runtime as the messages of one input event, so they meet exactly the order
// the window sees (dispatch with a build after them, the first quitting action ending the frame
// and dropping the rest, the update, the window commands, then a build or the previous scene).
// Tests drive the client with it (header only, as all of tests/support); the window layer drives
// the same runtime directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "entry/app.h"
#include "gfx/frame_source.h"
#include "gfx/window_command.h"
#include "state/action.h"
#include "state/app_state.h"

namespace quarndesk::state {

struct FrameReport {
  bool quit = false;      // an action asked to end the application; nothing else ran after it
  size_t dispatched = 0;  // actions handed to the dispatcher, the quitting one included
  std::vector<gfx::window::WindowCommand> commands;  // what the frame sent to the window
  bool rebuilt = false;   // the frame built a new view rather than reusing the last scene
};

class Driver {
 public:
  explicit Driver(AppState state) : runtime_(std::make_unique<ClientRuntime>(std::move(state))) {}

  // One frame at `seconds` since the UI started, over a viewport of 120 x 40 cells. After the
  // application ended, nothing runs and the report says quit.
  FrameReport frame(float seconds, std::vector<Action> actions = {}) {
    FrameReport report;
    if (ended_) {
      report.quit = true;
      return report;
    }
    gfx::window::FrameInput input;
    input.time = seconds;
    input.viewport = gfx::Vec2{120.0f, 40.0f};
    const bool quit = runtime_->frame_with(input, std::move(actions)) == nullptr;
    const ui::runtime::FrameStats& stats = runtime_->last_frame();
    report.quit = quit;
    report.dispatched = stats.dispatched;
    report.commands = std::move(input.commands);
    report.rebuilt = stats.builds > 0;
    ended_ = quit;
    return report;
  }

  AppState& state() { return runtime_->app; }
  const AppState& state() const { return runtime_->app; }
  bool ended() const { return ended_; }
  // The revision of the last built view; none before the first build.
  std::optional<uint64_t> built_revision() const {
    return runtime_->has_frame ? std::optional<uint64_t>(runtime_->built_revision) : std::nullopt;
  }
  ClientRuntime& runtime() { return *runtime_; }

 private:
  std::unique_ptr<ClientRuntime> runtime_;  // stays in place: the state lives inside it
  bool ended_ = false;
};

}  // namespace quarndesk::state
