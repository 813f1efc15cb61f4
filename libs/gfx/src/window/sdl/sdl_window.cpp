#include "window/sdl/sdl_window.h"

#include "window/native_handles.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// Xlib last: its macros (Status, Bool, None) would rewrite the headers above.
#include <SDL_syswm.h>
#undef Status
#undef Bool
#undef None

namespace gfx::window::sdl {

int init_video(Uint32 flags, bool display_named, int (*init)(Uint32), void (*wait)(Uint32 ms)) {
  int rc = init(flags);
  // A failed SDL_InitSubSystem undoes what it started, so it can simply be called again.
  for (Uint32 attempt = 1; rc != 0 && display_named && attempt < 3; ++attempt) {
    wait(25 * attempt);
    rc = init(flags);
  }
  return rc;
}

int init_video(Uint32 flags) {
  const auto named = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  // Only drivers that show a window on a desktop: without a display (or after a refusal) SDL
  // would otherwise fall back to its offscreen driver and run on invisibly, with windows that
  // have no native handles. SDL_VIDEODRIVER still chooses freely.
  const bool wayland = named("WAYLAND_DISPLAY");
  if (!named("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland" : "x11");
  return init_video(flags, named("DISPLAY") || wayland, SDL_InitSubSystem, SDL_Delay);
}

// Large enough for any monitor; keeps width x height x 4 far from overflowing.
constexpr uint32_t kMaxSide = 16384;

SdlWindow::SdlWindow(SDL_Window* window) : window_(window) {}

SdlWindow::~SdlWindow() {
  for (SDL_Cursor*& c : cursors_) {
    if (c) SDL_FreeCursor(c);
  }
  if (window_) SDL_DestroyWindow(window_);
}

double SdlWindow::scale_factor() const {
  int lw = 0, lh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &lw, &lh);
  SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  if (lw <= 0 || pw <= 0) return 1.0;
  return static_cast<double>(pw) / static_cast<double>(lw);
}

void SdlWindow::set_cursor(uint8_t kind) {
  static constexpr SDL_SystemCursor kShapes[3] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                  SDL_SYSTEM_CURSOR_IBEAM};
  const size_t i = kind < 3 ? kind : 0;
  if (!cursors_[i]) cursors_[i] = SDL_CreateSystemCursor(kShapes[i]);
  if (cursors_[i]) SDL_SetCursor(cursors_[i]);
}

// SDL2 has no call that hands a window move to the window manager; on X11 the window manager
// takes it through _NET_WM_MOVERESIZE, sent to the root window while the button is still down.
bool SdlWindow::drag_window() {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* dpy = info.info.x11.display;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  // SDL may hold a pointer grab from the button press; the window manager needs the pointer.
  SDL_CaptureMouse(SDL_FALSE);
  XUngrabPointer(dpy, CurrentTime);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = info.info.x11.window;
  ev.xclient.message_type = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = x;
  ev.xclient.data.l[1] = y;
  ev.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  ev.xclient.data.l[3] = 1;  // the left button
  ev.xclient.data.l[4] = 1;  // asked by a normal application
  const int sent = XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(dpy);
  return sent != 0;
#else
  return false;
#endif
}

void SdlWindow::minimize() { SDL_MinimizeWindow(window_); }

bool SdlWindow::size_change_queued() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  struct Look {
    ::Window window;
    int width = 0, height = 0;
    bool found = false;
  } look{info.info.x11.window};
  SDL_GetWindowSize(window_, &look.width, &look.height);
  // The predicate notes a size change of this window and takes nothing (it never answers yes):
  // the queue stays as it is for SDL. Events already sent are read without waiting for more.
  const auto note = [](Display*, XEvent* e, XPointer arg) -> int {
    auto* l = reinterpret_cast<Look*>(arg);
    if (e->type == ConfigureNotify && e->xconfigure.window == l->window &&
        (e->xconfigure.width != l->width || e->xconfigure.height != l->height))
      l->found = true;
    return 0;
  };
  XEvent unused;
  XCheckIfEvent(info.info.x11.display, &unused, note, reinterpret_cast<XPointer>(&look));
  return look.found;
#else
  return true;
#endif
}

bool SdlWindow::is_maximized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }

void SdlWindow::set_maximized(bool maximized) {
  if (maximized) {
    SDL_MaximizeWindow(window_);
  } else {
    SDL_RestoreWindow(window_);
  }
}

bool SdlWindow::is_fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::set_fullscreen(bool fullscreen) {
  SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::pair<uint32_t, uint32_t> SdlWindow::inner_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0))};
}

void SdlWindow::set_visible(bool visible) {
  if (visible) {
    SDL_ShowWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

base::Result<std::unique_ptr<shell::FrameBuffer>> SdlWindow::create_frame_buffer() {
  if (SDL_GetWindowSurface(window_) == nullptr) return base::Err(std::string("SDL window surface: ") + SDL_GetError());
  return std::unique_ptr<shell::FrameBuffer>(std::make_unique<SdlFrameBuffer>(shared_from_this()));
}

void SdlWindow::surface_lost(bool repaint_now) {
  if (!frame_buffer_) return;
  frame_buffer_->surface_stale_ = true;
  if (!repaint_now) frame_buffer_->drop_surface();
  if (repaint_now && frame_buffer_->age_ == 1) (void)frame_buffer_->present();
}

SdlFrameBuffer::SdlFrameBuffer(std::shared_ptr<SdlWindow> window) : window_(std::move(window)) {
  window_->frame_buffer_ = this;
}

SdlFrameBuffer::~SdlFrameBuffer() {
  if (window_->frame_buffer_ == this) window_->frame_buffer_ = nullptr;
}

std::span<uint32_t> SdlFrameBuffer::pixels() {
  if (direct_) return {direct_pixels_, size_t{width_} * height_};
  return {pixels_.get(), pixels_ ? size_t{width_} * height_ : 0};
}

void SdlFrameBuffer::drop_surface() {
  if (!direct_) return;
  direct_ = nullptr;
  direct_pixels_ = nullptr;
  width_ = height_ = 0;
  age_ = 0;
}

base::Status SdlFrameBuffer::resize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    return base::Err("size " + std::to_string(width) + "x" + std::to_string(height) + " outside 1..=16384");
  }
  if (width == width_ && height == height_ && (pixels_ || direct_)) return {};
  // The window surface itself when it has this size and holds 0x00RRGGBB rows without padding.
  SDL_Surface* surf = SDL_GetWindowSurface(window_->raw());
  if (surf != nullptr && surf->w == static_cast<int>(width) && surf->h == static_cast<int>(height) &&
      surf->format->format == SDL_PIXELFORMAT_RGB888 && surf->pitch == static_cast<int>(width * 4) &&
      !SDL_MUSTLOCK(surf) && surf->pixels != nullptr) {
    pixels_.reset();
    direct_ = surf;
    direct_pixels_ = static_cast<uint32_t*>(surf->pixels);
    width_ = width;
    height_ = height;
    age_ = 0;
    surface_stale_ = true;
    return {};
  }
  direct_ = nullptr;
  direct_pixels_ = nullptr;
  Pixels fresh(static_cast<uint32_t*>(std::calloc(size_t{width} * height, sizeof(uint32_t))));
  if (!fresh) return base::Err("no memory for " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  pixels_ = std::move(fresh);
  width_ = width;
  height_ = height;
  age_ = 0;
  return {};
}

base::Status SdlFrameBuffer::present() {
  const shell::PixelRect all{0, 0, width_, height_};
  return present_rects(std::span<const shell::PixelRect>(&all, 1));
}

base::Status SdlFrameBuffer::present_rects(std::span<const shell::PixelRect> rects) {
  if (!pixels_ && !direct_) return base::Err("nothing drawn yet");
  SDL_Window* win = window_->raw();
  SDL_Surface* surf = SDL_GetWindowSurface(win);
  if (surf == nullptr) return base::Err(std::string("SDL window surface: ") + SDL_GetError());
  const uint32_t sw = static_cast<uint32_t>(std::max(surf->w, 0));
  const uint32_t sh = static_cast<uint32_t>(std::max(surf->h, 0));
  // A surface that was replaced or lost its contents needs the whole picture, not just damage.
  const shell::PixelRect all{0, 0, width_, height_};
  std::span<const shell::PixelRect> todo = surface_stale_ ? std::span<const shell::PixelRect>(&all, 1) : rects;

  // SDL replaces the surface (the call above freed the one drawn into) only after a size
  // change, whose event is still queued and redraws the window: nothing to show until then.
  if (direct_ && (surf != direct_ || surf->pixels != direct_pixels_)) {
    drop_surface();
    surface_stale_ = true;
    return {};
  }
  // Drawn straight into the surface, the pixels are there already; else they are converted in.
  const bool convert = direct_ == nullptr;
  std::vector<SDL_Rect> shown;
  shown.reserve(todo.size());
  if (convert && SDL_MUSTLOCK(surf) && SDL_LockSurface(surf) != 0) {
    return base::Err(std::string("lock: ") + SDL_GetError());
  }
  for (const shell::PixelRect& r : todo) {
    // The surface may already have another size than the buffer (a resize not yet drawn).
    const uint32_t x0 = std::min(r.x, std::min(width_, sw));
    const uint32_t y0 = std::min(r.y, std::min(height_, sh));
    const uint32_t x1 = std::min(r.x + std::min(r.w, width_), std::min(width_, sw));
    const uint32_t y1 = std::min(r.y + std::min(r.h, height_), std::min(height_, sh));
    if (x1 <= x0 || y1 <= y0) continue;
    if (convert) {
      const uint32_t* src = pixels_.get() + size_t{y0} * width_ + x0;
      auto* dst = static_cast<uint8_t*>(surf->pixels) + static_cast<size_t>(y0) * static_cast<size_t>(surf->pitch) +
                  size_t{x0} * surf->format->BytesPerPixel;
      if (SDL_ConvertPixels(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), SDL_PIXELFORMAT_RGB888, src,
                            static_cast<int>(width_ * 4), surf->format->format, dst, surf->pitch) != 0) {
        if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
        return base::Err(std::string("convert: ") + SDL_GetError());
      }
    }
    shown.push_back(SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                             static_cast<int>(y1 - y0)});
  }
  if (convert && SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
  if (!shown.empty() && SDL_UpdateWindowSurfaceRects(win, shown.data(), static_cast<int>(shown.size())) != 0) {
    return base::Err(std::string("SDL_UpdateWindowSurfaceRects: ") + SDL_GetError());
  }
  surface_stale_ = false;
  age_ = 1;
  return {};
}

}  // namespace gfx::window::sdl

namespace gfx::window {

base::Result<NativeHandles> native_handles(const shell::Window& window) {
  const auto* sdl_window = dynamic_cast<const sdl::SdlWindow*>(&window);
  if (sdl_window == nullptr) return base::Err("the window has no native handles");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl_window->raw(), &info)) return base::Err(SDL_GetError());
  NativeHandles h;
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
      h.display_kind = DisplayKind::Xlib;
      h.display = info.info.x11.display;
      h.window_kind = WindowKind::Xlib;
      h.window_id = info.info.x11.window;
      return h;
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
      h.display_kind = DisplayKind::Wayland;
      h.display = info.info.wl.display;
      h.window_kind = WindowKind::Wayland;
      h.window = info.info.wl.surface;
      return h;
#endif
    default:
      return base::Err("unsupported window system " + std::to_string(static_cast<int>(info.subsystem)));
  }
}

std::string debug_text(DisplayKind kind) {
  static constexpr const char* kNames[] = {"Xlib", "Xcb", "Wayland", "Windows", "AppKit", "Android", "UiKit",
                                           "Orbital", "Ohos", "Drm", "Gbm", "Web", "Haiku"};
  return kNames[static_cast<size_t>(kind)];
}

std::string debug_text(WindowKind kind) {
  static constexpr const char* kNames[] = {"Xlib", "Xcb", "Wayland", "Win32", "AndroidNdk", "AppKit", "UiKit", "Other"};
  return kNames[static_cast<size_t>(kind)];
}

}  // namespace gfx::window
