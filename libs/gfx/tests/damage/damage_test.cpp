/*
 * Checks how the redraw area between two frames is worked out, from whole frames down to pixels.
 * Small builders make scene commands and shared scenes, and most tests are tables of named cases
 * whose expected value is nothing, a partial rectangle in cells, or a full redraw. The tests cover
 * frame comparison with its viewport cut, then the list diff, then the pieces underneath: command
 * bounds, command and scene equality, the damage history and the conversion from cells to pixels.
 * Results are compared exactly, except where shadow and text bounds allow a small tolerance.
 */
#include "gfx/damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace gfx::window::damage {
namespace {

namespace cmd = scene::cmd;
using Cmds = std::vector<SceneCmd>;

// NaN never compares equal to anything, itself included, and the equality and diff cases depend on
// that.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Red is the default paint and blue the changed one, so a case can alter a command without moving
// it.
const Rgba kRed{1, 0, 0, 1};
const Rgba kBlue{0, 0, 1, 1};

// The last field is the corner radius, left at 0 so that the bounds are the plain rectangle.
SceneCmd fill(Rect r, Rgba c = kRed) { return cmd::FillRect{r, c, 0}; }
SceneCmd push_tf(Affine a) { return cmd::PushTransform{a}; }
SceneCmd pop_tf() { return cmd::PopTransform{}; }
SceneCmd text(std::string s, Vec2 pos, float size = 1.0f) {
  cmd::Text t;
  t.text = std::move(s);
  t.pos = pos;
  t.size = size;
  return t;
}
// The radius is not set here and keeps the default of the command, since the bounds tests vary
// only blur and offset.
SceneCmd shadow(Rect r, float blur, float dx, float dy) {
  cmd::Shadow s;
  s.rect = r;
  s.color = Rgba{0, 0, 0, 0.5f};
  s.blur = blur;
  s.dx = dx;
  s.dy = dy;
  return s;
}
// Three corners and a close. Callers append a further line_to to get a path that differs only in
// its segments.
path::Path square() { return path::Path{}.move_to(0, 0).line_to(1, 0).line_to(1, 1).close(); }
// The stroke is absent and the fill is red with rule 0. The equality cases compare against exactly
// these values, so changing them here changes what those cases test.
SceneCmd path_cmd(path::Path p = square()) { return cmd::Path{std::move(p), std::nullopt, kRed, 0}; }
// Two by two texels of four bytes make the 16 bytes. Each call creates a separate image with its
// own identity, so two calls with the same v still give images that compare as different.
bitmap::Bitmap bitmap_2x2(uint8_t v = 0) {
  return bitmap::Bitmap::from_rgba(2, 2, bitmap::Bytes(16, v)).value();
}

// Each call allocates a new Scene. Two calls with the same commands therefore give equal content
// behind different pointers, which is what separates a rebuilt scene from a reused one in the
// tests below.
SharedScene make_scene(Cmds cmds, Rgba bg = Rgba{0, 0, 0, 1}) {
  auto s = std::make_shared<Scene>();
  s->commands = std::move(cmds);
  s->background = bg;
  return s;
}

// For bounds that come out of float arithmetic. The name is printed on failure because the tables
// run many cases through the same lines.
void expect_rect_near(const Rect& a, const Rect& b, const std::string& name) {
  EXPECT_NEAR(a.x, b.x, 1e-5) << name;
  EXPECT_NEAR(a.y, b.y, 1e-5) << name;
  EXPECT_NEAR(a.w, b.w, 1e-5) << name;
  EXPECT_NEAR(a.h, b.h, 1e-5) << name;
}

// ---------------------------------------------------------------------------------------------

TEST(Damage, ComputeComparesRecordBeforeCommands) {
  const Cmds base_cmds = {fill({2, 3, 4, 1})};
  const SharedScene prev_scene = make_scene(base_cmds);
  const PreviousFrame prev{prev_scene, 800, 600, 4};
  // The surface measured in cells: at zoom 4 a cell is 8 by 16 pixels, so 800 x 600 pixels give
  // 100 x 37.5 cells.
  const Rect viewport{0, 0, 100, 37.5f};
  struct Case {
    std::string name;
    // Null stands for having no earlier frame to compare with, which must give a full redraw.
    const PreviousFrame* prev;
    SharedScene scene;
    uint32_t w, h, zoom;
    Damage expected;
  };
  // The partial result is the changed box grown by one cell on each side: {2, 3, 4, 1} spans 2 to
  // 6 across and 3 to 4 down, which becomes 1 to 7 and 2 to 5, that is {1, 2, 6, 3}. A changed
  // background or an added path has no such box and redraws everything.
  const std::vector<Case> cases = {
      {"same shared scene", &prev, prev_scene, 800, 600, 4, Damage::nothing()},
      {"rebuilt identical scene", &prev, make_scene(base_cmds), 800, 600, 4, Damage::nothing()},
      {"new background", &prev, make_scene(base_cmds, Rgba{1, 1, 1, 1}), 800, 600, 4, Damage::full()},
      {"no previous frame", nullptr, prev_scene, 800, 600, 4, Damage::full()},
      {"other width", &prev, prev_scene, 801, 600, 4, Damage::full()},
      {"other height", &prev, prev_scene, 800, 599, 4, Damage::full()},
      {"other zoom", &prev, prev_scene, 800, 600, 5, Damage::full()},
      {"colour change is grown by a cell", &prev, make_scene({fill({2, 3, 4, 1}, kBlue)}), 800, 600, 4,
       Damage::partial({1, 2, 6, 3})},
      {"a path appended", &prev, make_scene({fill({2, 3, 4, 1}), path_cmd()}), 800, 600, 4, Damage::full()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compute(c.prev, c.scene, c.w, c.h, c.zoom, viewport), c.expected) << c.name;
}

// Growing comes before cutting. The box {0, 0, 1, 1} grows to {-1, -1, 3, 3} and is cut to {0, 0,
// 2, 2}. The box at x = 21 grows to start at x = 20, exactly the right edge of the viewport, so
// the overlap has no area and counts as nothing rather than as an empty partial.
TEST(Damage, ComputeCutsToTheViewport) {
  // 160 x 160 pixels at zoom 4, in cells of 8 by 16 pixels.
  const Rect viewport{0, 0, 20, 10};
  struct Case {
    std::string name;
    Rect changed;
    Damage expected;
  };
  const std::vector<Case> cases = {
      {"top-left corner", {0, 0, 1, 1}, Damage::partial({0, 0, 2, 2})},
      {"bottom-right corner", {19, 9, 1, 1}, Damage::partial({18, 8, 2, 2})},
      {"wholly outside", {40, 40, 2, 2}, Damage::nothing()},
      {"touching the edge from outside after growing", {21, 0, 1, 1}, Damage::nothing()},
      // Transforming a NaN corner spoils both of its coordinates: the whole viewport is redrawn.
      {"NaN origin spreads to the viewport", {kNaN, 2, 1, 1}, Damage::partial({0, 0, 20, 10})},
  };
  for (const Case& c : cases) {
    // Old and new scene hold the same rectangle in two colours, so the damage comes from that one
    // box alone.
    const SharedScene old_scene = make_scene({fill(c.changed, kRed)});
    const PreviousFrame prev{old_scene, 160, 160, 4};
    const Damage d = compute(&prev, make_scene({fill(c.changed, kBlue)}), 160, 160, 4, viewport);
    EXPECT_EQ(d, c.expected) << c.name;
  }
}

// The same scene pointer gives no damage without regard to the NaN. Once the scene is rebuilt, the
// NaN colour makes the command differ from its own copy, and its box {1, 1, 2, 2}, grown by a
// cell, is redrawn as {0, 0, 4, 4}.
TEST(Damage, NaNCommandsCountAsChangedUnlessTheSceneIsReused) {
  const Cmds cmds = {fill({1, 1, 2, 2}, Rgba{kNaN, 0, 0, 1})};
  const SharedScene s = make_scene(cmds);
  const PreviousFrame prev{s, 160, 160, 4};
  const Rect viewport{0, 0, 20, 10};
  EXPECT_EQ(compute(&prev, s, 160, 160, 4, viewport), Damage::nothing());
  EXPECT_EQ(compute(&prev, make_scene(cmds), 160, 160, 4, viewport), Damage::partial({0, 0, 4, 4}));
}

// The diff alone neither grows a box nor cuts it to a viewport, so a recoloured {2, 3, 4, 1} comes
// back unchanged. A changed path, image, clip, transform or opacity gives a full redraw, because
// its effect is not described by one command's box.
TEST(Damage, DiffOfEqualLengthLists) {
  const Affine shift10 = Affine::translate(10, 0);
  // The first four numbers are the scaling part and the last two the shift, so this doubles both
  // axes about the origin.
  const Affine scale2{2, 0, 0, 2, 0, 0};
  struct Case {
    std::string name;
    Cmds old_cmds, new_cmds;
    Damage expected;
  };
  // Old and new boxes are united: a move from {5, 5, 1, 1} to {7, 1, 2, 1} spans 5 to 9 across and
  // 1 to 6 down, giving {5, 1, 4, 5}. In the nested case the inner scale turns {2, 3, 4, 1} into
  // {4, 6, 8, 2} and the outer shift then moves it to {14, 6, 8, 2}. The opposite order would
  // start at x = 24.
  const std::vector<Case> cases = {
      {"nothing changed", {fill({2, 3, 4, 1}), text("ab", {0, 0})}, {fill({2, 3, 4, 1}), text("ab", {0, 0})},
       Damage::nothing()},
      {"colour change", {fill({2, 3, 4, 1})}, {fill({2, 3, 4, 1}, kBlue)}, Damage::partial({2, 3, 4, 1})},
      {"move covers both places", {fill({0, 0, 1, 1}), fill({5, 5, 1, 1})},
       {fill({0, 0, 1, 1}), fill({7, 1, 2, 1})}, Damage::partial({5, 1, 4, 5})},
      {"two changes unite", {fill({0, 0, 1, 1}), fill({5, 5, 1, 1})},
       {fill({0, 0, 1, 1}, kBlue), fill({5, 5, 1, 1}, kBlue)}, Damage::partial({0, 0, 6, 6})},
      {"change inside a translation is shifted",
       {push_tf(shift10), fill({2, 3, 4, 1}), pop_tf()}, {push_tf(shift10), fill({2, 3, 4, 1}, kBlue), pop_tf()},
       Damage::partial({12, 3, 4, 1})},
      {"nested transforms apply the inner first",
       {push_tf(shift10), push_tf(scale2), fill({2, 3, 4, 1}), pop_tf(), pop_tf()},
       {push_tf(shift10), push_tf(scale2), fill({2, 3, 4, 1}, kBlue), pop_tf(), pop_tf()},
       Damage::partial({14, 6, 8, 2})},
      {"change after the bracket closed is not shifted",
       {push_tf(shift10), fill({0, 0, 1, 1}), pop_tf(), fill({2, 3, 4, 1})},
       {push_tf(shift10), fill({0, 0, 1, 1}), pop_tf(), fill({2, 3, 4, 1}, kBlue)},
       Damage::partial({2, 3, 4, 1})},
      {"unpaired pop is harmless", {pop_tf(), fill({2, 3, 4, 1})}, {pop_tf(), fill({2, 3, 4, 1}, kBlue)},
       Damage::partial({2, 3, 4, 1})},
      {"changed path", {path_cmd()}, {path_cmd(square().line_to(2, 2))}, Damage::full()},
      {"path replaced by a rect", {path_cmd()}, {fill({0, 0, 1, 1})}, Damage::full()},
      {"changed image version", {cmd::Image{{0, 0, 1, 1}, bitmap_2x2()}},
       {cmd::Image{{0, 0, 1, 1}, bitmap_2x2().with_rgba(bitmap::Bytes(16, 9)).value()}}, Damage::full()},
      {"changed clip", {cmd::PushClipRect{{0, 0, 1, 1}}, cmd::PopClip{}},
       {cmd::PushClipRect{{0, 0, 2, 1}}, cmd::PopClip{}}, Damage::full()},
      {"changed transform", {push_tf(shift10), pop_tf()}, {push_tf(scale2), pop_tf()}, Damage::full()},
      {"changed opacity", {cmd::PushOpacity{0.5f}, cmd::PopOpacity{}}, {cmd::PushOpacity{0.6f}, cmd::PopOpacity{}},
       Damage::full()},
      {"pop turned into a rect", {fill({0, 0, 1, 1}), cmd::PopOpacity{}}, {fill({0, 0, 1, 1}), fill({1, 1, 1, 1})},
       Damage::full()},
  };
  for (const Case& c : cases) EXPECT_EQ(diff_scenes(c.old_cmds, c.new_cmds), c.expected) << c.name;
}

// Commands shared at the start and the end of both lists must not add damage: removing the first
// of two fills damages only the removed box, although the second one changes its index. The
// transform open at the point of change still applies to the boxes found there.
TEST(Damage, DiffOfListsOfDifferentLength) {
  const Affine shift10 = Affine::translate(10, 0);
  // Moves content up by 20 rows, so a row recorded at y = 21 appears at y = 1.
  const Affine scroll{1, 0, 0, 1, 0, -20};
  struct Case {
    std::string name;
    Cmds old_cmds, new_cmds;
    Damage expected;
  };
  // In the last case the differing stretch runs from the recoloured fill across the pop to the new
  // fill. It holds a bracket command, so the whole frame is redrawn instead of uniting boxes from
  // both sides of the pop.
  const std::vector<Case> cases = {
      {"rect appended", {fill({0, 0, 1, 1})}, {fill({0, 0, 1, 1}), fill({3, 4, 2, 2})},
       Damage::partial({3, 4, 2, 2})},
      {"last removed", {fill({0, 0, 1, 1}), fill({3, 4, 2, 2})}, {fill({0, 0, 1, 1})},
       Damage::partial({3, 4, 2, 2})},
      {"first removed", {fill({3, 4, 2, 2}), fill({0, 0, 1, 1})}, {fill({0, 0, 1, 1})},
       Damage::partial({3, 4, 2, 2})},
      {"inserted in the middle", {fill({0, 0, 1, 1}), fill({9, 9, 1, 1})},
       {fill({0, 0, 1, 1}), fill({3, 4, 2, 2}), fill({9, 9, 1, 1})}, Damage::partial({3, 4, 2, 2})},
      {"replaced pair unites old and new", {fill({0, 0, 1, 1}), fill({1, 1, 1, 1})},
       {fill({5, 5, 1, 1})}, Damage::partial({0, 0, 6, 6})},
      {"path appended", {fill({0, 0, 1, 1})}, {fill({0, 0, 1, 1}), path_cmd()}, Damage::full()},
      {"bracket appended", {fill({0, 0, 1, 1})}, {fill({0, 0, 1, 1}), push_tf(shift10), pop_tf()},
       Damage::full()},
      {"appended from empty", {}, {fill({3, 4, 2, 2})}, Damage::partial({3, 4, 2, 2})},
      {"all removed", {fill({3, 4, 2, 2})}, {}, Damage::partial({3, 4, 2, 2})},
      // Content inside a scrolled view: the new row sits 20 rows higher on screen than recorded.
      {"row inserted inside a scrolled view",
       {push_tf(scroll), fill({0, 20, 5, 1}), pop_tf()},
       {push_tf(scroll), fill({0, 20, 5, 1}), fill({0, 21, 5, 1}), pop_tf()},
       Damage::partial({0, 1, 5, 1})},
      {"row removed inside a translation",
       {push_tf(shift10), fill({0, 0, 1, 1}), fill({2, 3, 4, 1}), pop_tf()},
       {push_tf(shift10), fill({0, 0, 1, 1}), pop_tf()},
       Damage::partial({12, 3, 4, 1})},
      {"insert after the bracket closed is not shifted",
       {push_tf(shift10), fill({0, 0, 1, 1}), pop_tf()},
       {push_tf(shift10), fill({0, 0, 1, 1}), pop_tf(), fill({2, 3, 4, 1})},
       Damage::partial({2, 3, 4, 1})},
      {"change inside and insert outside the bracket",
       {push_tf(shift10), fill({0, 0, 1, 1}), pop_tf()},
       {push_tf(shift10), fill({0, 0, 1, 1}, kBlue), pop_tf(), fill({2, 3, 4, 1})},
       Damage::full()},
  };
  for (const Case& c : cases) EXPECT_EQ(diff_scenes(c.old_cmds, c.new_cmds), c.expected) << c.name;
}

// Commands without a usable box return nullopt, which the diff tests above see as a full redraw.
// Text is measured in cells, not bytes: a one-cell letter and a three-byte wide character make 1 +
// 2 = 3 cells. Sizes below 1 still take whole cells, so "ab" at 0.5 is 2 by 1, while size 2 gives
// 4 by 2.
TEST(Damage, CommandBounds) {
  struct Case {
    std::string name;
    SceneCmd cmd;
    std::optional<Rect> expected;
  };
  const std::vector<Case> cases = {
      {"fill", fill({1, 2, 3, 4}), Rect{1, 2, 3, 4}},
      {"border", cmd::Border{{1, 2, 3, 4}, kRed, 0.5f}, Rect{1, 2, 3, 4}},
      {"text in cells", text("ab", {3, 4}, 0.5f), Rect{3, 4, 2, 1}},
      {"wide character counts two", text("a\xE6\xBC\xA2", {0, 0}), Rect{0, 0, 3, 1}},
      {"larger text", text("ab", {0, 0}, 2), Rect{0, 0, 4, 2}},
      {"NaN text size counts as one row", text("ab", {0, 0}, kNaN), Rect{0, 0, 2, 1}},
      {"path", path_cmd(), std::nullopt},
      {"image", cmd::Image{{0, 0, 1, 1}, bitmap_2x2()}, std::nullopt},
      {"clip", cmd::PushClipRect{{0, 0, 1, 1}}, std::nullopt},
      {"pop", cmd::PopTransform{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Rect> b = command_bounds(c.cmd);
    // Stops the test on a mismatch, because the next line reads the expected value whenever bounds
    // were returned.
    ASSERT_EQ(b.has_value(), c.expected.has_value()) << c.name;
    if (b) expect_rect_near(*b, *c.expected, c.name);
  }
}

// The reach behind the first numbers: blur 1 at zoom 4 spreads 3 * 7 = 21 pixels, which is 21 / 8
// = 2.625 cells and 21 / 16 = 1.3125 rows. With dx 2 the left edge is 0 + 2 - 2.625 = -0.625 and
// the width 4 + 2 * 2.625 = 9.25.
TEST(Damage, ShadowBoundsCoverThePaintedBlur) {
  // A blur of 1 with dx 2 on (0, 0, 4, 4): the paint reaches 2.625 cells across and 1.3125 rows.
  expect_rect_near(*command_bounds(shadow({0, 0, 4, 4}, 1, 2, 0)), Rect{-0.625f, -1.3125f, 9.25f, 6.625f},
                   "blur 1");

  // The painters blur by beta = max(blur * 7 * s, 0.6) pixels (s = zoom / 4) and paint out to
  // 3 * beta beyond the moved box. Every painted pixel must lie inside the bounds at every zoom.
  for (const uint32_t zoom : {4u, 5u, 8u, 13u, 24u}) {
    // The cell size and the blur both grow with zoom, so a large blur reaches the same number of
    // cells at each zoom. The 0.6 pixel floor does not grow: its 1.8 pixel reach is 0.225 cells at
    // zoom 4 and fewer at higher zooms, which makes zoom 4 the widest case for small blurs.
    const float cw = 2.0f * zoom, ch = 4.0f * zoom, s = zoom * 0.25f;
    // 0, -1 and, at zoom 4, 0.05 (0.05 * 7 = 0.35 pixels) fall under the floor. At zoom 8 the blur
    // of 0.05 gives 0.7 pixels and is above it.
    for (const float blur : {0.0f, 0.05f, 0.5f, 1.0f, 2.0f, 8.0f, -1.0f}) {
      const Rect box{3, 2, 4, 1};
      const float dx = 0.5f, dy = -0.25f;
      const float beta = std::fmax(blur * 7.0f * s, 0.6f);
      const float reach = 3.0f * beta;
      const Rect b = *command_bounds(shadow(box, blur, dx, dy));
      const std::string name = "zoom " + std::to_string(zoom) + " blur " + std::to_string(blur);
      // The left and top bounds must lie at or before the paint, the right and bottom ones at or
      // after it. The bounds may be too large but not too small; the thousandth of a pixel only
      // absorbs float rounding.
      EXPECT_LE(b.x * cw, (box.x + dx) * cw - reach + 1e-3f) << name;
      EXPECT_LE(b.y * ch, (box.y + dy) * ch - reach + 1e-3f) << name;
      EXPECT_GE((b.x + b.w) * cw, (box.x + dx + box.w) * cw + reach - 1e-3f) << name;
      EXPECT_GE((b.y + b.h) * ch, (box.y + dy + box.h) * ch + reach - 1e-3f) << name;
    }
  }

  // A NaN blur paints with the floor; its bounds stay finite.
  const Rect nan_b = *command_bounds(shadow({0, 0, 4, 4}, kNaN, 0, 0));
  EXPECT_TRUE(std::isfinite(nan_b.x) && std::isfinite(nan_b.w)) << nan_b.x << " " << nan_b.w;
  // Still below zero, so a NaN blur must not shrink the bounds to the bare box.
  EXPECT_LT(nan_b.x, 0.0f);
}

// Blur 2 reaches 2 * 2.625 = 5.25 cells and 2 * 1.3125 = 2.625 rows. Both shadows have the same
// width, and the move of half a row adds 0.5 to the united height: 2 + 5.25 + 0.5 = 7.75.
TEST(Damage, MovedShadowDamagesItsWholeBlur) {
  const Cmds before = {shadow({10, 5, 4, 2}, 2, 0, 0)};
  const Cmds after = {shadow({10, 5, 4, 2}, 2, 0, 0.5f)};
  const Damage d = diff_scenes(before, after);
  // Has to stop the test here, since the rectangle is only meaningful for partial damage.
  ASSERT_TRUE(d.is_partial());
  expect_rect_near(d.rect, Rect{10 - 5.25f, 5 - 2.625f, 4 + 10.5f, 2 + 5.25f + 0.5f}, "moved shadow");
}

// Each helper builds a fixed base command and lets the case alter one field, so a field that the
// comparison forgets shows up as a failure under its own name.
TEST(Damage, CommandEquality) {
  const auto stroked = [](auto change) {
    scene::Stroke st;
    // Two entries, because one case overwrites the entry at index 1 and another appends a third.
    st.dash = {1, 0.5f};
    st.color = kRed;
    st.width = 0.2f;
    st.dash_phase = 0.1f;
    change(st);
    return SceneCmd(cmd::Path{square(), st, std::nullopt, 0});
  };
  const auto same = [](scene::Stroke&) {};
  const auto text_with = [](auto change) {
    cmd::Text t;
    t.text = "hi";
    t.pos = {1, 2};
    t.color = kRed;
    change(t);
    return SceneCmd(t);
  };
  // A case that expects inequality must set a value different from the one given here, or it would
  // compare two equal commands.
  const auto shadow_with = [](auto change) {
    cmd::Shadow s{{0, 0, 1, 1}, kRed, 0, 0, 0.25f, 1};
    change(s);
    return SceneCmd(s);
  };
  // Images are compared by identity and version, not by pixels: with_rgba with the very same bytes
  // is a new version and differs, and so does a second bitmap with equal bytes.
  const bitmap::Bitmap bmp = bitmap_2x2(1);
  const bitmap::Bitmap other_pixels_same_image = bmp;  // same id and version
  struct Case {
    std::string name;
    SceneCmd a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"equal fills", fill({1, 2, 3, 4}), fill({1, 2, 3, 4}), true},
      {"zero equals minus zero", fill({0, 0, 1, 1}), fill({-0.0f, 0, 1, 1}), true},
      {"NaN never equals itself", fill({kNaN, 0, 1, 1}), fill({kNaN, 0, 1, 1}), false},
      {"fill radius", cmd::FillRect{{0, 0, 1, 1}, kRed, 0}, cmd::FillRect{{0, 0, 1, 1}, kRed, 0.5f}, false},
      {"fill vs border", cmd::FillRect{{0, 0, 1, 1}, kRed, 0}, cmd::Border{{0, 0, 1, 1}, kRed, 0}, false},
      {"border colour", cmd::Border{{0, 0, 1, 1}, kRed, 0}, cmd::Border{{0, 0, 1, 1}, kBlue, 0}, false},
      {"text equal", text_with([](cmd::Text&) {}), text_with([](cmd::Text&) {}), true},
      {"text bytes", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.text = "ho"; }), false},
      {"text pos", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.pos.y = 3; }), false},
      {"text size", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.size = 2; }), false},
      {"text font", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.font = 1; }), false},
      {"text bold", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.bold = true; }), false},
      {"text italic", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.italic = true; }), false},
      {"text underline", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.underline = true; }), false},
      {"text dim", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.dim = true; }), false},
      {"text colour", text_with([](cmd::Text&) {}), text_with([](cmd::Text& t) { t.color = kBlue; }), false},
      {"path equal", stroked(same), stroked(same), true},
      {"path segments", path_cmd(), path_cmd(square().line_to(0, 0)), false},
      {"path fill absent vs present", cmd::Path{square(), std::nullopt, std::nullopt, 0}, path_cmd(), false},
      {"path fill colour", path_cmd(), cmd::Path{square(), std::nullopt, kBlue, 0}, false},
      {"path fill rule", path_cmd(), cmd::Path{square(), std::nullopt, kRed, 1}, false},
      {"stroke absent vs present", path_cmd(), cmd::Path{square(), scene::Stroke{}, kRed, 0}, false},
      {"stroke width", stroked(same), stroked([](scene::Stroke& s) { s.width = 0.3f; }), false},
      {"stroke phase", stroked(same), stroked([](scene::Stroke& s) { s.dash_phase = 0; }), false},
      {"stroke colour", stroked(same), stroked([](scene::Stroke& s) { s.color = kBlue; }), false},
      {"stroke cap", stroked(same), stroked([](scene::Stroke& s) { s.cap = raster::LineCap::Round; }), false},
      {"stroke dash length", stroked(same), stroked([](scene::Stroke& s) { s.dash.push_back(1); }), false},
      {"stroke dash value", stroked(same), stroked([](scene::Stroke& s) { s.dash[1] = 0.25f; }), false},
      {"image same id and version", cmd::Image{{0, 0, 1, 1}, bmp}, cmd::Image{{0, 0, 1, 1}, other_pixels_same_image},
       true},
      {"image new version", cmd::Image{{0, 0, 1, 1}, bmp},
       cmd::Image{{0, 0, 1, 1}, bmp.with_rgba(bitmap::Bytes(16, 1)).value()}, false},
      {"image other id, same pixels", cmd::Image{{0, 0, 1, 1}, bmp}, cmd::Image{{0, 0, 1, 1}, bitmap_2x2(1)}, false},
      {"image rect", cmd::Image{{0, 0, 1, 1}, bmp}, cmd::Image{{0, 0, 1, 2}, bmp}, false},
      {"shadow equal", shadow_with([](cmd::Shadow&) {}), shadow_with([](cmd::Shadow&) {}), true},
      {"shadow dx", shadow_with([](cmd::Shadow&) {}), shadow_with([](cmd::Shadow& s) { s.dx = 1; }), false},
      {"shadow dy", shadow_with([](cmd::Shadow&) {}), shadow_with([](cmd::Shadow& s) { s.dy = 1; }), false},
      {"shadow radius", shadow_with([](cmd::Shadow&) {}), shadow_with([](cmd::Shadow& s) { s.radius = 1; }), false},
      {"shadow blur", shadow_with([](cmd::Shadow&) {}), shadow_with([](cmd::Shadow& s) { s.blur = 2; }), false},
      {"shadow colour", shadow_with([](cmd::Shadow&) {}), shadow_with([](cmd::Shadow& s) { s.color = kBlue; }), false},
      {"clip rect", cmd::PushClipRect{{0, 0, 1, 1}}, cmd::PushClipRect{{0, 0, 1, 1}}, true},
      {"clip path", cmd::PushClipPath{square()}, cmd::PushClipPath{square().line_to(3, 3)}, false},
      {"transform", push_tf(Affine::translate(1, 0)), push_tf(Affine::translate(1, kNaN)), false},
      {"opacity", cmd::PushOpacity{0.5f}, cmd::PushOpacity{0.5f}, true},
      {"pops", cmd::PopClip{}, cmd::PopClip{}, true},
      {"different pops", cmd::PopClip{}, cmd::PopOpacity{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commands_equal(c.a, c.b), c.equal) << c.name;
    // Equality must not depend on the argument order, which matters most where one side lacks a
    // stroke or fill, or holds another kind of command.
    EXPECT_EQ(commands_equal(c.b, c.a), c.equal) << c.name << " (swapped)";
  }
}

// The scenes are separate objects, so equality has to come from the background and the commands.
// The last check shows that no pointer or byte comparison may stand in for it: a NaN background
// differs from its own copy.
TEST(Damage, ScenesEqualByContent) {
  const Cmds cmds = {fill({0, 0, 1, 1}), text("x", {1, 1})};
  EXPECT_TRUE(scenes_equal(*make_scene(cmds), *make_scene(cmds)));
  EXPECT_FALSE(scenes_equal(*make_scene(cmds), *make_scene(cmds, Rgba{0, 0, 0, 0.5f})));
  EXPECT_FALSE(scenes_equal(*make_scene(cmds), *make_scene({fill({0, 0, 1, 1})})));
  EXPECT_FALSE(scenes_equal(*make_scene(cmds, Rgba{kNaN, 0, 0, 1}), *make_scene(cmds, Rgba{kNaN, 0, 0, 1})));
}

// The result unites the frames after the given one. Since 3 takes frames 4 and 5, spanning 2 to 6
// across and 0 to 3 down, which is {2, 0, 4, 3}. Since 1 would also need frame 2, which the
// history does not hold, so only a full redraw is correct.
TEST(Damage, DamageSinceAFrame) {
  const DamageHistory h = {{3, {0, 0, 1, 1}}, {4, {2, 2, 1, 1}}, {5, {5, 0, 1, 1}}};
  struct Case {
    std::string name;
    DamageHistory history;
    uint64_t since;
    Damage expected;
  };
  // The largest stamp guards against computing since + 1, which would wrap to 0 and make all
  // recorded frames look newer.
  const std::vector<Case> cases = {
      {"frames 4 and 5", h, 3, Damage::partial({2, 0, 4, 3})},
      {"all recorded frames", h, 2, Damage::partial({0, 0, 6, 3})},
      {"frame 2 is missing", h, 1, Damage::full()},
      {"nothing since the latest", h, 5, Damage::nothing()},
      {"since is in the future", h, 9, Damage::nothing()},
      {"largest stamp", h, std::numeric_limits<uint64_t>::max(), Damage::nothing()},
      {"empty history", {}, 0, Damage::nothing()},
      {"history from frame 0", {{0, {1, 1, 1, 1}}, {1, {2, 2, 1, 1}}}, 0, Damage::partial({2, 2, 1, 1})},
  };
  for (const Case& c : cases) EXPECT_EQ(damage_since(c.history, c.since), c.expected) << c.name;
}

// A cell is 2 * zoom by 4 * zoom pixels. At zoom 8 that is 16 by 32, so {1.5, 0.5, 1, 1} covers 24
// to 40 across and 16 to 48 down. Both ends are held within the surface, so a rectangle past it
// becomes an empty span at the edge. NaN and huge values need handling before the conversion,
// because casting an out-of-range float to an integer is undefined in C++.
TEST(Damage, PixelSpanOfARect) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  struct Case {
    std::string name;
    Rect rect;
    uint32_t zoom, w, h;
    PixelSpan expected;
  };
  const std::vector<Case> cases = {
      {"fractional left edge", {0.25f, 0, 1, 1}, 4, 100, 100, {2, 0, 10, 16}},
      {"negative origin", {-1, -1, 2, 2}, 4, 100, 100, {0, 0, 8, 16}},
      {"cut to the surface", {10, 5, 10, 10}, 4, 100, 100, {80, 80, 100, 100}},
      {"wholly past the surface", {50, 50, 1, 1}, 4, 100, 100, {100, 100, 100, 100}},
      {"larger zoom", {1.5f, 0.5f, 1, 1}, 8, 1000, 1000, {24, 16, 40, 48}},
      {"NaN gives zero", {kNaN, kNaN, 1, 1}, 4, 100, 100, {0, 0, 0, 0}},
      {"infinite size reaches the edge", {0, 0, kInf, kInf}, 4, 100, 100, {0, 0, 100, 100}},
      {"huge values saturate", {1e30f, 0, 1e30f, 1}, 4, kMax, kMax, {kMax, 0, kMax, 16}},
  };
  for (const Case& c : cases) {
    const PixelSpan p = pixel_span(c.rect, c.zoom, c.w, c.h);
    EXPECT_EQ(p, c.expected) << c.name << ": " << p.x0 << "," << p.y0 << "," << p.x1 << "," << p.y1;
  }
}

}  // namespace
}  // namespace gfx::window::damage
