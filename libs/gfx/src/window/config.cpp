/*
 * Builds a titled window config, words run errors, refuses APK installs and keeps the process-wide
 * keep-awake flag, which shares one mutex with its hook.
 */
#include <mutex>

#include "gfx/window.h"
#include "window/keep_awake.h"

namespace gfx::window {

WindowConfig window_config_new(std::string title) {
  WindowConfig c;
  c.title = std::move(title);
  return c;
}

std::string fmt_run_error(const RunError& error) {
  switch (error.kind) {
    case RunError::Kind::InvalidInput: return "invalid input: " + error.message;
    case RunError::Kind::Terminal: return "terminal: " + error.message;
    case RunError::Kind::Window: return "window: " + error.message;
    case RunError::Kind::Io: return "io: " + error.message;
  }
  return "window: " + error.message;
}

base::Status request_apk_install(const std::string& /*path*/) {
  return base::Err("APK installs are only available on Android");
}

namespace {
std::mutex g_keep_awake_lock;
bool g_keep_awake = false;
KeepAwakeHook g_keep_awake_hook;
}  // namespace

// Swaps rather than overwrites, so the caller gets the previous hook back and can restore it. The
// new hook is not told the current state.
KeepAwakeHook set_keep_awake_hook(KeepAwakeHook hook) {
  std::lock_guard<std::mutex> lock(g_keep_awake_lock);
  std::swap(g_keep_awake_hook, hook);
  return hook;
}

bool keep_awake_active() {
  std::lock_guard<std::mutex> lock(g_keep_awake_lock);
  return g_keep_awake;
}

void set_keep_awake(bool on) {
  std::lock_guard<std::mutex> lock(g_keep_awake_lock);
  // Repeats stop here, so the hook hears of changes only. It runs with the mutex held and must not
  // call these functions.
  if (on == g_keep_awake) return;
  g_keep_awake = on;
  // The request is process-wide here (the screen saver switch is), not per thread.
  if (g_keep_awake_hook) g_keep_awake_hook(on);
}

}  // namespace gfx::window
