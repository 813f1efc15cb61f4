// The SDL window's frame buffer on a real window (under Xvfb): a buffer of its own reads as zero
// however its memory was used before, the same size keeps what was drawn, another size starts
// from zero again, and nothing is presented before the first resize; at the window's own size
// it draws into the window surface until the window's size changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>

#include "window/sdl/sdl_window.h"

#include "../leak_check_pause.h"

namespace gfx::window::sdl {
namespace {

bool all_equal_to(std::span<const uint32_t> px, uint32_t v) {
  return std::all_of(px.begin(), px.end(), [v](uint32_t p) { return p == v; });
}

TEST(SdlFrameBuffer, NewBuffersReadAsZeroAndTheSameSizeKeepsThePicture) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  LeakCheckPause pause;
  ASSERT_EQ(init_video(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  // The window is 64x32: buffers of other sizes are the frame buffer's own.
  SDL_Window* raw = SDL_CreateWindow("gfx frame buffer test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64,
                                     32, SDL_WINDOW_HIDDEN);
  ASSERT_NE(raw, nullptr) << SDL_GetError();
  {
    auto window = std::make_shared<SdlWindow>(raw);
    auto made = window->create_frame_buffer();
    ASSERT_TRUE(made) << made.error();
    shell::FrameBuffer& fb = **made;
    EXPECT_TRUE(fb.pixels().empty());
    EXPECT_EQ(fb.present().error(), "nothing drawn yet");

    struct Step {
      uint32_t w, h;
      bool kept;  // the picture drawn at the step before is still there
    } steps[] = {{48, 40, false}, {48, 40, true}, {40, 48, false}, {16, 8, false}, {16, 8, true}};
    uint32_t colour = 0x00112233;
    for (const Step& s : steps) {
      const uint32_t before = colour;
      ASSERT_TRUE(fb.resize(s.w, s.h));
      EXPECT_FALSE(static_cast<SdlFrameBuffer&>(fb).draws_into_surface());
      ASSERT_EQ(fb.pixels().size(), size_t{s.w} * s.h);
      EXPECT_EQ(fb.width(), s.w);
      EXPECT_EQ(fb.height(), s.h);
      EXPECT_TRUE(all_equal_to(fb.pixels(), s.kept ? before : 0u)) << s.w << "x" << s.h;
      EXPECT_EQ(fb.age(), s.kept ? 1u : 0u) << s.w << "x" << s.h;
      // Draw something for the next step to find (or not).
      colour += 0x00010101;
      std::fill(fb.pixels().begin(), fb.pixels().end(), colour);
      ASSERT_TRUE(fb.present());
      EXPECT_EQ(fb.age(), 1u);
    }
    EXPECT_FALSE(fb.resize(0, 8));
    EXPECT_FALSE(fb.resize(16385, 8));
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// At the window's own size on a 24-bit X server the pixels are the window surface's: kept at
// the same size, given up when the window's size changes (SDL replaces the surface), and taken
// again, new, at the next resize.
TEST(SdlFrameBuffer, DrawsIntoTheWindowSurfaceUntilTheWindowResizes) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  LeakCheckPause pause;
  ASSERT_EQ(init_video(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Window* raw = SDL_CreateWindow("gfx frame buffer surface test", SDL_WINDOWPOS_UNDEFINED,
                                     SDL_WINDOWPOS_UNDEFINED, 64, 32, SDL_WINDOW_HIDDEN);
  ASSERT_NE(raw, nullptr) << SDL_GetError();
  {
    auto window = std::make_shared<SdlWindow>(raw);
    auto made = window->create_frame_buffer();
    ASSERT_TRUE(made) << made.error();
    auto& fb = static_cast<SdlFrameBuffer&>(**made);
    SDL_Surface* surface = SDL_GetWindowSurface(raw);
    ASSERT_NE(surface, nullptr);
    if (surface->format->format != SDL_PIXELFORMAT_RGB888) GTEST_SKIP() << "the X server is not 24-bit";

    ASSERT_TRUE(fb.resize(64, 32));
    ASSERT_TRUE(fb.draws_into_surface());
    EXPECT_EQ(fb.age(), 0u);
    ASSERT_EQ(fb.pixels().size(), size_t{64} * 32);
    EXPECT_EQ(static_cast<void*>(fb.pixels().data()), surface->pixels);
    std::fill(fb.pixels().begin(), fb.pixels().end(), 0x00445566u);
    fb.pixels()[64 * 31 + 63] = 0x00abcdefu;
    ASSERT_TRUE(fb.present());
    EXPECT_EQ(fb.age(), 1u);
    const auto* shown = static_cast<const uint32_t*>(surface->pixels);
    EXPECT_EQ(shown[0], 0x00445566u);
    EXPECT_EQ(shown[64 * 31 + 63], 0x00abcdefu);
    // A damage rectangle inside the window, then one reaching past it: both accepted.
    const shell::PixelRect inside{2, 3, 10, 4}, past{60, 30, 100, 100};
    EXPECT_TRUE(fb.present_rects(std::span<const shell::PixelRect>(&inside, 1)));
    EXPECT_TRUE(fb.present_rects(std::span<const shell::PixelRect>(&past, 1)));

    ASSERT_TRUE(fb.resize(64, 32));
    EXPECT_TRUE(fb.draws_into_surface());
    EXPECT_EQ(fb.age(), 1u);
    EXPECT_TRUE(all_equal_to(fb.pixels().first(64 * 31), 0x00445566u));

    // The window grows: the surface is given up at once, and the next size's is taken.
    SDL_SetWindowSize(raw, 80, 40);
    SDL_PumpEvents();
    window->surface_lost(false);
    EXPECT_TRUE(fb.pixels().empty());
    EXPECT_EQ(fb.age(), 0u);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(raw, &w, &h);
    ASSERT_TRUE(fb.resize(static_cast<uint32_t>(w), static_cast<uint32_t>(h)));
    EXPECT_TRUE(fb.draws_into_surface());
    EXPECT_EQ(fb.age(), 0u);
    EXPECT_EQ(static_cast<void*>(fb.pixels().data()), SDL_GetWindowSurface(raw)->pixels);
    std::fill(fb.pixels().begin(), fb.pixels().end(), 0x00778899u);
    ASSERT_TRUE(fb.present());
    EXPECT_EQ(fb.age(), 1u);

    // A buffer of another size than the window's is the frame buffer's own again.
    ASSERT_TRUE(fb.resize(16, 8));
    EXPECT_FALSE(fb.draws_into_surface());
    EXPECT_TRUE(all_equal_to(fb.pixels(), 0u));
    ASSERT_TRUE(fb.present());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace gfx::window::sdl
