/*
 * Pins down the arithmetic of blending a colour over a background and of packing a colour into 32
 * bits. Each table row is handed to a parameterised test body, which makes one call and compares
 * the result. NaN and out-of-range inputs are rows like the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/ease.h"

namespace {

using gfx::Rgba;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

struct BlendCase {
  const char* name;
  Rgba c, bg, expected;
  // GoogleTest finds this by argument-dependent lookup and shows the row's name on failure instead
  // of its raw bytes.
  friend void PrintTo(const BlendCase& k, std::ostream* os) { *os << k.name; }
};

class BlendOver : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendOver, Value) {
  const BlendCase& k = GetParam();
  const Rgba got = gfx::color::blend_over(k.c, k.bg);
  EXPECT_FLOAT_EQ(got.r, k.expected.r);
  EXPECT_FLOAT_EQ(got.g, k.expected.g);
  EXPECT_FLOAT_EQ(got.b, k.expected.b);
  EXPECT_EQ(got.a, 1.0f);
}

// Each channel is c * a + bg * (1 - a), with a clamped first: a quarter red over blue gives red
// 0.25 and blue 1 * 0.75 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Colours, BlendOver,
    ::testing::Values(
        BlendCase{"quarter_red_over_blue_ignores_bg_alpha", {1, 0, 0, 0.25f}, {0, 0, 1, 0.3f}, {0.25f, 0, 0.75f, 1}},
        BlendCase{"opaque_replaces", {0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 1}},
        BlendCase{"transparent_keeps_bg", {0.2f, 0.4f, 0.6f, 0}, {1, 0.5f, 0, 0}, {1, 0.5f, 0, 1}},
        BlendCase{"alpha_above_one_clamps", {0.2f, 0.4f, 0.6f, 3}, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 1}},
        BlendCase{"negative_alpha_clamps", {0.2f, 0.4f, 0.6f, -1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        BlendCase{"nan_alpha_counts_zero", {0.2f, 0.4f, 0.6f, kNan}, {0, 0, 1, 1}, {0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PackCase {
  const char* name;
  Rgba c;
  uint32_t expected;
  friend void PrintTo(const PackCase& k, std::ostream* os) { *os << k.name; }
};

class PackRgb : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackRgb, Value) {
  EXPECT_EQ(gfx::color::pack_rgb(GetParam().c), GetParam().expected);
}

// Scaling by 255 truncates, so 0.5 becomes 127.5 and then 0x7F, and 0.999 becomes 254 (0xFE). Red
// fills the lowest byte, then green, then blue; the top byte stays zero.
INSTANTIATE_TEST_SUITE_P(
    Colours, PackRgb,
    ::testing::Values(PackCase{"red_low_byte_truncated", {1, 0.5f, 0, 0.3f}, 0x00007FFFu},
                      PackCase{"out_of_range_clamps_and_truncates", {2, -1, 0.999f, 1}, 0x00FE00FFu},
                      PackCase{"alpha_dropped", {0, 0, 1, 1}, 0x00FF0000u},
                      PackCase{"nan_gives_zero", {kNan, 1, kNan, kNan}, 0x0000FF00u},
                      PackCase{"black", {0, 0, 0, 1}, 0u}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
