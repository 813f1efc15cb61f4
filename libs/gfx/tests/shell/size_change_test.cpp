// The SDL window's check for a size change the X server sent but SDL has not taken yet, on a
// real window (under Xvfb): the loop draws the first picture before taking the events that
// showing the window queued, unless one of them resizes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "window/sdl/sdl_window.h"

#include "../leak_check_pause.h"

// Xlib last: its macros (Status, Bool, None) would rewrite the headers above.
#include <SDL_syswm.h>

namespace gfx::window::sdl {
namespace {

TEST(SdlWindowSizeChange, SeenInTheQueueBeforeSdlTakesItAndNotForAMove) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  LeakCheckPause pause;
  ASSERT_EQ(init_video(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Window* raw = SDL_CreateWindow("gfx size change test", 10, 10, 64, 32, SDL_WINDOW_SHOWN);
  ASSERT_NE(raw, nullptr) << SDL_GetError();
  {
    auto window = std::make_shared<SdlWindow>(raw);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(raw, &info)) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* own = info.info.x11.display;
    // Another client (a window manager, say) moves and resizes the window.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XSync(own, 0);
    SDL_PumpEvents();
    EXPECT_FALSE(window->size_change_queued()) << "shown at the size asked for";

    struct Step {
      const char* name;
      int x, y;
      unsigned w, h;
      bool size_change;
    } steps[] = {
        {"a move alone", 30, 20, 64, 32, false},
        {"larger", 30, 20, 100, 50, true},
        {"narrower, same height", 30, 20, 80, 50, true},
        {"moved back, same size", 10, 10, 80, 50, false},
    };
    for (const Step& s : steps) {
      XMoveResizeWindow(other, info.info.x11.window, s.x, s.y, s.w, s.h);
      XSync(other, 0);
      // A round trip on the window's own connection: the server's events for it now lie in
      // Xlib's queue, which SDL has not read.
      XSync(own, 0);
      EXPECT_EQ(window->size_change_queued(), s.size_change) << s.name;
      EXPECT_EQ(window->size_change_queued(), s.size_change) << s.name << ": the queue is left as it was";
      SDL_PumpEvents();
      int w = 0, h = 0;
      SDL_GetWindowSize(raw, &w, &h);
      EXPECT_EQ(w, static_cast<int>(s.w)) << s.name;
      EXPECT_EQ(h, static_cast<int>(s.h)) << s.name;
      EXPECT_FALSE(window->size_change_queued()) << s.name << ": taken by SDL";
    }
    XCloseDisplay(other);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace gfx::window::sdl
