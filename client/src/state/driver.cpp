/*
 * Runs one frame through the runtime at a fixed 120 by 40 viewport and condenses its statistics
 * into a report.
 */
#include "state/driver.h"

#include <utility>

#include "gfx/frame_source.h"

namespace quarndesk::state {

FrameReport Driver::frame(float seconds, std::vector<Action> actions) {
  FrameReport report;
  if (ended_) {
    report.quit = true;
    return report;
  }
  gfx::window::FrameInput input;
  input.time = seconds;
  input.viewport = gfx::Vec2{120.0f, 40.0f};
  // A null result from the runtime is read as quit.
  const bool quit = runtime_->frame_with(input, std::move(actions)) == nullptr;
  const ui::runtime::FrameStats& stats = runtime_->last_frame();
  report.quit = quit;
  report.dispatched = stats.dispatched;
  report.commands = std::move(input.commands);
  report.rebuilt = stats.builds > 0;
  // Once true, later calls return early, dropping their actions.
  ended_ = quit;
  return report;
}

}  // namespace quarndesk::state
