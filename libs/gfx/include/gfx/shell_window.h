#pragma once
// The one window as the window layer and the renderers use it, and the software frame-buffer
// presenter a window offers. The SDL2 adapter implements both; tests use in-memory fakes.
//
//   Window        redraw requests, cursor, IME, drag, minimise, maximise, fullscreen, size, show
//   FrameBuffer   a 0x00RRGGBB pixel buffer with an age, presented whole or by damage rectangles
//   PixelRect     a damage rectangle in physical pixels

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/result.h"
#include "gfx/shell_events.h"

namespace gfx::window::shell {

struct PixelRect {
  uint32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Software frame-buffer presenter. The buffer holds width x height pixels 0x00RRGGBB, row after
// row; its age is 0 while its contents are undefined (new or just resized) and 1 while it
// holds what the window last showed.
class FrameBuffer {
 public:
  virtual ~FrameBuffer() = default;
  // Both sizes above 0. Keeps the buffer when the size is unchanged; otherwise age 0.
  virtual base::Status resize(uint32_t width, uint32_t height) = 0;
  virtual uint32_t width() const = 0;
  virtual uint32_t height() const = 0;
  virtual std::span<uint32_t> pixels() = 0;  // empty before the first resize
  virtual uint32_t age() const = 0;
  virtual base::Status present() = 0;
  virtual base::Status present_rects(std::span<const PixelRect> rects) = 0;
};

class Window : public ShellWindow {
 public:
  // Asks for one RedrawRequested event (requests coalesce until it is delivered).
  virtual void request_redraw() = 0;
  virtual void set_cursor(uint8_t kind) = 0;  // 0 arrow, 1 hand, 2 text beam
  virtual bool drag_window() = 0;             // false when the shell cannot start a drag
  virtual void minimize() = 0;
  virtual bool is_maximized() const = 0;
  virtual void set_maximized(bool maximized) = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;  // borderless, on the current monitor
  virtual std::pair<uint32_t, uint32_t> inner_size() const = 0;  // physical pixels
  virtual void set_visible(bool visible) = 0;
  // The presenter on this window; the error text names what the platform refused.
  virtual base::Result<std::unique_ptr<FrameBuffer>> create_frame_buffer() = 0;
};

// What the window is created with (besides the shell's defaults).
struct WindowAttributes {
  std::string title;
  uint32_t width = 960;   // logical pixels
  uint32_t height = 720;
  bool fullscreen = false;  // borderless fullscreen on the current monitor
  bool maximized = false;
  bool decorations = true;
  bool visible = true;
};

}  // namespace gfx::window::shell
