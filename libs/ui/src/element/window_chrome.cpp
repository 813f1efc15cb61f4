/*
 * Queues pressed codes as window commands while there is room; the close code returns true
 * instead, unqueued.
 */
#include "ui/window_chrome.h"

namespace ui {

bool push_pressed_code(std::vector<gfx::window::WindowCommand>& queue, uint8_t code) {
  if (code == kCloseCode) return true;
  if (queue.size() < gfx::window::kMaxWindowCommands) {
    queue.push_back(gfx::window::WindowCommand{static_cast<gfx::window::WindowCommand::Kind>(code), 0, 0.0f});
  }
  return false;
}

}  // namespace ui
