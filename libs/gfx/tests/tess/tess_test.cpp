// GPU tessellation of rectangles, borders and shadows, without a device: exact vertices,
// indices and batches at zoom 4 (a cell is 8 x 16 pixels).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "gfx/path.h"
#include "gfx/scene.h"
#include "gfx/atlas.h"
#include "gfx/glyph.h"
#include "gfx/stroke.h"
#include "window/gpu/tessellate.h"

namespace gfx::window::gpu {
namespace {

// Builds small scenes in cell units, runs them through the tessellator and compares the resulting
// floats, indices and batches with hand-worked values. Most tests fill a Scene, set the sources
// the commands need, call go once and then read the output buffers and the state. Text needs a
// glyph atlas and images need a UV map or video slot, so those must be in place before go. Clipped
// quads, polygon filling and buffer trimming are also exercised by direct calls. Size checks come
// before indexed reads, so a missing quad fails the test instead of reading past the end.
struct Tess {
  TessOutput out;
  TessState state;
  TessSources src;
  void go(const Scene& s, float w = 800, float h = 600) { tessellate(s.commands, w, h, 4, src, out, state); }
};

TEST(GpuTess, EmptySceneGivesNothingAndAZeroDebugLine) {
  Tess r;
  r.go(Scene{});
  EXPECT_TRUE(r.out.vertices.empty());
  EXPECT_TRUE(r.out.indices.empty());
  EXPECT_TRUE(r.state.batches.empty());
  // The whole string is compared, so spacing and the final newline are part of the expected
  // format.
  EXPECT_EQ(tess_debug_line({}, 0), "tess: rect=0(0v) border=0(0v) text=0(0v) poly=0(0v) image=0(0v) -> 0 verts\n");
}

TEST(GpuTess, RectangleIsOneQuadInOneBatch) {
  Scene s;
  s.fill_rect({0, 0, 2, 1}, {1, 0, 0, 1});
  Tess r;
  r.go(s);
  ASSERT_EQ(r.out.vertices.size(), 4u);
  // Corners run top left, top right, bottom right, bottom left: 2 x 1 cells become 16 x 16 pixels.
  // Other tests rely on this order when they take vertices 0 and 2 as opposite corners.
  const float want[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.out.vertices[i].pos[0], want[i][0]);
    EXPECT_EQ(r.out.vertices[i].pos[1], want[i][1]);
    EXPECT_EQ(r.out.vertices[i].kind, 0.0f);
    EXPECT_EQ(r.out.vertices[i].uv[0], 0.0f);
  }
  EXPECT_EQ(r.out.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(r.state.batches.size(), 1u);
  // With no clip pushed, the scissor is the whole 800 x 600 target passed by go.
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
  // Each row is x, y, width, height. The box spans 24 x 32 pixels from (8, 16), and its one-pixel
  // edges lie inside it: the bottom at 16 + 32 - 1 = 47, the right at 8 + 24 - 1 = 31.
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
  // Two segments give 3 points a corner, 12 in all. The fan has a centre plus 12 vertices, and the
  // ring adds 2 x 12, so 13 + 24 = 37.
  EXPECT_EQ(r.out.vertices.size(), 37u);
  // 12 fan triangles take 36 indices and 12 ring quads take 72.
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
  // Points on one outline: four corners, each with one point more than its segments. The count is
  // taken at the band's outer radius, 8 px plus half the line, and all three rings share it.
  const size_t k = 4 * (raster::corner_segments(0.7f + 8.0f) + 1);
  EXPECT_EQ(r.out.vertices.size(), 3 * 2 * k);
  EXPECT_EQ(r.out.indices.size(), 3 * 6 * k);
  // The outer fringe fades out, the band is solid, the inner fringe fades in.
  EXPECT_EQ(r.out.vertices[1].color[3], 0.0f);
  // Each ring holds 2k vertices, so the rings start at 0, 2k and 4k. Within a ring even vertices
  // are the inner side and odd ones the outer, which is why the fringes are probed at 1 and at 4k.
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
  // The first two rectangles share a scissor and merge into 12 indices. The last one has the first
  // batch's scissor again but still gets its own batch, because the clipped draw lies between
  // them.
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
  // Zero blur is raised to 0.6, and the quad reaches three times that, 1.8 pixels, beyond the
  // box's corner at (16, 32).
  EXPECT_FLOAT_EQ(v.pos[0], 16 - 1.8f);
  EXPECT_FLOAT_EQ(v.pos[1], 32 - 1.8f);
  EXPECT_EQ(v.kind, 2.0f);
  EXPECT_FLOAT_EQ(v.uv[1], 0.6f);
  // Centre and half size of the unexpanded box in pixels: 16 + 8, 32 + 8, then 8 and 8.
  EXPECT_EQ((std::vector<float>{v.extra[0], v.extra[1], v.extra[2], v.extra[3]}),
            (std::vector<float>{24, 40, 8, 8}));
}

TEST(GpuTess, ClippedQuadCarriesItsTextureCoordinates) {
  TessOutput out;
  // The clip keeps x from 5 to 15 of a quad 20 wide, so u must run from 5/20 to 15/20. Without
  // this adjustment the cut image would be squeezed instead of cropped.
  push_clipped_quad(out, {5, 0, 10, 100}, {0, 0, 20, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1}, VertexKind::Image);
  ASSERT_EQ(out.vertices.size(), 4u);
  EXPECT_EQ(out.vertices[0].pos[0], 5.0f);
  EXPECT_FLOAT_EQ(out.vertices[0].uv[0], 0.25f);
  EXPECT_FLOAT_EQ(out.vertices[1].uv[0], 0.75f);
  TessOutput none;
  // A clip starting at x = 50 misses the quad, which ends at 20, so not even a degenerate quad may
  // be added.
  push_clipped_quad(none, {50, 0, 10, 100}, {0, 0, 20, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1}, VertexKind::Image);
  EXPECT_TRUE(none.vertices.empty());
}


// The creation atlas: printable ASCII at zoom 4 (256 x 192 texels, 32 slots a row, 3 rows a band).
GlyphAtlasRecord ascii_atlas() {
  GlyphAtlasRecord g;
  g.chars = font::ascii_charset();
  g.cell_slots = font::cell_atlas_slots(g.chars).slots;
  g.cols = 32;
  g.band = 3;
  g.width = 256;
  // 192 texels are 12 rows of 16, enough for four bands of three rows.
  g.height = 192;
  g.zoom = 4;
  return g;
}

// Returns quad q as x, y, width and height, from its opposite corners. It assumes four vertices
// per quad and that quad q exists.
std::vector<float> quad_at(const TessOutput& out, size_t q) {
  const Vertex& a = out.vertices[q * 4];
  const Vertex& c = out.vertices[q * 4 + 2];
  return {a.pos[0], a.pos[1], c.pos[0] - a.pos[0], c.pos[1] - a.pos[1]};
}

struct TextCase {
  const char* name;
  scene::cmd::Text text;
  std::vector<std::vector<float>> quads;
};

TEST(GpuTessText, CellFontGlyphsArePlacedAsOnTheCpu) {
  const GlyphAtlasRecord atlas = ascii_atlas();
  // Expected boxes are in pixels. At size 0.5 the glyph is 4 x 8: centred in the 8-pixel cell it
  // starts at x = (8 - 4) / 2 = 2, and resting on the bottom at y = 16 - 8 = 8.
  const std::vector<TextCase> cases = {
      {"a space advances without a quad", {"a b", {1, 1}, {1, 1, 1, 1}, 1, 0}, {{8, 16, 8, 16}, {24, 16, 8, 16}}},
      {"size 2 keeps the natural glyph, the advance grows", {"ab", {0, 0}, {1, 1, 1, 1}, 2, 0},
       {{0, 0, 8, 16}, {16, 0, 8, 16}}},
      {"size 0.5 is reduced, centred, on the cell's bottom", {"a", {0, 0}, {1, 1, 1, 1}, 0.5f, 0}, {{2, 8, 4, 8}}},
  };
  for (const TextCase& c : cases) {
    Scene s;
    s.text(c.text);
    Tess r;
    // Only the address is stored, so the atlas has to outlive the call to go.
    r.src.glyphs = &atlas;
    r.go(s);
    ASSERT_EQ(r.out.vertices.size(), c.quads.size() * 4) << c.name;
    for (size_t q = 0; q < c.quads.size(); ++q) EXPECT_EQ(quad_at(r.out, q), c.quads[q]) << c.name << " " << q;
  }
}

TEST(GpuTessText, StyleBandAndUnderline) {
  const GlyphAtlasRecord atlas = ascii_atlas();
  Scene s;
  scene::cmd::Text t{"a", {0, 0}, {1, 1, 1, 1}, 1, 0};
  t.bold = t.italic = t.underline = true;
  s.text(t);
  Tess r;
  r.src.glyphs = &atlas;
  r.go(s);
  ASSERT_EQ(r.out.vertices.size(), 8u);
  const uint32_t k = atlas.cell_slots.at(U'a');
  // Bold and italic together select the band after three others, hence 3 x 3 rows are skipped. The
  // slot's row k / 32 must stay an integer division, done before the cast.
  EXPECT_FLOAT_EQ(r.out.vertices[0].uv[1], static_cast<float>(k / 32 + 3 * 3) * 16 / 192);
  EXPECT_FLOAT_EQ(r.out.vertices[0].uv[0], static_cast<float>(k % 32) * 8 / 256);
  EXPECT_EQ(quad_at(r.out, 1), (std::vector<float>{0, 14, 8, 1}));  // 2s above the bottom, s high
}

TEST(GpuTessText, ProportionalGlyphsUseTheSubpixelVariant) {
  GlyphAtlasRecord atlas = ascii_atlas();
  // Only variants 1 and 3 are entered, at different atlas columns, so the u coordinate shows which
  // one was chosen. The last four numbers are width, height, left offset and top offset.
  for (uint8_t v : {1, 3}) atlas.glyph_map[{{U'A', 0, 0, 1, 8}, v}] = {static_cast<uint32_t>(5 + 10 * v), 200, 6, 10, 1, 3};
  // The entries sit at row 200, below the 192 rows of the ASCII atlas.
  atlas.height = 256;
  // The pen's fraction is cut into quarters: 0.3 gives variant 1 and 0.8 gives 3. Both glyphs
  // start at floor(pen) + 1 = 11, since the fraction is carried by the variant, not by the quad.
  for (const auto& [x_px, variant, left] : {std::tuple{10.3f, 1, 11.0f}, std::tuple{10.8f, 3, 11.0f}}) {
    Scene s;
    s.text({"A", {x_px / 8, 0}, {1, 1, 1, 1}, 1, 1});
    Tess r;
    r.src.glyphs = &atlas;
    r.go(s);
    ASSERT_EQ(r.out.vertices.size(), 4u) << x_px;
    EXPECT_EQ(quad_at(r.out, 0), (std::vector<float>{left, 3, 6, 10})) << x_px;
    EXPECT_FLOAT_EQ(r.out.vertices[0].uv[0], static_cast<float>(5 + 10 * variant) / 256) << x_px;
  }
}

TEST(GpuTessImage, AtlasVideoAndHole) {
  // The three bitmaps have identical pixels, so only their ids can tell them apart.
  const Bitmap in_atlas = *Bitmap::from_rgba(2, 2, bitmap::Bytes(16, 255));
  const Bitmap video = *Bitmap::from_rgba(2, 2, bitmap::Bytes(16, 255));
  const Bitmap unknown = *Bitmap::from_rgba(2, 2, bitmap::Bytes(16, 255));
  const std::unordered_map<uint64_t, UvRect> uvs{{in_atlas.id(), {0.1f, 0.2f, 0.3f, 0.4f}}};
  Scene s;
  s.image({0, 0, 1, 1}, in_atlas);
  s.image({1, 0, 1, 1}, video);
  s.image({2, 0, 1, 1}, unknown);
  Tess r;
  r.src.image_uvs = &uvs;
  r.src.video = VideoSlot{{0.25f, 0.25f}, {0.75f, 0.75f}, video.id(), VideoSlot::Tag::Nv12};
  r.go(s);
  ASSERT_EQ(r.out.vertices.size(), 8u);  // the unknown image draws nothing
  EXPECT_EQ(r.out.vertices[0].kind, 1.0f);
  EXPECT_FLOAT_EQ(r.out.vertices[0].uv[0], 0.1f);
  EXPECT_EQ(r.out.vertices[4].kind, 4.0f);
  EXPECT_TRUE(r.state.opaque_ranges.empty());
  Tess hole;
  hole.src = r.src;
  hole.src.video_hole = true;
  hole.go(s);
  // In hole mode the video quad is still emitted, but with zero alpha, and its indices 6 to 11 are
  // listed as an opaque range. The atlas image before it stays out of that range.
  ASSERT_EQ(hole.state.opaque_ranges.size(), 1u);
  EXPECT_EQ(hole.state.opaque_ranges[0].first, 6u);
  EXPECT_EQ(hole.state.opaque_ranges[0].count, 6u);
  EXPECT_EQ(hole.out.vertices[4].color[3], 0.0f);
}


TEST(GpuTessClipPath, ShapesAndQuadsStayInsideTheMask) {
  // A circle of radius 2 cells (16 x 32 pixels) around (4, 4) cells clips a rectangle and a glyph.
  const GlyphAtlasRecord atlas = ascii_atlas();
  Scene s;
  s.push_clip_path(path::Path::circle(4, 4, 2));
  s.fill_rect({0, 0, 8, 8}, {1, 0, 0, 1});
  s.text({"M", {3.5f, 3.5f}, {1, 1, 1, 1}, 1, 0});
  s.pop_clip();
  Tess r;
  r.src.glyphs = &atlas;
  r.go(s);
  ASSERT_FALSE(r.out.vertices.empty());
  // Every quad is one pixel high and lies within the circle's horizontal extent at its row.
  for (size_t q = 0; q < r.out.vertices.size() / 4; ++q) {
    const std::vector<float> b = quad_at(r.out, q);
    EXPECT_LE(b[3], 1.0f) << q;
    const float cy = (b[1] + 0.5f) / 16.0f - 4.0f;  // row centre, cells from the circle's centre
    // Half the circle's width at this row, in pixels, plus one pixel of tolerance. For the top row
    // at y = 32, cy is about -1.97 and half about 3.8. The max keeps the square root off negative
    // numbers for rows outside the circle.
    const float half = 2.0f * std::sqrt(std::max(0.0f, 1.0f - (cy / 2.0f) * (cy / 2.0f))) * 8.0f + 1.0f;
    EXPECT_GE(b[0], 32.0f - half) << q;
    EXPECT_LE(b[0] + b[2], 32.0f + half) << q;
  }
  // The glyph's pieces carry texture coordinates between its slot's corners.
  bool textured_piece = false;
  // Plain rectangles have u = 0, so a positive u can only come from the glyph.
  for (const Vertex& v : r.out.vertices) textured_piece = textured_piece || v.uv[0] > 0.0f;
  EXPECT_TRUE(textured_piece);
}

TEST(GpuTessTrim, CapacityBeyondFourTimesThePeakIsGivenBack) {
  TessState st;
  st.batches.resize(100);
  // Shrinking a vector's size keeps its capacity, which leaves room for 100 batches with 3 in use.
  st.batches.resize(3);
  trim_tess_state(st, false);
  EXPECT_GE(st.batches.capacity(), 100u);  // not due: only the mark rises
  // The mark records the size seen at the call, not the earlier 100.
  EXPECT_EQ(st.batches_mark, 3u);
  trim_tess_state(st, true);
  // 100 is more than 4 x 3, so the storage is replaced, while the three batches survive.
  EXPECT_EQ(st.batches.capacity(), 4u);  // the smallest power of two not below the peak
  EXPECT_EQ(st.batches.size(), 3u);
  st.polygon_scratch.resize(50);
  st.polygon_scratch.clear();
  trim_tess_state(st, true);
  // The scratch buffer is empty when trimmed, so its peak is zero and it gives up all its memory.
  EXPECT_EQ(st.polygon_scratch.capacity(), 0u);
}

TEST(GpuTessPolygons, HalfCoveredRowIsOneRunAtHalfAlpha) {
  // 10 pixels wide, rows 0.5 .. 1.0: two of the row's four sub-scanlines.
  Scene s;
  s.fill_path(path::Path::rect({0, 0.5f / 16, 10.0f / 8, 0.5f / 16}), {1, 0, 0, 1});
  TessOutput out;
  TessState state;
  tessellate(s.commands, 800, 600, 4, TessSources{}, out, state);
  ASSERT_EQ(out.vertices.size(), 4u);
  const Vertex& a = out.vertices[0];
  const Vertex& c = out.vertices[2];
  EXPECT_EQ((std::vector<float>{a.pos[0], a.pos[1], c.pos[0], c.pos[1]}), (std::vector<float>{0, 0, 10, 1}));
  // Two of four sub-scanlines cover half the row, which becomes 128 as a byte, hence 128/255
  // rather than exactly 0.5.
  EXPECT_FLOAT_EQ(a.color[3], 128.0f / 255.0f);
}

TEST(GpuTessPolygons, OpenPolygonPaintsNothingUnderNonZero) {
  TessOutput out;
  TessState state;
  // No edge leads back from (0, 20) to (0, 0). A scanline at y = 5 crosses only the slanted edge,
  // at x = 15, so no span has two ends.
  const std::vector<Polyline> open{{{0, 0}, {20, 0}, {0, 20}}};
  fill_polylines(out, state, open, 0, {0, 0, 100, 100}, {1, 1, 1, 1});
  EXPECT_TRUE(out.vertices.empty());
  std::vector<Polyline> closed = open;
  // Repeating the first point adds the left edge; the scanline at y = 5 now runs from x = 0 to 15.
  // Callers must close polygons themselves.
  closed[0].push_back({0, 0});
  fill_polylines(out, state, closed, 0, {0, 0, 100, 100}, {1, 1, 1, 1});
  EXPECT_FALSE(out.vertices.empty());
}

}  // namespace
}  // namespace gfx::window::gpu
