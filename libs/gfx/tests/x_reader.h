#pragma once
// Our own connection to the X server, looking at a window the way a screenshot tool would, for
// tests that compare what a window shows with an offscreen render.
//
// The display is shared with whatever else runs at the same time (ctest -j starts other window
// tests on the same Xvfb, all centred on the screen). Without a compositor a window read back
// with XGetImage shows any window stacked above it, and the part it uncovers stays cleared until
// the owner repaints. So the reader redirects every top-level window into its own pixmap
// (automatic compositing: the screen still looks the same); make it before the window to read.
// The redirect ends with the reader's connection.
//
// Include this header before the gfx headers (or after all of them): Xlib's macros (Status,
// Bool, None) are undone here, and X headers included later would miss them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#undef Status
#undef Bool
#undef None

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace gfx::testing_x {

inline int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

class XReader {
 public:
  XReader() : dpy_(open_display()) {
    XSetErrorHandler(ignore_x_errors);
    if (!dpy_) return;
    int event_base = 0, error_base = 0, major = 0, minor = 2;
    if (XCompositeQueryExtension(dpy_, &event_base, &error_base) && XCompositeQueryVersion(dpy_, &major, &minor)) {
      XCompositeRedirectSubwindows(dpy_, DefaultRootWindow(dpy_), CompositeRedirectAutomatic);
      XSync(dpy_, False);
      redirected_ = true;
    }
  }
  ~XReader() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  XReader(const XReader&) = delete;
  XReader& operator=(const XReader&) = delete;

  // The server may refuse a new client for a while when many connect at once on a busy
  // machine: the connection alone is retried, for up to about five seconds.
  static Display* open_display() {
    Display* dpy = XOpenDisplay(nullptr);
    for (int attempt = 1; dpy == nullptr && attempt < 20; ++attempt) {
      usleep(25000 * attempt);
      dpy = XOpenDisplay(nullptr);
    }
    return dpy;
  }

  bool ok() const { return dpy_ != nullptr; }
  bool redirected() const { return redirected_; }

  // Reads the window with this id from now on.
  void use(unsigned long window) { win_ = window; }

  // The top-level window with this title, once it is mapped.
  bool find(const std::string& title) {
    if (win_) return viewable();
    ::Window root = DefaultRootWindow(dpy_), parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy_, root, &root, &parent, &kids, &n)) return false;
    for (unsigned i = 0; i < n && !win_; ++i) {
      char* name = nullptr;
      if (XFetchName(dpy_, kids[i], &name) && name) {
        if (name == title) win_ = kids[i];
        XFree(name);
      }
    }
    if (kids) XFree(kids);
    return win_ && viewable();
  }

  // The window's top-left w x h pixels as 0x00RRGGBB.
  std::optional<std::vector<uint32_t>> read(uint32_t w, uint32_t h) {
    XSync(dpy_, False);
    XImage* img = XGetImage(dpy_, win_, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!img) return std::nullopt;
    std::vector<uint32_t> px(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) px[size_t{y} * w + x] = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
    XDestroyImage(img);
    return px;
  }

  // Resizes the window, as a window manager does.
  void resize(uint32_t w, uint32_t h) {
    XResizeWindow(dpy_, win_, w, h);
    XFlush(dpy_);
  }

  // Unmaps the window and maps it again: it comes back without contents and is sent an Expose.
  void remap() {
    XUnmapWindow(dpy_, win_);
    XSync(dpy_, False);
    XMapWindow(dpy_, win_);
    XFlush(dpy_);
  }

  // Asks the window to close, as a window manager does.
  void request_close() {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win_;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, win_, False, NoEventMask, &ev);
    XFlush(dpy_);
  }

 private:
  bool viewable() {
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy_, win_, &a) && a.map_state == IsViewable;
  }
  Display* dpy_;
  ::Window win_ = 0;
  bool redirected_ = false;
};

}  // namespace gfx::testing_x
