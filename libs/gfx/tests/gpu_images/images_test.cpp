// The image atlas planning of the GPU renderer, without a device: incremental placement, the
// full repack and the video choice.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "window/gpu/images.h"

namespace gfx::window::gpu {
namespace {

// The byte count is worked out in size_t because a product of 32-bit sides could wrap. from_rgba's
// result is dereferenced unchecked, so sides and bytes must agree.
Bitmap rgba(uint32_t w, uint32_t h, uint8_t r = 0, bool video = false) {
  bitmap::Bytes px(size_t{w} * h * 4, 0);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 3] = 255;
  bitmap::BitmapFlags f;
  f.video = video;
  return *Bitmap::from_rgba(w, h, std::move(px), f);
}

// One luma byte per pixel, then w * (h / 2) chroma bytes, two for each 2 x 2 block, so callers
// pass even sides.
Bitmap nv12(uint32_t w, uint32_t h, bool video = true) {
  bitmap::BitmapFlags f;
  f.video = video;
  return *Bitmap::from_nv12(w, h, bitmap::Bytes(size_t{w} * h, 16), bitmap::Bytes(size_t{w} * (h / 2), 128), f);
}

// The pointers lead into the caller's vector, which must outlive them and not be resized
// meanwhile.
std::vector<const Bitmap*> refs(const std::vector<Bitmap>& bs) {
  std::vector<const Bitmap*> out;
  for (const Bitmap& b : bs) out.push_back(&b);
  return out;
}

TEST(GpuImages, FirstBitmapGrowsTheAtlasTo1024AndGetsAnInsetUv) {
  ImageAllocator a;
  const std::vector<ImageEntry> e{{7, 100, 50}};
  const PlacementPlan plan = place_images(a, e);
  EXPECT_TRUE(plan.grew);
  EXPECT_FALSE(plan.overflow);
  EXPECT_EQ(plan.width, 1024u);
  ASSERT_EQ(plan.placed.size(), 1u);
  // The UV edges lie half a texel inside the rectangle, at the centres of its outer texels: 100
  // wide gives 0.5 to 99.5. Linear filtering then does not blend in a neighbour.
  EXPECT_EQ(plan.placed[0].second, (Placement{0, 0, 100, 50}));
  EXPECT_EQ(uv_rect(plan.placed[0].second, 1024, 1024),
            (UvRect{0.5f / 1024, 0.5f / 1024, 99.5f / 1024, 49.5f / 1024}));
  // The same entries again: nothing new, no growth.
  const PlacementPlan again = place_images(a, e);
  EXPECT_TRUE(again.placed.empty());
  EXPECT_FALSE(again.grew);
}

TEST(GpuImages, ShelvesWrapWithTwoPixelGaps) {
  ImageAllocator a;
  const std::vector<ImageEntry> e{{1, 1000, 10}, {2, 30, 10}, {3, 20, 4}};
  const PlacementPlan plan = place_images(a, e);
  ASSERT_EQ(plan.placed.size(), 3u);
  EXPECT_EQ(plan.placed[1].second, (Placement{0, 12, 30, 10}));  // 1000 + 2 + 30 > 1024
  // The second shelf starts at y = 10 + 2, and the third entry follows the second at x = 30 + 2,
  // since a lower entry may share the shelf.
  EXPECT_EQ(plan.placed[2].second, (Placement{32, 12, 20, 4}));
}

TEST(GpuImages, FreedRectanglesAreReusedByExactSize) {
  ImageAllocator a;
  place_images(a, std::vector<ImageEntry>{{1, 40, 20}, {2, 50, 20}});
  // 1 leaves; 3 has its size, 4 does not.
  const PlacementPlan plan = place_images(a, std::vector<ImageEntry>{{2, 50, 20}, {3, 40, 20}, {4, 41, 20}});
  // The first call left 1 at x 0 and 2 at x 42, so the shelf goes on at 42 + 50 + 2 = 94. An id
  // absent from the new list must give up its rectangle before the new ones are placed, or 3 could
  // not take it in the same call.
  ASSERT_EQ(plan.placed.size(), 2u);
  EXPECT_EQ(plan.placed[0], (std::pair<uint64_t, Placement>{3, {0, 0, 40, 20}}));
  EXPECT_EQ(plan.placed[1], (std::pair<uint64_t, Placement>{4, {94, 0, 41, 20}}));
  EXPECT_FALSE(a.placements.contains(1));
}

TEST(GpuImages, ASizeChangeUnderTheSameIdIsPlacedAnew) {
  ImageAllocator a;
  place_images(a, std::vector<ImageEntry>{{1, 40, 20}});
  const PlacementPlan plan = place_images(a, std::vector<ImageEntry>{{1, 80, 20}});
  ASSERT_EQ(plan.placed.size(), 1u);
  EXPECT_EQ(plan.placed[0].second.w, 80u);
  // The stored rectangle has to change too, not just the plan: the id alone does not show that a
  // placement still fits.
  EXPECT_EQ(a.placements.at(1).w, 80u);
}

TEST(GpuImages, GrowthDoublesUntil4096ThenOverflows) {
  ImageAllocator a;
  const std::vector<ImageEntry> three{{1, 600, 600}, {2, 600, 600}, {3, 600, 600}};
  PlacementPlan plan = place_images(a, three);
  EXPECT_TRUE(plan.grew);
  // At 1024 two entries side by side need 600 + 2 + 600 = 1202, and two stacked need as much
  // height. At 2048 all three share a row, the last from 1204 to 1804.
  EXPECT_EQ(plan.width, 2048u);
  EXPECT_EQ(a.placements.at(3), (Placement{1204, 0, 600, 600}));
  const std::vector<ImageEntry> wide{{9, 5000, 10}};
  plan = place_images(a, wide);
  EXPECT_TRUE(plan.overflow);
  // 5000 is wider than the 4096 limit, so growth runs to the limit and the entry gets no placement
  // at all.
  EXPECT_EQ(plan.width, 4096u);
  EXPECT_TRUE(plan.placed.empty());
  EXPECT_FALSE(a.placements.contains(9));
}

TEST(GpuImages, RepackHalvesTheScaleAndResamples) {
  // 5000 x 10: left half red, right half blue; beside it a small one.
  bitmap::Bytes px(5000 * 10 * 4, 0);
  for (uint32_t y = 0; y < 10; ++y) {
    for (uint32_t x = 0; x < 5000; ++x) {
      uint8_t* p = &px[(size_t{y} * 5000 + x) * 4];
      (x < 2500 ? p[0] : p[2]) = 255;
      p[3] = 255;
    }
  }
  const std::vector<Bitmap> bs{*Bitmap::from_rgba(5000, 10, std::move(px)), rgba(30, 20, 9)};
  const AtlasPacking pack = pack_image_atlas(refs(bs));
  // 5000 does not fit in 4096, but 2500 does. The rows then use 15 + 2 + 2500 = 2517 columns and
  // 10 lines, which round up to the powers of two 4096 and 16.
  EXPECT_EQ(pack.scale, 0.5f);
  EXPECT_EQ(pack.rects.at(bs[1].id()), (Placement{0, 0, 15, 10}));  // tallest first
  EXPECT_EQ(pack.rects.at(bs[0].id()), (Placement{17, 0, 2500, 5}));
  EXPECT_EQ(pack.width, 4096u);
  EXPECT_EQ(pack.height, 16u);
  const auto pixel = [&](uint32_t x, uint32_t y) { return &pack.pixels[(size_t{y} * pack.width + x) * 4]; };
  // The samples sit ten pixels in from either end of the halved image, far from the colour seam at
  // 1250, so resampling cannot mix the two.
  EXPECT_EQ(pixel(17 + 10, 2)[0], 255);    // left: red
  EXPECT_EQ(pixel(17 + 10, 2)[2], 0);
  EXPECT_EQ(pixel(17 + 2490, 2)[2], 255);  // right: blue
  EXPECT_EQ(pixel(17 + 2490, 2)[0], 0);
  EXPECT_EQ(pixel(3000, 2)[3], 0);         // nothing placed there
  EXPECT_EQ(pack.uvs.at(bs[1].id()), uv_rect({0, 0, 15, 10}, 4096, 16));
}

TEST(GpuImages, UnscaledRepackCopiesRowsExactly) {
  const std::vector<Bitmap> bs{rgba(3, 2, 200)};
  const AtlasPacking pack = pack_image_atlas(refs(bs));
  EXPECT_EQ(pack.scale, 1.0f);
  EXPECT_EQ(pack.width, 4u);
  EXPECT_EQ(pack.height, 2u);
  EXPECT_EQ(pack.pixels[0], 200);
  // Source rows are 3 pixels long and atlas rows 4, so a copy must step by each one's own width.
  EXPECT_EQ(pack.pixels[3 * 4 + 3], 0);  // the fourth column is padding
}

TEST(GpuImages, RepackOfMoreCellsThanFitStops) {
  // 1,900,000 single pixels cannot all fit into 4094 x 4094 with 2-pixel gaps, however small:
  // the repack places what fits and stops.
  const bitmap::SharedBytes one = std::make_shared<const bitmap::Bytes>(bitmap::Bytes{1, 2, 3, 255});
  std::vector<Bitmap> bs;
  bs.reserve(1900000);
  // The bitmaps share one byte buffer yet count as separate images, which keeps the test's memory
  // small.
  for (int i = 0; i < 1900000; ++i) bs.push_back(*Bitmap::from_rgba(1, 1, one));
  const AtlasPacking pack = pack_image_atlas(refs(bs));
  EXPECT_GT(pack.uvs.size(), 1000000u);
  // With its gap a pixel takes 3 x 3, so about 1365 x 1365 = 1,863,225 fit. Bitmaps left out have
  // no entry in uvs.
  EXPECT_LT(pack.uvs.size(), bs.size());
  EXPECT_EQ(pack.width, 4096u);
}

TEST(GpuImages, VideoIsTheLargestFlaggedLaterOnTies) {
  const std::vector<Bitmap> bs{nv12(640, 480), nv12(1280, 720), rgba(10, 10, 0, true), rgba(50, 50)};
  const auto r = refs(bs);
  // The result is an index into the list, while atlas_candidates takes the bitmap's id.
  ASSERT_EQ(choose_video(r), 1u);
  bool dropped = false;
  const auto atlas = atlas_candidates(r, bs[1].id(), dropped);
  EXPECT_TRUE(dropped);  // the smaller NV12 frame
  EXPECT_EQ(atlas, (std::vector<const Bitmap*>{&bs[2], &bs[3]}));  // a flagged RGBA frame is an image

  const std::vector<Bitmap> tie{nv12(64, 32), nv12(32, 64)};
  // Both have 2048 pixels, so area decides and not width or height.
  EXPECT_EQ(choose_video(refs(tie)), 1u);
  const std::vector<Bitmap> none{rgba(8, 8)};
  EXPECT_EQ(choose_video(refs(none)), std::nullopt);
}

TEST(GpuImages, ExtraNv12WarningIsWrittenOncePerProcess) {
  testing::internal::CaptureStderr();
  // This must be the first call in the process: an earlier one would use up the single true.
  const bool first = warn_extra_nv12_once();
  const bool second = warn_extra_nv12_once();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(err, "gfx: multiple NV12 videos in one scene — only the largest renders\n");
}

}  // namespace
}  // namespace gfx::window::gpu
