/*
 * Steps the state driver once per frame, forwarding its window commands before any quit.
 */
#include "entry/app_frames.h"

#include <memory>

namespace quarndesk {

gfx::SharedScene AppFrames::frame(gfx::window::FrameInput& input) {
  state::FrameReport report = driver_.frame(input.time);
  for (const auto& command : report.commands) gfx::window::push_window_command(input.commands, command);
  if (report.quit) return nullptr;
  // Null means quit, so the first frame builds a scene even without a rebuild.
  if (report.rebuilt || !scene_) scene_ = std::make_shared<const gfx::Scene>();
  return scene_;
}

}  // namespace quarndesk
