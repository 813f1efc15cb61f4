#pragma once
// The program's entry: the version switch, the window settings, the application state, and the
// window layer's loop on the main thread.

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <variant>

#include "gfx/frame_source.h"
#include "gfx/window.h"

namespace quarndesk {

// What ends start-up. Only Window is ever made by this client; the other kinds name backends
// that other builds may carry.
struct StartError {
  struct Terminal { gfx::window::RunError error; };
  struct Window { gfx::window::RunError error; };
  struct NotCompiled { std::string backend; };
  std::variant<Terminal, Window, NotCompiled> v;
};

// Appends the error's display text: "terminal backend: {}", "window backend: {}" (with the
// window layer's own text) or "the {} backend is not compiled into this build".
void fmt_start_error(const StartError& error, std::string& out);

// The window the client opens: titled "quarn", zoom 1.25, no system decorations (the client
// draws its own controls), maximised.
gfx::window::WindowConfig app_window_config();

// The frame source of a runtime that is still being built: the first frame waits for it, every
// frame goes to it. Start-up builds the application state (fonts, saved accounts) this way on a
// thread of its own while the window layer opens the window. Made from a builder, the thread
// starts only once the display is connected (display_ready), since connecting runs slower in a
// process that already has threads; without that call the first frame builds it in place.
class PendingSource final : public gfx::window::FrameSource {
 public:
  using Source = std::unique_ptr<gfx::window::FrameSource>;
  explicit PendingSource(std::future<Source> pending) : pending_(std::move(pending)) {}
  explicit PendingSource(std::function<Source()> build) : build_(std::move(build)) {}
  gfx::SharedScene frame(gfx::window::FrameInput& input) override;
  void display_ready() override;

 private:
  std::function<Source()> build_;  // until started
  std::future<Source> pending_;
  Source source_;
};

// Runs the client with the process's arguments (argv[0] is the program path). Returns 0 after
// the version line or after the window closed; a window-layer failure prints one line
// "quarndesk: window backend: ..." on standard error and ends the process with status 1.
int main(int argc, char** argv);

}  // namespace quarndesk
