#pragma once
// The client's frame source for the window layer: every frame drives the application state
// as the UI runtime does (actions, window commands, update, view) and hands the window a scene.
// Until the views exist, input produces no actions and the scene is empty.

#include "gfx/frame_source.h"
#include "gfx/scene.h"
#include "state/app_state.h"
#include "state/driver.h"

namespace quarndesk {

class AppFrames final : public gfx::window::FrameSource {
 public:
  explicit AppFrames(state::AppState state) : driver_(std::move(state)) {}

  // Null once the application asked to quit; else the same scene as before unless the
  // state's revision moved, when a new one is built.
  gfx::SharedScene frame(gfx::window::FrameInput& input) override;

  const state::Driver& driver() const { return driver_; }
  state::Driver& driver() { return driver_; }

 private:
  state::Driver driver_;
  gfx::SharedScene scene_;
};

}  // namespace quarndesk
