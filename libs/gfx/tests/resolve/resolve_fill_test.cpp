// The walk's polygon items feed the coverage rasteriser unchanged: fill rules, stroke pieces
// and clip paths as the CPU backend will see them.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/resolve.h"
#include "image/fill.h"
#include "image/pixel.h"
#include "raster/raster.h"

namespace gfx::scene {
namespace {

constexpr int kSize = 16;

class FillSink : public ResolveSink {
 public:
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kSize * kSize, 0);
  void draw(ResolvedItem& item, const ClipEntry& clip) override {
    auto* p = std::get_if<item::Polygons>(&item);
    if (!p) return;
    raster::ClipMask mask;
    if (!clip.paths.empty()) mask = raster::clip_mask(clip.paths, 1, 1, clip.rect);
    const image::PaintContext ctx{p->color, image::BandTarget{pixels, kSize, 0, kSize},
                                  clip.paths.empty() ? nullptr : &mask};
    image::fill_polygons(p->polylines, raster::fill_rule_from_byte(p->fill_rule), clip.rect, ctx);
  }
  uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSize + x)]; }
};

path::Path nested_squares() {
  path::Path p = path::Path::rect({1, 1, 12, 12});
  const path::Path inner = path::Path::rect({4, 4, 6, 6});
  p.segments.insert(p.segments.end(), inner.segments.begin(), inner.segments.end());
  return p;
}

TEST(ResolveFill, NestedSquaresShowAHoleOnlyWithEvenOdd) {
  const Rgba white{1, 1, 1, 1};
  const struct {
    const char* name;
    bool even_odd;
    uint32_t centre;
  } cases[] = {{"fill_path_even_odd_hole", true, 0}, {"fill_path_ref_non_zero_solid", false, 0xFFFFFF}};
  for (const auto& c : cases) {
    Scene s;
    if (c.even_odd) s.fill_path(nested_squares(), white);
    else s.fill_path_ref(nested_squares(), white);
    FillSink sink;
    resolve_cells(s.commands, {0, 0, kSize, kSize}, 0.05f, sink);
    EXPECT_EQ(sink.at(7, 7), c.centre) << c.name;
    EXPECT_EQ(sink.at(2, 2), 0xFFFFFFu) << c.name;
    EXPECT_EQ(sink.at(14, 14), 0u) << c.name;
  }
}

TEST(ResolveFill, StrokePiecesFillTheirUnionWithoutHoles) {
  // A zigzag with sharp miters and a closed ring: every pixel centre well inside the stroke
  // band along each edge's middle is painted fully.
  Scene s;
  s.stroke_path_with(path::Path{}.move_to(2, 3).line_to(8, 12).line_to(13, 2).line_to(14, 14),
                     Stroke{{}, Rgba{1, 1, 1, 1}, 3, 0, LineCap::Butt});
  FillSink sink;
  resolve_cells(s.commands, {0, 0, kSize, kSize}, 0.05f, sink);
  EXPECT_EQ(sink.at(5, 7), 0xFFFFFFu);   // middle of the first edge
  EXPECT_EQ(sink.at(10, 7), 0xFFFFFFu);  // middle of the second edge
  EXPECT_EQ(sink.at(8, 11), 0xFFFFFFu);  // at the join
  EXPECT_EQ(sink.at(1, 14), 0u);
}

TEST(ResolveFill, ClipPathFromTheWalkMasksTheFill) {
  Scene s;
  s.push_clip_path(path::Path::rect({0, 0, 8, 16}));
  s.fill_path_ref(path::Path::rect({0, 0, 16, 16}), Rgba{1, 1, 1, 1});
  s.pop_clip();
  FillSink sink;
  resolve_cells(s.commands, {0, 0, kSize, kSize}, 0.05f, sink);
  EXPECT_EQ(sink.at(3, 8), 0xFFFFFFu);
  EXPECT_EQ(sink.at(12, 8), 0u);
}

}  // namespace
}  // namespace gfx::scene
