#pragma once
// The SDL2 window and its software frame buffer. Main thread only.
//
// The frame buffer is drawn straight into the window's surface (SDL's shared-memory image on
// X11) when that holds 0x00RRGGBB pixels, 4 a pixel with no padding, and has the size asked
// for, as on a 24-bit X server: a present then only sends the changed rectangles. Otherwise
// it is a buffer of its own, converted into the surface at each present.

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gfx/shell_window.h"

namespace gfx::window::sdl {

// SDL_InitSubSystem(flags) with the desktop drivers only (X11, and Wayland where one is named;
// SDL_VIDEODRIVER overrides), tried up to three times when a display is named (DISPLAY or
// WAYLAND_DISPLAY): a display server may refuse a new client for a moment while its queue of
// connections is full, and one refusal should not end the program. With no display named the
// first failure stands. 0 on success, SDL's error otherwise.
int init_video(Uint32 flags);
// The same, with the init call, the wait between tries and the display's presence given.
int init_video(Uint32 flags, bool display_named, int (*init)(Uint32), void (*wait)(Uint32 ms));

class SdlFrameBuffer;

class SdlWindow final : public shell::Window, public std::enable_shared_from_this<SdlWindow> {
 public:
  explicit SdlWindow(SDL_Window* window);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void set_ime_allowed(bool allowed) override { ime_allowed_ = allowed; }
  double scale_factor() const override;
  void request_redraw() override { redraw_pending_ = true; }
  void set_cursor(uint8_t kind) override;
  bool drag_window() override;
  void minimize() override;
  bool is_maximized() const override;
  void set_maximized(bool maximized) override;
  bool is_fullscreen() const override;
  void set_fullscreen(bool fullscreen) override;
  std::pair<uint32_t, uint32_t> inner_size() const override;
  void set_visible(bool visible) override;
  base::Result<std::unique_ptr<shell::FrameBuffer>> create_frame_buffer() override;

  // For the loop.
  Uint32 id() const { return SDL_GetWindowID(window_); }
  SDL_Window* raw() const { return window_; }
  bool take_redraw() {
    const bool r = redraw_pending_;
    redraw_pending_ = false;
    return r;
  }
  bool redraw_pending() const { return redraw_pending_; }
  // Whether the X server already sent a size change of this window that SDL has not taken yet
  // (the window manager's answer to showing it maximised, say): read without a round trip,
  // leaving SDL's queue as it is. True where it cannot be told (not X11).
  bool size_change_queued() const;
  bool ime_allowed() const { return ime_allowed_; }
  // The window's contents were lost (exposed) or its surface replaced (resized): the next
  // present sends the whole picture; an exposed window gets its last picture back at once. A
  // resized window's surface is dropped (SDL frees it at the next SDL_GetWindowSurface), so a
  // buffer drawn straight into it reads as empty until it is resized again. The loop calls it
  // for every size change it takes from SDL's queue before anything is drawn again.
  void surface_lost(bool repaint_now);

 private:
  friend class SdlFrameBuffer;
  SDL_Window* window_;
  SDL_Cursor* cursors_[3] = {nullptr, nullptr, nullptr};
  SdlFrameBuffer* frame_buffer_ = nullptr;  // the live presenter on this window, if any
  bool redraw_pending_ = false;
  bool ime_allowed_ = true;
};

class SdlFrameBuffer final : public shell::FrameBuffer {
 public:
  explicit SdlFrameBuffer(std::shared_ptr<SdlWindow> window);
  ~SdlFrameBuffer() override;
  base::Status resize(uint32_t width, uint32_t height) override;
  uint32_t width() const override { return width_; }
  uint32_t height() const override { return height_; }
  std::span<uint32_t> pixels() override;
  uint32_t age() const override { return age_; }
  base::Status present() override;
  base::Status present_rects(std::span<const shell::PixelRect> rects) override;
  // Whether the pixels are the window surface's own (for tests).
  bool draws_into_surface() const { return direct_ != nullptr; }

 private:
  friend class SdlWindow;
  std::shared_ptr<SdlWindow> window_;
  // From calloc: a new buffer's pages come zeroed from the system and are first touched when
  // drawn, not written twice (a full-window buffer is hundreds of page faults).
  struct FreeDeleter {
    void operator()(uint32_t* p) const { std::free(p); }
  };
  using Pixels = std::unique_ptr<uint32_t[], FreeDeleter>;
  Pixels pixels_;
  // The window surface drawn into instead of pixels_, and its pixels when taken.
  SDL_Surface* direct_ = nullptr;
  uint32_t* direct_pixels_ = nullptr;
  uint32_t width_ = 0, height_ = 0;
  uint32_t age_ = 0;
  bool surface_stale_ = true;

  void drop_surface();
};

}  // namespace gfx::window::sdl
