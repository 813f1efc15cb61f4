// The GPU glyph texture on the software device: rebuilt for a new zoom or new glyphs, bounded by
// the largest image side, and left alone when nothing would change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gfx/font.h"
#include "gpu_fixture.h"
#include "window/gpu/glyph_atlas.h"

namespace gfx::window::gpu {
namespace {

TEST_F(Gpu, GlyphTextureFollowsZoomAndGlyphsWithinTheImageLimit) {
  auto r = make();
  ASSERT_TRUE(r);
  GpuResources& res = *r->res;
  const Submitter s = r->submitter();
  const VkDescriptorSet set = r->pipe->descriptor_set;
  const std::vector<char32_t> ascii_text{U'a', U'b'};

  const VkImage created = res.glyph_texture.image;
  ASSERT_TRUE(update_glyph_atlas(res, s, set, 4, ascii_text, {}));
  EXPECT_EQ(res.glyph_texture.image, created);  // the creation atlas already holds ASCII

  setenv("GFX_DEBUG_STARTUP", "1", 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(update_glyph_atlas(res, s, set, 5, ascii_text, {}));
  const std::string line = testing::internal::GetCapturedStderr();
  unsetenv("GFX_DEBUG_STARTUP");
  EXPECT_EQ(res.glyph_texture.width, 320u);
  EXPECT_EQ(line.rfind("gfx-startup: atlas: mono ", 0), 0u) << line;
  EXPECT_NE(line.find("ms (95 glyphs), prop "), std::string::npos) << line;

  // Many proportional glyphs under a small image limit: the texture stays within it and the
  // glyphs below its edge are left out, without a rebuild on the next frame.
  const std::optional<FontId> ui = font::primary_font();
  ASSERT_TRUE(ui);
  std::vector<font::PropGlyphKey> keys;
  for (uint32_t c = 0x41; c < 0x41 + 58; ++c) {
    for (uint16_t q : {8, 16, 24, 32}) keys.push_back({c, 0, 0, *ui, q});
  }
  res.max_image_side = 400;
  ASSERT_TRUE(update_glyph_atlas(res, s, set, 5, ascii_text, keys));
  EXPECT_LE(res.glyph_texture.height, 400u);
  EXPECT_GT(res.glyphs.glyph_map.size(), 0u);
  EXPECT_LT(res.glyphs.glyph_map.size(), keys.size() * 4);
  const VkImage bounded = res.glyph_texture.image;
  ASSERT_TRUE(update_glyph_atlas(res, s, set, 5, ascii_text, keys));
  EXPECT_EQ(res.glyph_texture.image, bounded);
  r->shutdown();
}

}  // namespace
}  // namespace gfx::window::gpu
