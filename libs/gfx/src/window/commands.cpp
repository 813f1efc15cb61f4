/*
 * Queues window commands for a frame, without repeats and up to a fixed limit, and wraps a wake-up
 * callback in a Waker whose calls run one at a time under a mutex.
 */
#include <algorithm>
#include <mutex>

#include "gfx/frame_source.h"

namespace gfx::window {

// A full list drops the new command silently; a repeat keeps its first position.
void push_window_command(std::vector<WindowCommand>& commands, const WindowCommand& cmd) {
  if (commands.size() >= kMaxWindowCommands) return;
  if (std::find(commands.begin(), commands.end(), cmd) != commands.end()) return;
  commands.push_back(cmd);
}

struct Waker::Core {
  std::mutex m;
  std::function<bool()> post;
};

void Waker::operator()() const {
  if (!core_) return;
  std::lock_guard<std::mutex> lock(core_->m);
  // A post that fails (the loop already ended) is not the caller's problem.
  if (core_->post) (void)core_->post();
}

Waker make_waker(std::function<bool()> post) {
  auto core = std::make_shared<Waker::Core>();
  core->post = std::move(post);
  return Waker(std::move(core));
}

void frame_input_with_waker(FrameInput& input, Waker waker) { input.waker = std::move(waker); }

}  // namespace gfx::window
