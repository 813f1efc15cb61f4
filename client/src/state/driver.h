#pragma once
// Drives the application state the way the UI runtime does, one frame at a time: the frame's
// actions through the dispatcher (the first that asks to quit ends the application and drops
// the rest), the window commands taken after the actions, then the per-frame update, then a
// view whenever the revision differs from the one last built. Tests drive the client with it;
// the window's frame source wraps it.

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/window_command.h"
#include "state/action.h"
#include "state/app_state.h"

namespace quarndesk::state {

struct FrameReport {
  bool quit = false;      // an action asked to end the application; nothing else ran after it
  size_t dispatched = 0;  // actions handed to the dispatcher, the quitting one included
  std::vector<gfx::window::WindowCommand> commands;  // taken from the state after the actions
  bool rebuilt = false;   // the revision differed from the last built view's: a new view
};

class Driver {
 public:
  explicit Driver(AppState state) : state_(std::move(state)) {}

  // One frame at `seconds` since the UI started. After the application ended, nothing runs
  // and the report says quit.
  FrameReport frame(float seconds, std::vector<Action> actions = {});

  AppState& state() { return state_; }
  const AppState& state() const { return state_; }
  bool ended() const { return ended_; }
  // The revision of the last built view; none before the first frame.
  std::optional<uint64_t> built_revision() const { return built_; }

 private:
  AppState state_;
  std::optional<uint64_t> built_;
  bool ended_ = false;
};

}  // namespace quarndesk::state
