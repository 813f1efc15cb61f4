/*
 * Checks how a scale becomes a zoom level, how the level is stepped, and how the first level is
 * chosen. A level is a number of quarter steps from 4 (scale 1) to 24 (scale 6). The initial zoom
 * comes from a usable environment value alone, or else from the configured zoom times the window
 * scale. Most of this runs on plain arguments, and only the last test touches the process
 * environment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gfx/input.h"

namespace gfx::window {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The scale times four is rounded to the nearest level, with halves going up: 1.125 is 4.5 steps
// and gives 5, while 1.1 is 4.4 steps and gives 4. NaN ends at the lower limit; infinity and the
// largest float end at the upper one.
TEST(Zoom, FromScaleRoundsToQuarterStepsWithinLimits) {
  struct Case {
    float x;
    ZoomLevel expected;
  };
  const std::vector<Case> cases = {
      {1.0f, 4},  {1.25f, 5}, {1.125f, 5}, {1.375f, 6}, {1.1f, 4},  {0.5f, 4},   {6.0f, 24},
      {100.0f, 24}, {0.0f, 4}, {-0.0f, 4}, {-2.0f, 4}, {kNaN, 4}, {kInf, 24}, {-kInf, 4},
      {std::numeric_limits<float>::max(), 24}, {std::numeric_limits<float>::denorm_min(), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(zoom_from_scale(c.x), c.expected) << c.x;
}

// A start outside the range also lands on a limit rather than moving one step: 1000 goes to 24 and
// 0 goes to 4.
TEST(Zoom, StepsStopAtTheLimits) {
  EXPECT_EQ(zoom_in(4), 5u);
  EXPECT_EQ(zoom_in(23), 24u);
  EXPECT_EQ(zoom_in(24), 24u);
  EXPECT_EQ(zoom_in(1000), 24u);
  EXPECT_EQ(zoom_out(24), 23u);
  EXPECT_EQ(zoom_out(5), 4u);
  EXPECT_EQ(zoom_out(4), 4u);
  EXPECT_EQ(zoom_out(0), 4u);
}

TEST(Zoom, InitialZoomFromEnvironmentConfigAndScale) {
  struct Case {
    std::string name;
    std::optional<std::string> env;
    std::optional<float> config;
    std::optional<double> scale;
    ZoomLevel expected;
  };
  // The fallback for most rejected environment values is 1.25 * 1.5 = 1.875, or 7.5 quarter steps,
  // rounded up to 8. Accepted values are paired with settings that would give another level: "2"
  // next to a scale of 3 must give 8, not 12. A config of 0 is replaced by 1 before multiplying,
  // so a scale of 1.5 still gives 6; clamping alone would give 4.
  const std::vector<Case> cases = {
      {"nothing set", std::nullopt, std::nullopt, std::nullopt, 4},
      {"config times scale rounds 7.5 up", std::nullopt, 1.25f, 1.5, 8},
      {"config without a window", std::nullopt, 1.25f, std::nullopt, 5},
      {"scale alone", std::nullopt, std::nullopt, 2.0, 8},
      {"zero config counts as 1", std::nullopt, 0.0f, 1.5, 6},
      {"negative config counts as 1", std::nullopt, -2.0f, 1.0, 4},
      {"NaN config counts as 1", std::nullopt, kNaN, 1.0, 4},
      {"infinite config counts as 1", std::nullopt, kInf, 1.0, 4},
      {"NaN scale", std::nullopt, 1.0f, std::nan(""), 4},
      {"scale beyond float range", std::nullopt, 1.0f, 1e300, 24},
      {"env with spaces ignores scale", " 1.5 ", 1.25f, 1.5, 6},
      {"env trimmed of Unicode white space", "\xE3\x80\x80\t2\xC2\xA0\n", std::nullopt, 3.0, 8},
      {"env with plus sign", "+2", std::nullopt, std::nullopt, 8},
      {"env exponent form", "15e-1", std::nullopt, std::nullopt, 6},
      {"env clamps high", "10", std::nullopt, std::nullopt, 24},
      {"env zero falls back", "0", 1.25f, 1.5, 8},
      {"env negative falls back", "-1", 1.25f, 1.5, 8},
      {"env infinity falls back", "inf", 1.25f, 1.5, 8},
      {"env NaN falls back", "NaN", 1.25f, 1.5, 8},
      {"env word falls back", "abc", 1.25f, 1.5, 8},
      {"env empty falls back", "", 1.25f, 1.5, 8},
      {"env blank falls back", "   ", 1.25f, 1.5, 8},
      {"env with trailing text falls back", "1.5x", 1.25f, 1.5, 8},
      {"env hexadecimal falls back", "0x2", 1.25f, 1.5, 8},
      {"env double sign falls back", "+-2", 1.25f, 1.5, 8},
      {"env overflowing falls back", "1e99", 1.25f, 1.5, 8},
      {"env not valid UTF-8 falls back", "2\xFF", 1.25f, 1.5, 8},
  };
  for (const Case& c : cases) {
    // The view points into the string held by the case, which outlives the call.
    const std::optional<std::string_view> env =
        c.env ? std::optional<std::string_view>(*c.env) : std::nullopt;
    EXPECT_EQ(initial_zoom_from(env, c.config, c.scale), c.expected) << c.name;
  }
}

// The variable is read at each call, not kept from the first one: 1.5 gives 6 while it is set, and
// then 1.0 * 2.0 gives 8. It is left unset for tests that run later in the same process.
TEST(Zoom, InitialZoomReadsTheEnvironment) {
  ::setenv("GFX_ZOOM", " 1.5 ", 1);
  EXPECT_EQ(initial_zoom(1.0f, 2.0), 6u);
  ::unsetenv("GFX_ZOOM");
  EXPECT_EQ(initial_zoom(1.0f, 2.0), 8u);
}

}  // namespace
}  // namespace gfx::window
