// Opening the display: a refusal is tried again (twice, waiting longer each time) only when a
// display is named; without one the first failure is the answer.

#include <gtest/gtest.h>

#include <vector>

#include "window/sdl/sdl_window.h"

namespace gfx::window::sdl {
namespace {

// The init call fails this many times, then succeeds.
int g_failures_left = 0;
int g_calls = 0;
std::vector<Uint32> g_waits;

int fake_init(Uint32 flags) {
  EXPECT_EQ(flags, static_cast<Uint32>(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
  ++g_calls;
  if (g_failures_left == 0) return 0;
  --g_failures_left;
  return -1;
}
void fake_wait(Uint32 ms) { g_waits.push_back(ms); }

TEST(InitVideo, RefusalsAreTriedAgainOnlyWithANamedDisplay) {
  struct Case {
    bool named;
    int failures;
    int rc;
    int calls;
    std::vector<Uint32> waits;
  };
  const Case cases[] = {
      {true, 0, 0, 1, {}},
      {true, 1, 0, 2, {25}},
      {true, 2, 0, 3, {25, 50}},
      {true, 3, -1, 3, {25, 50}},  // three refusals: the error stands
      {false, 1, -1, 1, {}},       // nothing named: no display will appear by waiting
      {false, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    g_failures_left = c.failures;
    g_calls = 0;
    g_waits.clear();
    EXPECT_EQ(init_video(SDL_INIT_VIDEO | SDL_INIT_EVENTS, c.named, fake_init, fake_wait), c.rc)
        << c.named << " " << c.failures;
    EXPECT_EQ(g_calls, c.calls) << c.named << " " << c.failures;
    EXPECT_EQ(g_waits, c.waits) << c.named << " " << c.failures;
  }
}

}  // namespace
}  // namespace gfx::window::sdl
