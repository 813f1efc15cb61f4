// The draws a GPU frame records, without a device: batch scissors cut to the extent and the
// render area, batches left out, and the opaque pipeline around the opaque ranges of a batch.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "window/gpu/record.h"

namespace gfx::window::gpu {
namespace {

bool same(const VkRect2D& a, const VkRect2D& b) {
  return a.offset.x == b.offset.x && a.offset.y == b.offset.y && a.extent.width == b.extent.width &&
         a.extent.height == b.extent.height;
}

const VkExtent2D kExtent{800, 600};
const VkRect2D kWhole{{0, 0}, {800, 600}};

TEST(GpuRecord, BatchScissorsAreWholePixelsInsideTheExtentAndTheArea) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    Rect rect;
    VkRect2D area;
    std::optional<VkRect2D> want;
  };
  const Case cases[] = {
      {{10.5f, 4.2f, 20, 10}, kWhole, VkRect2D{{10, 4}, {21, 11}}},
      // Cut to the render area.
      {{10.5f, 4.2f, 20, 10}, {{20, 0}, {100, 8}}, VkRect2D{{20, 4}, {11, 4}}},
      // Outside the render area, or empty after the cut: skipped.
      {{10, 10, 20, 10}, {{40, 40}, {10, 10}}, std::nullopt},
      {{10, 10, 0, 10}, kWhole, std::nullopt},
      // Beyond the extent, negative, infinite (an unclipped item): kept inside.
      {{-50, -5, 100, 20}, kWhole, VkRect2D{{0, 0}, {50, 15}}},
      {{790, 595, 100, 100}, kWhole, VkRect2D{{790, 595}, {10, 5}}},
      {{-inf, -inf, inf, inf}, kWhole, std::nullopt},  // -inf + inf is NaN: no size
      {{0, 0, inf, inf}, kWhole, kWhole},
      {{900, 0, 10, 10}, kWhole, std::nullopt},
      // A NaN position counts as 0, and its far edge as 0 too: nothing to draw.
      {{nan, 0, 10, 10}, kWhole, std::nullopt},
      {{0, nan, 10, 10}, kWhole, std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto got = batch_scissor(c.rect, kExtent, c.area);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << i;
    if (got) {
      EXPECT_TRUE(same(*got, *c.want)) << i << ": " << got->offset.x << "," << got->offset.y << " "
                                       << got->extent.width << "x" << got->extent.height;
    }
  }
}

TEST(GpuRecord, OpaqueRangesInsideABatchSwitchPipelines) {
  const std::vector<DrawBatch> one{{{0, 0, 800, 600}, 0, 60}};
  const std::vector<OpaqueRange> ranges{{12, 6}};
  const auto draws = plan_draws(one, ranges, kExtent, kWhole);
  ASSERT_EQ(draws.size(), 3u);
  const bool opaque[] = {false, true, false};
  const uint32_t first[] = {0, 12, 18}, count[] = {12, 6, 42};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(draws[i].opaque, opaque[i]) << i;
    EXPECT_EQ(draws[i].first, first[i]) << i;
    EXPECT_EQ(draws[i].count, count[i]) << i;
    EXPECT_TRUE(same(draws[i].scissor, kWhole)) << i;
  }

  // Ranges that start before the batch or end after it are passed over; one at the batch's
  // start or end draws no empty blended piece.
  const std::vector<DrawBatch> two{{{0, 0, 10, 10}, 0, 30}, {{0, 0, 20, 20}, 30, 30}};
  const std::vector<OpaqueRange> mixed{{24, 12}, {30, 6}, {54, 6}, {50, 20}};
  const auto d2 = plan_draws(two, mixed, kExtent, kWhole);
  ASSERT_EQ(d2.size(), 4u);
  EXPECT_FALSE(d2[0].opaque);  // batch 1 whole: [24, 36) crosses its end
  EXPECT_EQ(d2[0].count, 30u);
  EXPECT_TRUE(d2[1].opaque);
  EXPECT_EQ(d2[1].first, 30u);
  EXPECT_FALSE(d2[2].opaque);
  EXPECT_EQ(d2[2].first, 36u);
  EXPECT_EQ(d2[2].count, 18u);
  EXPECT_TRUE(d2[3].opaque);
  EXPECT_EQ(d2[3].first, 54u);
  EXPECT_EQ(d2[3].count, 6u);
  EXPECT_TRUE(same(d2[3].scissor, VkRect2D{{0, 0}, {20, 20}}));
}

TEST(GpuRecord, EmptyBatchesAndBatchesOutsideTheAreaDrawNothing) {
  EXPECT_TRUE(plan_draws({}, {}, kExtent, kWhole).empty());
  const std::vector<DrawBatch> batches{{{0, 0, 100, 100}, 0, 0}, {{500, 500, 50, 50}, 0, 6}, {{0, 0, 100, 100}, 6, 6}};
  const auto draws = plan_draws(batches, {}, kExtent, {{0, 0}, {200, 200}});
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].first, 6u);
  EXPECT_TRUE(same(draws[0].scissor, VkRect2D{{0, 0}, {100, 100}}));
}

}  // namespace
}  // namespace gfx::window::gpu
