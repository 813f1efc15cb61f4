#pragma once
// The window layer's entry: one window, its event loop on the calling (main) thread, frames
// driven from a FrameSource and drawn by the first renderer that can be made (GPU, then CPU).
//
//   WindowConfig / window_config_new(title)   what the window starts with
//   run(config, source)                        runs until the window closes or the source quits
//   run_with(config, source, options)          the same with chosen renderer factories
//   RunError / fmt_run_error                   the error run returns and its display text
//   set_keep_awake(on)                         the process-wide keep-awake request
//   request_apk_install()                      always fails on this platform
//
// Environment: GFX_FULLSCREEN ("true"/"1", "false"/"0"), GFX_ZOOM, GFX_OCCLUSION ("0" = off),
// GFX_DEBUG_STARTUP (present = start-up timing lines on standard error).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "gfx/frame_source.h"
#include "gfx/renderer.h"

namespace gfx::window {

struct WindowConfig {
  std::string title;
  std::optional<float> zoom;  // UI zoom before the display scale; none/not finite/<= 0 = 1.0
  bool decorations = true;
  bool fullscreen = false;    // GFX_FULLSCREEN overrides it
  bool maximized = false;
};

WindowConfig window_config_new(std::string title);

struct RunError {
  enum class Kind : uint8_t { InvalidInput, Terminal, Window, Io };
  Kind kind = Kind::Window;
  std::string message;
};

// "invalid input: {}", "terminal: {}", "window: {}" or "io: {}" around the message.
std::string fmt_run_error(const RunError& error);

struct RunOptions {
  RendererFactory gpu;                 // tried first
  std::optional<RendererFactory> cpu;  // tried when the first fails
};

// Runs the window until it is closed, the source returns no scene, or a fatal error; returns
// that error (the window layer makes only Kind::Window). Call once, on the main thread.
std::optional<RunError> run(WindowConfig config, std::unique_ptr<FrameSource> source);
std::optional<RunError> run_with(WindowConfig config, std::unique_ptr<FrameSource> source,
                                 RunOptions options);

// Keeps the display awake (on) or releases that request; repeated calls change nothing.
void set_keep_awake(bool on);

// "APK installs are only available on Android".
base::Status request_apk_install(const std::string& path);

}  // namespace gfx::window
