// The SDL window's frame buffer on a real window (under Xvfb): a new buffer reads as zero
// however its memory was used before, the same size keeps what was drawn, another size starts
// from zero again, and nothing is presented before the first resize.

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
    } steps[] = {{64, 32, false}, {64, 32, true}, {48, 40, false}, {64, 32, false}, {16, 8, false}, {16, 8, true}};
    uint32_t colour = 0x00112233;
    for (const Step& s : steps) {
      const uint32_t before = colour;
      ASSERT_TRUE(fb.resize(s.w, s.h));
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

}  // namespace
}  // namespace gfx::window::sdl
