#include "state/driver.h"

#include <utility>

#include "state/state.h"

namespace quarndesk::state {

FrameReport Driver::frame(float seconds, std::vector<Action> actions) {
  FrameReport report;
  if (ended_) {
    report.quit = true;
    return report;
  }
  for (Action& action : actions) {
    ++report.dispatched;
    if (dispatch_action(state_, std::move(action))) {
      ended_ = true;
      break;
    }
  }
  report.commands = std::exchange(state_.window_commands, {});
  if (ended_) {
    report.quit = true;
    return report;
  }
  update(state_, seconds);
  if (built_ != state_.revision) {
    built_ = state_.revision;
    report.rebuilt = true;
  }
  return report;
}

}  // namespace quarndesk::state
