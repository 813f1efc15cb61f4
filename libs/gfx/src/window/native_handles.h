#pragma once
// The window system's raw handles of the one window, as a GPU surface needs them: which kind of
// display connection and window it is, and the pointers or ids. The SDL adapter answers for its
// windows; any other window (a test fake) has none.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "gfx/shell_window.h"

namespace gfx::window {

enum class DisplayKind : uint8_t { Xlib, Xcb, Wayland, Windows, AppKit, Android, UiKit, Orbital, Ohos, Drm, Gbm, Web, Haiku };
enum class WindowKind : uint8_t { Xlib, Xcb, Wayland, Win32, AndroidNdk, AppKit, UiKit, Other };

struct NativeHandles {
  DisplayKind display_kind = DisplayKind::Xlib;
  void* display = nullptr;   // Display*, xcb_connection_t*, wl_display*, HINSTANCE
  WindowKind window_kind = WindowKind::Xlib;
  uint64_t window_id = 0;    // X11 window id (Xlib, Xcb)
  void* window = nullptr;    // wl_surface*, HWND, ANativeWindow*
};

// The handles of `window`; the error text says why there are none.
base::Result<NativeHandles> native_handles(const shell::Window& window);

// Debug forms, as in "unsupported display/window handle pair: Xlib / Win32".
std::string debug_text(DisplayKind kind);
std::string debug_text(WindowKind kind);

}  // namespace gfx::window
