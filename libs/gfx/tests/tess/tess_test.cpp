// GPU tessellation of rectangles, borders and shadows, without a device: exact vertices,
// indices and batches at zoom 4 (a cell is 8 x 16 pixels).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gfx/scene.h"
#include "gfx/stroke.h"
#include "window/gpu/tessellate.h"

namespace gfx::window::gpu {
namespace {

struct Tess {
  TessOutput out;
  TessState state;
  void go(const Scene& s, float w = 800, float h = 600) { tessellate(s.commands, w, h, 4, out, state); }
};

TEST(GpuTess, EmptySceneGivesNothingAndAZeroDebugLine) {
  Tess r;
  r.go(Scene{});
  EXPECT_TRUE(r.out.vertices.empty());
  EXPECT_TRUE(r.out.indices.empty());
  EXPECT_TRUE(r.state.batches.empty());
  EXPECT_EQ(tess_debug_line({}, 0), "tess: rect=0(0v) border=0(0v) text=0(0v) poly=0(0v) image=0(0v) -> 0 verts\n");
}

TEST(GpuTess, RectangleIsOneQuadInOneBatch) {
  Scene s;
  s.fill_rect({0, 0, 2, 1}, {1, 0, 0, 1});
  Tess r;
  r.go(s);
  ASSERT_EQ(r.out.vertices.size(), 4u);
  const float want[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.out.vertices[i].pos[0], want[i][0]);
    EXPECT_EQ(r.out.vertices[i].pos[1], want[i][1]);
    EXPECT_EQ(r.out.vertices[i].kind, 0.0f);
    EXPECT_EQ(r.out.vertices[i].uv[0], 0.0f);
  }
  EXPECT_EQ(r.out.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(r.state.batches.size(), 1u);
  EXPECT_EQ(r.state.batches[0].scissor, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(r.state.batches[0].first, 0u);
  EXPECT_EQ(r.state.batches[0].count, 6u);
}

TEST(GpuTess, HairlineBorderIsFourEdges) {
  Scene s;
  s.border({1, 1, 3, 2}, {1, 1, 1, 1});
  Tess r;
  r.go(s);
  ASSERT_EQ(r.out.vertices.size(), 16u);
  EXPECT_EQ(r.out.indices.size(), 24u);
  const float want[4][4] = {{8, 16, 24, 1}, {8, 47, 24, 1}, {8, 16, 1, 32}, {31, 16, 1, 32}};
  for (int q = 0; q < 4; ++q) {
    const Vertex& a = r.out.vertices[q * 4];
    const Vertex& c = r.out.vertices[q * 4 + 2];
    EXPECT_EQ((std::vector<float>{a.pos[0], a.pos[1], c.pos[0] - a.pos[0], c.pos[1] - a.pos[1]}),
              (std::vector<float>(want[q], want[q] + 4)))
        << q;
  }
}

TEST(GpuTess, SmallRadiusIsAFanAndAFadingRing) {
  Scene s;
  s.fill_rounded_rect({1, 1, 20, 10}, {0, 1, 0, 1}, 0.1f);  // 1.6 px: 2 segments per corner
  Tess r;
  r.go(s);
  EXPECT_EQ(r.out.vertices.size(), 37u);
  EXPECT_EQ(r.out.indices.size(), 108u);
  // The ring's outer vertices (odd positions after the 13-vertex fan) are transparent.
  for (size_t i = 13; i < r.out.vertices.size(); ++i) {
    EXPECT_EQ(r.out.vertices[i].color[3], (i - 13) % 2 == 1 ? 0.0f : 1.0f) << i;
  }
}

TEST(GpuTess, RoundedBorderIsThreeRings) {
  Scene s;
  s.rounded_border({1, 1, 20, 10}, {1, 1, 1, 1}, 0.5f);  // radius 8 px, line 1.4 px
  Tess r;
  r.go(s);
  const size_t k = 4 * (raster::corner_segments(0.7f + 8.0f) + 1);
  EXPECT_EQ(r.out.vertices.size(), 3 * 2 * k);
  EXPECT_EQ(r.out.indices.size(), 3 * 6 * k);
  // The outer fringe fades out, the band is solid, the inner fringe fades in.
  EXPECT_EQ(r.out.vertices[1].color[3], 0.0f);
  EXPECT_EQ(r.out.vertices[2 * k].color[3], 1.0f);
  EXPECT_EQ(r.out.vertices[4 * k].color[3], 0.0f);
}

TEST(GpuTess, BatchesFollowClipRectangles) {
  Scene s;
  s.fill_rect({0, 0, 1, 1}, {1, 1, 1, 1});
  s.fill_rect({1, 0, 1, 1}, {1, 1, 1, 1});
  s.push_clip_rect({0, 0, 4, 4});
  s.fill_rect({2, 0, 1, 1}, {1, 1, 1, 1});
  s.pop_clip();
  s.fill_rect({3, 0, 1, 1}, {1, 1, 1, 1});
  Tess r;
  r.go(s);
  ASSERT_EQ(r.state.batches.size(), 3u);
  EXPECT_EQ(r.state.batches[0].count, 12u);
  EXPECT_EQ(r.state.batches[1].first, 12u);
  EXPECT_EQ(r.state.batches[1].count, 6u);
  EXPECT_EQ(r.state.batches[1].scissor, (Rect{0, 0, 32, 64}));
  EXPECT_EQ(r.state.batches[2].count, 6u);
}

TEST(GpuTess, ShadowWithoutBlurExtendsAtLeastThreeTimesPointSix) {
  Scene s;
  s.shadow({2, 2, 2, 1}, {0, 0, 0, 0.5f}, 0, 0, 0, 0);
  Tess r;
  r.go(s);
  ASSERT_EQ(r.out.vertices.size(), 4u);
  const Vertex& v = r.out.vertices[0];
  EXPECT_FLOAT_EQ(v.pos[0], 16 - 1.8f);
  EXPECT_FLOAT_EQ(v.pos[1], 32 - 1.8f);
  EXPECT_EQ(v.kind, 2.0f);
  EXPECT_FLOAT_EQ(v.uv[1], 0.6f);
  EXPECT_EQ((std::vector<float>{v.extra[0], v.extra[1], v.extra[2], v.extra[3]}),
            (std::vector<float>{24, 40, 8, 8}));
}

TEST(GpuTess, ClippedQuadCarriesItsTextureCoordinates) {
  TessOutput out;
  push_clipped_quad(out, {5, 0, 10, 100}, {0, 0, 20, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1}, 1);
  ASSERT_EQ(out.vertices.size(), 4u);
  EXPECT_EQ(out.vertices[0].pos[0], 5.0f);
  EXPECT_FLOAT_EQ(out.vertices[0].uv[0], 0.25f);
  EXPECT_FLOAT_EQ(out.vertices[1].uv[0], 0.75f);
  TessOutput none;
  push_clipped_quad(none, {50, 0, 10, 100}, {0, 0, 20, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1}, 1);
  EXPECT_TRUE(none.vertices.empty());
}

}  // namespace
}  // namespace gfx::window::gpu
