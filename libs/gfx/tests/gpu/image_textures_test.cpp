// The per-frame image step on the software device: atlas textures and video textures created,
// updated and destroyed under the validation layer.

#include <gtest/gtest.h>

#include <vector>

#include "gpu_fixture.h"
#include "window/gpu/image_textures.h"

namespace gfx::window::gpu {
namespace {

Bitmap rgba(uint32_t w, uint32_t h, uint8_t r = 0, bool video = false) {
  bitmap::Bytes px(size_t{w} * h * 4, 255);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r;
  bitmap::BitmapFlags f;
  f.video = video;
  return *Bitmap::from_rgba(w, h, std::move(px), f);
}

Bitmap nv12(uint32_t w, uint32_t h) {
  bitmap::BitmapFlags f;
  f.video = true;
  return *Bitmap::from_nv12(w, h, bitmap::Bytes(size_t{w} * h, 16), bitmap::Bytes(size_t{w} * (h / 2), 128), f);
}

TEST_F(Gpu, ImageAtlasAndVideoTexturesFollowTheScene) {
  auto r = make();
  ASSERT_TRUE(r);
  GpuResources& res = *r->res;
  const Submitter s = r->submitter();
  const VkDescriptorSet set = r->pipe->descriptor_set;
  const auto step = [&](std::vector<const Bitmap*> list) {
    auto st = update_images(res, s, set, list);
    EXPECT_TRUE(st) << (st ? "" : st.error());
  };

  const Bitmap a = rgba(100, 50, 10);
  step({&a});
  EXPECT_EQ(res.image_atlas.width, 1024u);
  EXPECT_EQ(res.image_uvs.at(a.id()), (UvRect{0.5f / 1024, 0.5f / 1024, 99.5f / 1024, 49.5f / 1024}));
  const VkImage first_atlas = res.image_atlas.image;

  // Unchanged keys: nothing uploaded (the staging slot does not move).
  const uint32_t slot = res.next_slot;
  step({&a});
  EXPECT_EQ(res.next_slot, slot);
  // A new version of the same bitmap: one upload into its rectangle of the same texture.
  const Bitmap a2 = *a.with_rgba(bitmap::Bytes(100 * 50 * 4, 7));
  step({&a2});
  EXPECT_NE(res.next_slot, slot);
  EXPECT_EQ(res.image_atlas.image, first_atlas);

  // More than 1024 x 1024 holds: a new 2048 texture with every bitmap uploaded again.
  const Bitmap big1 = rgba(600, 600), big2 = rgba(600, 600), big3 = rgba(600, 600);
  step({&a2, &big1, &big2, &big3});
  EXPECT_EQ(res.image_atlas.width, 2048u);
  EXPECT_EQ(res.image_uvs.size(), 4u);

  // Videos: the larger NV12 frame gets luma and chroma textures; the smaller one is dropped.
  const Bitmap small_video = nv12(64, 32), video = nv12(128, 64);
  testing::internal::CaptureStderr();
  step({&a2, &small_video, &video});
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(res.video.kind, VideoTextures::Kind::Nv12);
  EXPECT_EQ(res.video.first.width, 128u);
  EXPECT_EQ(res.video.second.width, 64u);
  EXPECT_EQ(res.video.second.height, 32u);
  EXPECT_FALSE(res.image_uvs.contains(video.id()));
  // A new frame of the video: uploaded into the same textures.
  const VkImage luma = res.video.first.image;
  const Bitmap video2 = *video.with_nv12(bitmap::Bytes(128 * 64, 235), bitmap::Bytes(128 * 32, 128));
  step({&a2, &video2});
  EXPECT_EQ(res.video.first.image, luma);
  EXPECT_EQ(res.video.key.version, video2.version());
  // An RGBA video replaces it; then the video leaves.
  const Bitmap rgba_video = rgba(32, 16, 1, true);
  step({&a2, &rgba_video});
  EXPECT_EQ(res.video.kind, VideoTextures::Kind::Rgba);
  EXPECT_FALSE(res.video.second);
  step({&a2});
  EXPECT_EQ(res.video.kind, VideoTextures::Kind::None);
  EXPECT_FALSE(res.video.first);

  // A bitmap wider than 4096: the whole atlas is repacked at half scale; a new version of it is
  // resampled into its scaled rectangle.
  const Bitmap wide = rgba(5000, 10, 3);
  step({&a2, &wide});
  EXPECT_EQ(res.image_atlas.width, 4096u);
  EXPECT_EQ(res.image_allocator.placements.at(wide.id()).w, 2500u);
  const Bitmap wide2 = *wide.with_rgba(bitmap::Bytes(5000 * 10 * 4, 9));
  step({&a2, &wide2});
  EXPECT_EQ(res.image_keys.size(), 2u);

  // No images: keys and uvs emptied, the texture stays.
  step({});
  EXPECT_TRUE(res.image_keys.empty());
  EXPECT_TRUE(res.image_uvs.empty());
  EXPECT_TRUE(res.image_atlas);
  r->shutdown();
}

}  // namespace
}  // namespace gfx::window::gpu
