/*
 * Checks how the scene walk turns a command list into draw items: transforms, opacity and clips
 * are applied on the way, and rotated boxes and paths come out as polygons. Tests build a Scene,
 * run it through a recording sink and inspect the items and the clip that came with them.
 * Coordinates are in cells, which are twice as tall as they are wide, and this shows in the stroke
 * and dash numbers. The later tests cover band culling, reuse of the walk's stacks, and non-finite
 * input.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/resolve.h"

namespace gfx::scene {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The clip that the walks start from unless a test passes its own.
const Rect kSeed{0, 0, 80, 24};

// Keeps every item (text copied out of the scene) and a copy of the clip it came with.
class Recorder : public ResolveSink {
 public:
  // One recorded draw call. The clip is a copy, but its paths are shared pointers, so holding an
  // Entry keeps those paths alive.
  struct Entry {
    ResolvedItem item;
    std::string text;
    ClipEntry clip;
  };
  std::vector<Entry> got;

  void draw(ResolvedItem& item, const ClipEntry& clip) override {
    // The text has to be taken before the item is moved, because t points into the item.
    std::string text;
    if (auto* t = std::get_if<item::Text>(&item)) text = std::string(t->text);
    got.push_back({std::move(item), std::move(text), clip});
  }
  // Throws on a missing index or on an item of another type, so an unexpected kind of item fails
  // the test instead of being misread.
  template <class T>
  const T& at(std::size_t i) const {
    return std::get<T>(got.at(i).item);
  }
};

// Items can point into the scene, as images do with their bitmap, so the scene must outlive the
// returned recorder.
Recorder walk(const Scene& s, Rect seed = kSeed, float tol = 0.05f) {
  Recorder r;
  resolve_cells(s.commands, seed, tol, r);
  return r;
}

Rgba rgba(float a) { return Rgba{0.2f, 0.4f, 0.6f, a}; }

// The box around the points of the given polylines. fmin and fmax skip NaN coordinates. Without
// points the size comes out as minus infinity, which no expected rectangle matches.
Rect bounds_of(const std::vector<Polyline>& lines) {
  float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
  for (const Polyline& l : lines)
    for (Vec2 p : l) {
      x0 = std::fmin(x0, p.x);
      y0 = std::fmin(y0, p.y);
      x1 = std::fmax(x1, p.x);
      y1 = std::fmax(y1, p.y);
    }
  return {x0, y0, x1 - x0, y1 - y0};
}

TEST(Resolve, FillRectUnderTranslateKeepsRadiusUnderRotationBecomesQuad) {
  Scene s;
  s.push_transform(Affine::translate(3, 4));
  s.fill_rounded_rect({0, 0, 2, 1}, rgba(1), 0.5f);
  s.pop_transform();
  // This matrix maps (x, y) to (-y, x), so the corner (2, 1) lands on (-1, 2).
  s.push_transform(Affine{0, 1, -1, 0, 0, 0});  // 90 degrees
  s.fill_rounded_rect({0, 0, 2, 1}, rgba(1), 0.5f);
  s.border({0, 0, 2, 1}, rgba(1));
  const Recorder r = walk(s);
  ASSERT_EQ(r.got.size(), 3u);
  EXPECT_EQ(r.at<item::Rectangle>(0).rect, (Rect{3, 4, 2, 1}));
  EXPECT_EQ(r.at<item::Rectangle>(0).radius, 0.5f);
  const auto& poly = r.at<item::Polygons>(1);
  EXPECT_EQ(poly.fill_rule, 0);
  ASSERT_EQ(poly.polylines.size(), 1u);
  // The rotated box is a closed outline with the first point repeated at the end. It has square
  // corners: the radius of 0.5 is not carried over.
  EXPECT_EQ(poly.polylines[0], (Polyline{{0, 0}, {0, 2}, {-1, 2}, {-1, 0}, {0, 0}}));
  // Borders stay borders whatever the transform, with the bounding box.
  EXPECT_EQ(r.at<item::Border>(2).rect, (Rect{-1, 0, 1, 2}));
}

TEST(Resolve, OpacityStacksMultiplyAndClamp) {
  const struct {
    const char* name;
    std::vector<float> pushes;
    float alpha, expected;
  } cases[] = {
      {"nested_halves", {0.5f, 0.5f}, 0.8f, 0.2f},
      {"above_one_clamped", {3}, 0.8f, 0.8f},
      {"negative_clamped_to_zero", {-1}, 0.8f, 0.0f},
      {"nan_opacity_counts_as_full", {kNaN}, 0.8f, 0.8f},
      {"exactly_one_leaves_alpha", {1}, 0.8f, 0.8f},
      {"no_opacity", {}, 0.3f, 0.3f},
  };
  // Two halves give 0.8 * 0.5 * 0.5 = 0.2. An opacity of -1 counts as 0, and the rectangle is
  // still emitted, fully transparent.
  for (const auto& c : cases) {
    Scene s;
    for (float o : c.pushes) s.push_opacity(o);
    s.fill_rect({0, 0, 1, 1}, rgba(c.alpha));
    const Recorder r = walk(s);
    ASSERT_EQ(r.got.size(), 1u) << c.name;
    const Rgba got = r.at<item::Rectangle>(0).color;
    EXPECT_FLOAT_EQ(got.a, c.expected) << c.name;
    EXPECT_EQ(got.r, 0.2f) << c.name << ": opacity never touches red, green, blue";
  }
  // Popping restores the enclosing opacity.
  Scene s;
  s.push_opacity(0.5f);
  s.pop_opacity();
  // A rectangle without area still produces an item, so the tests can use one as a probe for the
  // current opacity or clip.
  s.fill_rect({}, rgba(0.8f));
  EXPECT_FLOAT_EQ(walk(s).at<item::Rectangle>(0).color.a, 0.8f);
}

TEST(Resolve, DimTextSquaresItsAlpha) {
  const struct {
    float alpha, opacity;
    bool dim;
    float expected;
  } cases[] = {
      {1, 1, true, 0.55f},
      {0.5f, 1, true, 0.1375f},
      {1, 0.5f, true, 0.1375f},
      {0.5f, 1, false, 0.5f},
  };
  // For dim text the product of alpha and opacity is squared and then scaled by 0.55: 0.5 gives
  // 0.25 * 0.55 = 0.1375, whether the half comes from the colour or from the opacity. Text that is
  // not dim keeps the plain product.
  for (const auto& c : cases) {
    Scene s;
    // Scales by 2 and then shifts by 1, so the position (3, 4) becomes (7, 9).
    s.push_transform(Affine{2, 0, 0, 2, 1, 1});
    s.push_opacity(c.opacity);
    s.text(cmd::Text{"hi", {3, 4}, rgba(c.alpha), 1.5f, 7, true, false, true, c.dim});
    const Recorder r = walk(s);
    const auto& t = r.at<item::Text>(0);
    EXPECT_FLOAT_EQ(t.color.a, c.expected) << c.alpha << " " << c.opacity;
    EXPECT_EQ(t.pos, (Vec2{7, 9}));
    EXPECT_EQ(t.size, 1.5f) << "size is not transformed";
    EXPECT_EQ(t.font, 7);
    EXPECT_TRUE(t.bold);
    EXPECT_FALSE(t.italic);
    EXPECT_TRUE(t.underline);
    EXPECT_EQ(r.got[0].text, "hi");
  }
}

TEST(Resolve, ShadowBelowOneStepIsDroppedAndRotatedShadowIsASolidBox) {
  const struct {
    const char* name;
    float alpha, opacity;
    std::size_t items;
  } cases[] = {
      {"just_below_threshold", 0.0039f, 1, 0},
      {"just_above_threshold", 0.004f, 1, 1},
      {"opacity_brings_it_below", 0.006f, 0.5f, 0},
      {"nan_alpha", kNaN, 1, 0},
  };
  // The cut lies between 0.0039 and 0.004 and applies after opacity: 0.006 * 0.5 = 0.003 is
  // dropped. A NaN alpha is dropped as well.
  for (const auto& c : cases) {
    Scene s;
    s.push_opacity(c.opacity);
    s.shadow({1, 1, 4, 2}, rgba(c.alpha), 0.5f, 2, 0.25f, 0.5f);
    EXPECT_EQ(walk(s).got.size(), c.items) << c.name;
  }
  Scene s;
  s.push_transform(Affine::translate(10, 0));
  s.shadow({1, 1, 4, 2}, rgba(1), 0.5f, 2, 0.25f, 0.5f);
  // Pushed inside the translation, which is still in force, so points are rotated first and then
  // moved 10 to the right.
  s.push_transform(Affine{0, 1, -1, 0, 0, 0});
  s.shadow({1, 1, 4, 2}, rgba(1), 0.5f, 2, 0.25f, 0.5f);
  // A quarter of the blur would be 10, but growth stops at 1: the box becomes (0, 0, 6, 4), which
  // rotates to x -4..0 and y 0..6 before the shift by 10.
  s.shadow({1, 1, 4, 2}, rgba(1), 0.5f, 40, 0, 0);
  const Recorder r = walk(s);
  ASSERT_EQ(r.got.size(), 3u);
  const auto& sh = r.at<item::Shadow>(0);
  EXPECT_EQ(sh.rect, (Rect{11, 1, 4, 2})) << "box not offset or grown";
  EXPECT_EQ(sh.radius, 0.5f);
  EXPECT_EQ(sh.blur, 2.0f);
  EXPECT_EQ(sh.dx, 0.25f);
  EXPECT_EQ(sh.dy, 0.5f);
  // g = min(2 * 0.25, 1) = 0.5: box (1.25 - 0.5, 1.5 - 0.5, 5, 3), rotated, then shifted by 10.
  EXPECT_EQ(bounds_of(r.at<item::Polygons>(1).polylines), (Rect{10 - 4, 0.75f, 3, 5}));
  // Growth is capped at 1 cell.
  EXPECT_EQ(bounds_of(r.at<item::Polygons>(2).polylines), (Rect{10 - 4, 0, 4, 6}));
}

TEST(Resolve, PathFillComesBeforeStrokeAndStrokeIsAlwaysNonZero) {
  Scene s;
  // The last argument is the fill rule. It reaches the fill item as 1, while the stroke item gets
  // 0 regardless.
  s.fill_stroke_path(path::Path::rect({1, 1, 4, 4}), rgba(0.5f), Stroke{{}, rgba(1), 0.2f, 0, LineCap::Butt}, 1);
  s.fill_stroke_path_default(path::Path::rect({1, 1, 4, 4}), std::nullopt, std::nullopt);
  s.stroke_path(path::Path{}.move_to(0, 0).line_to(1, 0), 0.5f, rgba(1));
  const Recorder r = walk(s);
  ASSERT_EQ(r.got.size(), 3u) << "a path with neither fill nor stroke yields nothing";
  const auto& fill = r.at<item::Polygons>(0);
  const auto& stroke = r.at<item::Polygons>(1);
  EXPECT_EQ(fill.fill_rule, 1);
  EXPECT_EQ(fill.color.a, 0.5f);
  EXPECT_EQ(fill.polylines, (std::vector<Polyline>{{{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}}}));
  EXPECT_EQ(stroke.fill_rule, 0);
  EXPECT_EQ(stroke.color.a, 1.0f);
  // The closed square has four edges with one quad each and four corners with two miter pieces
  // each: 4 + 8 = 12.
  EXPECT_EQ(stroke.polylines.size(), 12u) << "four quads, four miter pairs";
  EXPECT_EQ(r.at<item::Polygons>(2).fill_rule, 0);
}

// A cell is twice as tall as it is wide, so a stroke of width 1 covers one cell sideways but half
// a cell vertically: x 1.5..2.5 around x = 2, and y 1.75..2.25 around y = 2. Butt caps add nothing
// to the length.
TEST(Resolve, StrokeWidthIsMeasuredInCellWidths) {
  const struct {
    const char* name;
    path::Path path;
    Rect expected;
  } cases[] = {
      {"vertical_line_one_wide", path::Path{}.move_to(2, 0).line_to(2, 4), {1.5f, 0, 1, 4}},
      {"horizontal_line_half_tall", path::Path{}.move_to(0, 2).line_to(4, 2), {0, 1.75f, 4, 0.5f}},
  };
  for (const auto& c : cases) {
    Scene s;
    s.stroke_path_with(c.path, Stroke{{}, rgba(1), 1, 0, LineCap::Butt});
    const Recorder r = walk(s);
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(bounds_of(r.at<item::Polygons>(0).polylines), c.expected) << c.name;
  }
}

TEST(Resolve, DashLengthsAreCellWidthsInBothDirections) {
  // Pattern [2, 2]: along x a dash spans 2 cells; along y it spans 1 cell (2 cell widths).
  const struct {
    const char* name;
    path::Path path;
    std::vector<Rect> dashes;
  } cases[] = {
      {"horizontal", path::Path{}.move_to(0, 1).line_to(8, 1), {{0, 0.75f, 2, 0.5f}, {4, 0.75f, 2, 0.5f}}},
      {"vertical", path::Path{}.move_to(1, 0).line_to(1, 4), {{0.5f, 0, 1, 1}, {0.5f, 2, 1, 1}}},
  };
  // The vertical line is 4 cells long, which is 8 cell widths, so its dashes cover rows 0..1 and
  // 2..3. Both lines end exactly at the end of a gap, and no empty piece may follow. Each dash is
  // a separate polyline of the same item.
  for (const auto& c : cases) {
    Scene s;
    s.stroke_path_with(c.path, Stroke{{2, 2}, rgba(1), 1, 0, LineCap::Butt});
    const Recorder r = walk(s);
    ASSERT_EQ(r.got.size(), 1u);
    const auto& pieces = r.at<item::Polygons>(0).polylines;
    ASSERT_EQ(pieces.size(), c.dashes.size()) << c.name;
    for (std::size_t i = 0; i < pieces.size(); ++i)
      EXPECT_EQ(bounds_of({pieces[i]}), c.dashes[i]) << c.name << " dash " << i;
  }
}

// The clip, transform and opacity stacks start with a base entry that unmatched pops must leave in
// place. The second pop after the push repeats this check once the transform stack has been used.
TEST(Resolve, ExtraPopsNeverRemoveTheSeeds) {
  Scene s;
  s.pop_clip();
  s.pop_clip();
  s.pop_clip();
  s.pop_transform();
  s.pop_opacity();
  s.push_transform(Affine::translate(1, 1));
  s.pop_transform();
  s.pop_transform();
  s.fill_rect({1, 2, 3, 4}, rgba(0.5f));
  const Recorder r = walk(s);
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.at<item::Rectangle>(0).rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(r.at<item::Rectangle>(0).color.a, 0.5f);
  EXPECT_EQ(r.got[0].clip.rect, kSeed);
  EXPECT_TRUE(r.got[0].clip.paths.empty());
}

TEST(Resolve, ClipRectanglesIntersectAndFloorAtZero) {
  const struct {
    const char* name;
    Rect seed;
    std::vector<Rect> pushes;
    Affine m;
    Rect expected;
  } cases[] = {
      {"outside_keeps_position_zero_size", {0, 0, 8, 8}, {{10, 10, 5, 5}}, {}, {10, 10, 0, 0}},
      {"nested_intersection", {0, 0, 80, 24}, {{2, 2, 10, 10}, {5, 0, 20, 6}}, {}, {5, 2, 7, 4}},
      {"transformed_before_intersecting", {0, 0, 80, 24}, {{0, 0, 2, 2}}, Affine{2, 0, 0, 2, 1, 1}, {1, 1, 4, 4}},
      {"nan_rect_takes_clip_values", {0, 0, 8, 8}, {{kNaN, kNaN, kNaN, kNaN}}, {}, {0, 0, 8, 8}},
  };
  for (const auto& c : cases) {
    Scene s;
    // The transform must come before the clips because a clip rectangle is mapped by the transform
    // in force when it is pushed.
    s.push_transform(c.m);
    for (const Rect& r : c.pushes) s.push_clip_rect(r);
    s.fill_rect({}, rgba(1));
    const Recorder r = walk(s, c.seed);
    EXPECT_EQ(r.got.at(0).clip.rect, c.expected) << c.name;
  }
}

TEST(Resolve, ClipPathsAreSharedByReferenceAndOutliveTheWalkWhileHeld) {
  Scene s;
  s.push_clip_path(path::Path::rect({1, 1, 4, 4}));
  s.fill_rect({}, rgba(1));
  s.push_clip_rect({2, 2, 10, 10});
  s.fill_rect({}, rgba(1));
  // Clip rectangles and clip paths share one stack, so the three pops that follow undo the path,
  // the rectangle and the path again.
  s.push_clip_path(path::Path{});
  s.fill_rect({}, rgba(1));
  s.pop_clip();
  s.pop_clip();
  s.pop_clip();
  s.fill_rect({}, rgba(1));
  const Recorder r = walk(s, {0, 0, 8, 8});
  ASSERT_EQ(r.got.size(), 4u);
  const ClipEntry& a = r.got[0].clip;
  const ClipEntry& b = r.got[1].clip;
  const ClipEntry& c = r.got[2].clip;
  ASSERT_EQ(a.paths.size(), 1u);
  EXPECT_EQ(a.rect, (Rect{1, 1, 4, 4}));
  EXPECT_EQ(*a.paths[0], (std::vector<Polyline>{{{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}}}));
  ASSERT_EQ(b.paths.size(), 1u);
  EXPECT_EQ(b.paths[0].get(), a.paths[0].get()) << "a clip rect under a clip path shares the path";
  // The path's box (1, 1)..(5, 5) meets the pushed rectangle (2, 2)..(12, 12) in (2, 2)..(5, 5).
  EXPECT_EQ(b.rect, (Rect{2, 2, 3, 3}));
  // An empty clip path still joins the list and empties the rectangle.
  ASSERT_EQ(c.paths.size(), 2u);
  EXPECT_TRUE(c.paths[1]->empty());
  EXPECT_EQ(c.rect, (Rect{2, 2, 0, 0}));
  EXPECT_TRUE(r.got[3].clip.paths.empty());
  // The recorder's copies keep the walk's clip paths alive after the walk has returned.
  EXPECT_GE(a.paths[0].use_count(), 3);
}

TEST(Resolve, PushedTransformWorksInsideTheEnclosingOne) {
  Scene s;
  s.push_transform(Affine::translate(10, 0));
  // The inner scale applies first and the outer shift after it: (1, 1) goes to (2, 2) and then to
  // (12, 2). The other order would give (22, 2).
  s.push_transform(Affine{2, 0, 0, 2, 0, 0});
  s.fill_rect({1, 1, 1, 1}, rgba(1));
  s.pop_transform();
  s.fill_rect({1, 1, 1, 1}, rgba(1));
  const Recorder r = walk(s);
  EXPECT_EQ(r.at<item::Rectangle>(0).rect, (Rect{12, 2, 2, 2}));
  EXPECT_EQ(r.at<item::Rectangle>(1).rect, (Rect{11, 1, 1, 1}));
}

TEST(Resolve, ImageCarriesOpacityAndBorrowsTheBitmap) {
  Scene s;
  s.push_opacity(0.25f);
  s.image({1, 1, 2, 2}, *bitmap::Bitmap::from_rgba(1, 1, bitmap::Bytes{1, 2, 3, 4}));
  const Recorder r = walk(s);
  const auto& im = r.at<item::Image>(0);
  EXPECT_EQ(im.opacity, 0.25f);
  EXPECT_EQ(im.rect, (Rect{1, 1, 2, 2}));
  // The opacity push is command 0, so the image is command 1. Equal addresses show that the item
  // refers to the scene's bitmap and holds no copy.
  EXPECT_EQ(im.bitmap, &std::get<cmd::Image>(s.commands[1]).bitmap);
}

TEST(Resolve, CpuBandWithoutAreaCallsNothing) {
  Scene s;
  s.fill_rect({0, 0, 1, 1}, rgba(1));
  // Zero height, zero width, a negative width and a NaN width. NaN compares false with everything,
  // so a check written as "width <= 0" would let it through.
  for (Rect band : {Rect{0, 0, 10, 0}, Rect{0, 0, 0, 10}, Rect{0, 0, -1, 10}, Rect{0, 0, kNaN, 10}}) {
    Recorder r;
    resolve_cpu(s.commands, band, r);
    EXPECT_TRUE(r.got.empty());
  }
  Recorder r;
  // The band becomes the starting clip. The rectangle at rows 0..1 lies outside rows 4..6 and is
  // still passed on; being outside does not drop a rectangle the way it drops a path.
  resolve_cpu(s.commands, {0, 4, 10, 2}, r);
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].clip.rect, (Rect{0, 4, 10, 2}));
}

// A CPU band drops paths that cannot reach its clip before flattening them; anything that may
// reach it (by its control points, its stroke width, or NaN) still comes through.
TEST(Resolve, CpuBandDropsPathsOutsideItsClip) {
  const Rect band{0, 10, 40, 2};  // rows 10..12 in cells
  struct Case {
    const char* name;
    path::Path path;
    float stroke_width;  // 0: filled
    bool kept;
  };
  // Culling may keep too much but must not lose anything visible. The square ending at 9.5 is kept
  // although the band starts at 10. The line of width 1 paints about y 4.75..5.25 and is kept too,
  // while width 0.1 in the same place is dropped. The quadratic curve has end points at y 0 but
  // peaks at 15, so end points alone would misjudge it.
  const Case cases[] = {
      {"far above", path::Path::rect({2, 0, 5, 3}), 0, false},
      {"far below", path::Path::rect({2, 20, 5, 3}), 0, false},
      {"right of the band", path::Path::rect({50, 10, 5, 1}), 0, false},
      {"inside", path::Path::rect({2, 10.5f, 5, 1}), 0, true},
      {"within the margin", path::Path::rect({2, 5, 5, 4.5f}), 0, true},
      {"a control point reaches in", path::Path{}.move_to(0, 0).quad_to(5, 30, 10, 0), 0, true},
      {"a wide stroke reaches in", path::Path{}.move_to(0, 5).line_to(10, 5), 1.0f, true},
      {"a thin stroke does not", path::Path{}.move_to(0, 5).line_to(10, 5), 0.1f, false},
      {"NaN point", path::Path{}.move_to(0, kNaN).line_to(10, 0), 0, true},
  };
  for (const Case& c : cases) {
    Scene s;
    if (c.stroke_width > 0) s.stroke_path(c.path, c.stroke_width, rgba(1));
    else s.fill_path_ref(c.path, rgba(1));
    Recorder r;
    resolve_cpu(s.commands, band, r);
    EXPECT_EQ(!r.got.empty(), c.kept) << c.name;
    // Other walks keep every path.
    Recorder all;
    resolve_cells(s.commands, band, 0.2f, all);
    EXPECT_FALSE(all.got.empty()) << c.name;
  }
}

TEST(Resolve, ReusedStacksStartCleanAndReleaseLeftoverClipPaths) {
  // Shared by both walks below, so anything the first one leaves behind could leak into the
  // second.
  ResolveStacks stacks;
  Scene open;
  // This clip, the transform and the opacity are left unpopped on purpose, so they are still on
  // the stacks when the first walk ends.
  open.push_clip_path(path::Path::rect({0, 0, 2, 2}));
  open.push_transform(Affine::translate(5, 5));
  open.push_opacity(0.5f);
  open.fill_rect({0, 0, 1, 1}, rgba(1));
  // A weak pointer watches the path without keeping it alive.
  std::weak_ptr<const std::vector<Polyline>> leftover;
  {
    // The recorder lives in an inner block because its clip copy also owns the path. Once it is
    // gone, the stacks are what keeps the path alive.
    Recorder r;
    resolve_gpu(open.commands, kSeed, 0.05f, stacks, r);
    leftover = r.got.at(0).clip.paths.at(0);
  }
  EXPECT_FALSE(leftover.expired()) << "the stacks still hold the unpopped clip";
  Scene plain;
  plain.fill_rect({0, 0, 1, 1}, rgba(1));
  Recorder r;
  // Starting a new walk must clear the stacks: the old path is freed, and the rectangle comes out
  // without the shift by 5 or the half opacity.
  resolve_gpu(plain.commands, kSeed, 0.05f, stacks, r);
  EXPECT_TRUE(leftover.expired());
  EXPECT_EQ(r.at<item::Rectangle>(0).rect, (Rect{0, 0, 1, 1}));
  EXPECT_EQ(r.at<item::Rectangle>(0).color.a, 1.0f);
  EXPECT_TRUE(r.got[0].clip.paths.empty());
}

TEST(Resolve, NonFiniteAndAbsurdGeometryFinishesWithBoundedOutput) {
  Scene s;
  const float bad[] = {kNaN, kInf, -kInf, 1e30f, -1e30f};
  // Nothing is popped in this loop, so the stacks deepen and each later value works under the bad
  // transforms, clips and opacities of the earlier ones.
  for (float v : bad) {
    s.push_transform(Affine{v, 0, 0, 1, 0, 0});
    s.push_transform(Affine{1, v, v, 1, v, v});
    s.push_clip_rect({v, v, v, v});
    s.push_clip_path(path::Path::circle(v, 0, v));
    s.fill_rounded_rect({0, 0, v, v}, rgba(1), v);
    s.shadow({v, 0, 1, 1}, rgba(1), v, v, v, v);
    s.text(cmd::Text{"x", {v, v}, rgba(v), v, 0, false, false, false, true});
    s.fill_stroke_path(path::Path{}.move_to(0, 0).cubic_to(v, v, v, 0, v, 1).line_to(v, v),
                       rgba(1), Stroke{{1, 1}, rgba(1), v, v, LineCap::Round}, 0);
    // Dashes of 0.1 along a line of length 1e30 would mean some 5e30 pieces if it were cut up in
    // full, so dashing needs a limit.
    s.stroke_path_with(path::Path{}.move_to(0, 0).line_to(v, 0), Stroke{{0.1f, 0.1f}, rgba(1), 0.1f, 0, LineCap::Square});
    s.push_opacity(v);
  }
  Recorder r;
  // The flattening tolerance is NaN as well, so curve subdivision cannot rely on a comparison with
  // it to stop.
  resolve_text(s.commands, kSeed, kNaN, r);
  std::size_t points = 0;
  for (const auto& e : r.got)
    if (auto* p = std::get_if<item::Polygons>(&e.item))
      for (const Polyline& l : p->polylines) points += l.size();
  // The walk must still emit items; dropping the whole scene would satisfy the point limit without
  // showing anything.
  EXPECT_GT(r.got.size(), 0u);
  EXPECT_LT(points, 20'000'000u);
}

}  // namespace
}  // namespace gfx::scene
