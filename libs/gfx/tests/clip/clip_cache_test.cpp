#include "raster/clip_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/path.h"
#include "gfx/scene.h"

namespace {

using gfx::Polyline;
using gfx::Rect;
using gfx::raster::ClipMaskCache;
using gfx::raster::ClipPath;
using gfx::raster::mask_covers;
using gfx::scene::ClipEntry;

ClipPath square(float x0, float y0, float x1, float y1) {
  return std::make_shared<const std::vector<Polyline>>(
      std::vector<Polyline>{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

TEST(ClipMaskCache, SameEntryTwiceSharesOneMask) {
  ClipMaskCache cache;
  const ClipEntry e{{square(0, 0, 4, 4)}, {0, 0, 10, 10}};
  const auto a = gfx::raster::clip_mask_cached(cache, e, 1, 1, e.rect);
  const auto b = gfx::raster::clip_mask_cached(cache, e, 1, 1, e.rect);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache.entries.size(), 1u);
  EXPECT_TRUE(mask_covers(*a, 3.5f, 3.5f));
  EXPECT_FALSE(mask_covers(*a, 4.5f, 3.5f));
  // No clip path: no mask, nothing cached.
  EXPECT_EQ(gfx::raster::clip_mask_cached(cache, ClipEntry{{}, {0, 0, 10, 10}}, 1, 1, {0, 0, 10, 10}), nullptr);
  EXPECT_EQ(cache.entries.size(), 1u);
}

TEST(ClipMaskCache, SharedPathUnderAnotherRectangleGetsItsOwnMask) {
  // Push path P, push a small rectangle, draw A, pop the rectangle, draw B: both entries end in
  // P. B must not get the mask cut to A's rectangle.
  const ClipPath p = square(0, 0, 8, 8);
  const ClipEntry under_rect{{p}, {0, 0, 2, 2}};
  const ClipEntry after_pop{{p}, {0, 0, 8, 8}};
  ClipMaskCache cache;
  const auto a = gfx::raster::clip_mask_cached(cache, under_rect, 1, 1, under_rect.rect);
  const auto b = gfx::raster::clip_mask_cached(cache, after_pop, 1, 1, after_pop.rect);
  EXPECT_TRUE(mask_covers(*a, 1.5f, 1.5f));
  EXPECT_FALSE(mask_covers(*a, 5.5f, 5.5f));
  EXPECT_TRUE(mask_covers(*b, 5.5f, 5.5f)) << "B was clipped to A's rectangle";
  EXPECT_NE(a, b);
  // Another scale is another mask too.
  const auto c = gfx::raster::clip_mask_cached(cache, after_pop, 2, 4, {0, 0, 16, 32});
  EXPECT_TRUE(mask_covers(*c, 15.5f, 31.5f));
  EXPECT_EQ(cache.entries.size(), 3u);
}

TEST(ClipMaskCache, ThroughTheResolveWalk) {
  // The same scenario as a scene, walked by the cells resolve with a sink that asks the cache.
  auto scene = std::make_shared<gfx::scene::Scene>();
  scene->push_clip_path(gfx::path::Path::rect({0, 0, 8, 8}));
  scene->push_clip_rect({0, 0, 2, 2});
  scene->fill_rect({0, 0, 8, 8}, {1, 1, 1, 1});
  scene->pop_clip();
  scene->fill_rect({0, 0, 8, 8}, {1, 1, 1, 1});
  struct Sink : gfx::scene::ResolveSink {
    ClipMaskCache cache;
    std::vector<std::shared_ptr<const gfx::raster::ClipMask>> masks;
    void draw(gfx::scene::ResolvedItem&, const ClipEntry& clip) override {
      masks.push_back(gfx::raster::clip_mask_cached(cache, clip, 1, 1, clip.rect));
    }
  } sink;
  gfx::scene::resolve_cells(scene->commands, {0, 0, 10, 10}, 0.2f, sink);
  ASSERT_EQ(sink.masks.size(), 2u);
  ASSERT_TRUE(sink.masks[0] && sink.masks[1]);
  EXPECT_FALSE(mask_covers(*sink.masks[0], 5.5f, 5.5f));
  EXPECT_TRUE(mask_covers(*sink.masks[1], 5.5f, 5.5f));
}

TEST(ClipMaskCache, HoldsItsPathsUntilCleared) {
  ClipMaskCache cache;
  ClipPath p = square(0, 0, 2, 2);
  const std::weak_ptr<const std::vector<Polyline>> watch = p;
  std::weak_ptr<const gfx::raster::ClipMask> mask_watch;
  {
    const ClipEntry e{{p}, {0, 0, 4, 4}};
    mask_watch = gfx::raster::clip_mask_cached(cache, e, 1, 1, e.rect);
  }
  p.reset();
  // The key keeps the path alive, so a later path of the pass cannot take its address.
  EXPECT_FALSE(watch.expired());
  EXPECT_FALSE(mask_watch.expired());
  gfx::raster::clear_mask_cache(cache);
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(mask_watch.expired());
}

TEST(ClipMaskCache, NewestPath) {
  const std::vector<ClipPath> none;
  EXPECT_EQ(gfx::raster::newest_clip_path(none), nullptr);
  const std::vector<ClipPath> two = {square(0, 0, 1, 1), square(0, 0, 2, 2)};
  EXPECT_EQ(gfx::raster::newest_clip_path(two), &two[1]);
  // Two paths: the cached mask is their intersection.
  ClipMaskCache cache;
  const ClipEntry e{{square(0, 0, 4, 4), square(2, 2, 6, 6)}, {0, 0, 8, 8}};
  const auto m = gfx::raster::clip_mask_cached(cache, e, 1, 1, e.rect);
  EXPECT_TRUE(mask_covers(*m, 3.5f, 3.5f));
  EXPECT_FALSE(mask_covers(*m, 1.5f, 1.5f));
  EXPECT_FALSE(mask_covers(*m, 4.5f, 4.5f));
}

}  // namespace
