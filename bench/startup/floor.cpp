// The floor of start-up: the least a program can do to show its first frame through SDL2 with a
// software frame buffer. It opens a window the size of the display, takes its surface, fills it,
// presents it, writes "first present" on standard error and exits. Its hints match quarndesk's
// window layer (X11 driver, no accelerated frame buffer), so both take the same present path.
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "startup_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode.w = 1280, mode.h = 800;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mode.w, mode.h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "startup_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x24, 0x2c));
  if (SDL_UpdateWindowSurface(window) != 0) {
    std::fprintf(stderr, "startup_floor: %s\n", SDL_GetError());
    return 1;
  }
  std::fputs("startup_floor: first present\n", stderr);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
