#include "entry/entry.h"

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "api/workers.h"
#include "base/overloaded.h"
#include "command/version.h"
#include "entry/app.h"
#include "state/state.h"

namespace quarndesk {
namespace {

constexpr const char* kProgram = "quarndesk";
constexpr const char* kVersion = "0.3.0";
constexpr const char* kWindowTitle = "quarn";
constexpr float kZoom = 1.25f;

}  // namespace

void fmt_start_error(const StartError& error, std::string& out) {
  std::visit(base::Overloaded{
                 [&](const StartError::Terminal& e) { out += "terminal backend: " + gfx::window::fmt_run_error(e.error); },
                 [&](const StartError::Window& e) { out += "window backend: " + gfx::window::fmt_run_error(e.error); },
                 [&](const StartError::NotCompiled& e) {
                   out += "the " + e.backend + " backend is not compiled into this build";
                 },
             },
             error.v);
}

void PendingSource::display_ready() {
  if (!build_) return;
  try {
    pending_ = std::async(std::launch::async, build_);
    build_ = nullptr;
  } catch (const std::system_error&) {
    // No thread: the first frame builds it.
  }
}

gfx::SharedScene PendingSource::frame(gfx::window::FrameInput& input) {
  if (build_) {
    source_ = build_();
    build_ = nullptr;
  }
  if (pending_.valid()) source_ = pending_.get();
  return source_ ? source_->frame(input) : nullptr;
}

gfx::window::WindowConfig app_window_config() {
  gfx::window::WindowConfig config = gfx::window::window_config_new(kWindowTitle);
  config.zoom = kZoom;
  config.decorations = false;
  config.maximized = true;
  return config;
}

int main(int argc, char** argv) {
  // The version switch comes before anything touches HOME, the accounts file or a display.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (command::print_version_if_asked(args, kProgram, kVersion)) return 0;
  args.clear();  // any other arguments mean nothing to the client

  gfx::window::WindowConfig config = app_window_config();
  // The state (its fonts above all) is built beside the window, once the display is connected;
  // the first frame waits for it.
  auto runtime = std::make_unique<PendingSource>([]() -> PendingSource::Source {
    return std::make_unique<ClientRuntime>(state::new_app_state());
  });
  if (std::optional<gfx::window::RunError> failed = gfx::window::run(std::move(config), std::move(runtime))) {
    std::string line = "quarndesk: ";
    fmt_start_error(StartError{StartError::Window{std::move(*failed)}}, line);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    // Request workers may still be running; nothing is torn down under them.
    api::exit_now(1);
  }
  return 0;
}

}  // namespace quarndesk
