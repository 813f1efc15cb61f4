/*
 * Checks the geometry behind math layout and drawing: boxes set on a shared baseline, the column
 * widths of a matrix, and the points of glyph outlines and ellipse arcs. Boxes come from sized(),
 * which makes bare rules of given measures, so the expected numbers follow from those measures
 * alone. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui_components/math_draw.h"
#include "ui_components/math_layout.h"

namespace {

namespace m = ui_components::math;
using m::MathBox;

MathBox sized(float width, float height = 1.0f, float ascent = 0.8f) {
  MathBox b;
  b.kind = MathBox::Kind::Rule;
  b.width = width;
  b.height = height;
  b.ascent = ascent;
  return b;
}

TEST(PlaceOnBaseline, LinesUpBaselinesUnderTheTallestAscent) {
  std::vector<m::PlacedBox> row{{0.0f, 0.0f, sized(1, 1, 0.8f)}, {1.0f, 0.0f, sized(1, 1, 0.5f)}};
  const auto placed = m::place_on_baseline(std::move(row), 0.8f);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FLOAT_EQ(placed[0].y, 0.0f);
  // The drop is the row's ascent less the box's own, 0.8 - 0.5 = 0.3; x passes through unchanged.
  EXPECT_FLOAT_EQ(placed[1].y, 0.3f);
  EXPECT_FLOAT_EQ(placed[1].x, 1.0f);
  EXPECT_TRUE(m::place_on_baseline({}, 0.8f).empty());
}

TEST(PlaceOnBaseline, LayoutRowIsTheSameRule) {
  // Below the baseline the first box reaches 1 - 0.8 = 0.2 and the second 1.5 - 0.5 = 1.0. The
  // row's height therefore comes from the ascent of one box and the depth of the other, 1.8 in
  // all, more than either box alone.
  const MathBox row = m::layout_row({sized(1, 1, 0.8f), sized(2, 1.5f, 0.5f)});
  ASSERT_EQ(row.children.size(), 2u);
  EXPECT_FLOAT_EQ(row.ascent, 0.8f);
  EXPECT_FLOAT_EQ(row.width, 3.0f);
  EXPECT_FLOAT_EQ(row.children[1].x, 1.0f);
  EXPECT_FLOAT_EQ(row.children[1].y, 0.3f);
  EXPECT_FLOAT_EQ(row.height, 0.8f + 1.0f);  // baseline + the deepest part below it
}

// The column range is half open, so 1 to 2 means column 1 alone. A NaN that reached a result would
// fail its case, since NaN equals nothing, itself included.
TEST(MatrixColumnWidths, Cases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::vector<float>> rows;
    std::size_t first, end;
    std::vector<float> want;
  } cases[] = {
      {"widest per column over ragged rows", {{1, 3}, {2}}, 0, 2, {2, 3}},
      {"a column no row reaches", {{1, 3}, {2}}, 0, 3, {2, 3, 0}},
      {"negative widths stay at 0", {{-1, -2}}, 0, 2, {0, 0}},
      {"NaN widths are passed over", {{nan, 1}, {2, nan}}, 0, 2, {2, 1}},
      {"a sub-range", {{1, 3}, {2}}, 1, 2, {3}},
      {"first past end", {{1}}, 2, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<MathBox>> rows;
    for (const auto& r : c.rows) {
      rows.emplace_back();
      for (float w : r) rows.back().push_back(sized(w));
    }
    EXPECT_EQ(m::matrix_column_widths(rows, c.first, c.end), c.want) << c.name;
  }
}

TEST(PlaceOutlinePoints, SlantsInFontUnitsBeforeScaling) {
  const std::vector<gfx::Vec2> pts{{0, 1}, {2, 0}, {1, -1}};
  const auto plain = m::place_outline_points(pts, 0.0f, 1.0f, 10.0f, 20.0f);
  EXPECT_EQ(plain, (m::PointList{{10, 21}, {12, 20}, {11, 19}}));
  const auto slanted = m::place_outline_points(pts, 0.21f, 2.0f, 10.0f, 20.0f);
  // The slant takes 0.21 * y from x, then scales, then adds the origin: (0, 1) lands at x = 9.58.
  // With y pointing down, a point above the baseline has negative y and so leans right.
  EXPECT_FLOAT_EQ(slanted[0].x, (0.0f - 0.21f * 1.0f) * 2.0f + 10.0f);
  EXPECT_FLOAT_EQ(slanted[0].y, 22.0f);
  // On the baseline the slant moves nothing.
  EXPECT_EQ(slanted[1], m::place_outline_points(pts, 0.0f, 2.0f, 10.0f, 20.0f)[1]);
  EXPECT_FLOAT_EQ(slanted[2].x, (1.0f + 0.21f) * 2.0f + 10.0f);
}

TEST(EllipsePoints, TwentyFourStepsMakeATurn) {
  // Both end steps are included, hence 25 points for steps 0 to 24 of 15 degrees each. Step 6 is a
  // quarter turn: x is back at the centre, 1, and y is 2 + 0.5.
  const auto e = m::ellipse_points(1.0f, 2.0f, 3.0f, 0.5f, 0, 24);
  ASSERT_EQ(e.size(), 25u);
  EXPECT_NEAR(e[0].x, 4.0f, 1e-6);
  EXPECT_NEAR(e[0].y, 2.0f, 1e-6);
  EXPECT_NEAR(e[6].x, 1.0f, 1e-5);
  EXPECT_NEAR(e[6].y, 2.5f, 1e-6);
  EXPECT_NEAR(e[24].x, e[0].x, 1e-5);
  EXPECT_NEAR(e[24].y, e[0].y, 1e-5);
  EXPECT_TRUE(m::ellipse_points(0, 0, 1, 1, 3, 2).empty());
  const auto back = m::ellipse_points(0, 0, 1, 1, -6, -6);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NEAR(back[0].y, -1.0f, 1e-6);  // a negative step is a negative angle
}

}  // namespace
