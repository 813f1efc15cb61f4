#pragma once
// Formula drawing: a laid-out box tree (math_layout.h) as filled polygons, and the typesetter's
// public entry, a per-thread cache of formulas drawn at size 1.
//
//   formula(source)           the source parsed, laid out at size 1 and drawn; cached per thread
//                             (64 entries, least recently used dropped); never fails: a source
//                             that does not parse shows its own text upright (`parsed` false)
//   formula_for(source)       the same
//   formula_size(source, s)   cells a view needs for the formula at scale s (clamped to 0.75..8):
//                             (ceil(2 s width), ceil(s height)); cells are twice as high as wide
//   draw_formula(box, x, y, out)  appends the polygons of a box drawn with its top-left at (x, y)
//   translate_point_lists, place_outline_points, ellipse_points, flatten_path, integral_path,
//   stroke_outline, offset_normal, append_glyph_contours   the per-item rules drawing uses
//
// Polygons are lists of points closed implicitly (the last point is not repeated), x right and
// y down in the layout's units. Everything drawn is area to fill with the non-zero rule: glyph
// contours keep the font's winding (a hole is a contour of its own); every stroked outline is
// appended with a non-negative signed area (sum of x_i y_(i+1) - x_(i+1) y_i, closing edge
// included). A glyph the math font lacks is drawn as a stroked 0.5 x 0.6 em box outline.
//
// A Formula is immutable and shared; the cache and the glyph outlines it reads are per thread,
// so the same source typeset on two threads is computed twice.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/geom.h"
#include "gfx/path.h"
#include "md_parser/math.h"
#include "ui_components/math_font.h"
#include "ui_components/math_layout.h"

namespace ui_components::math {

using PointList = std::vector<gfx::Vec2>;
using PolygonList = std::vector<PointList>;

struct Formula {
  PolygonList paths;    // drawn at size 1, top-left corner at (0, 0)
  float width = 0.1f;   // the root box's, at least 0.1
  float height = 0.1f;
  bool parsed = false;  // false: the source did not parse and its text is shown instead
};
using SharedFormula = std::shared_ptr<const Formula>;

SharedFormula formula(std::string_view source);
SharedFormula formula_for(std::string_view source);

// (width, height) in character cells; a NaN scale counts as the smallest.
std::pair<float, float> formula_size(std::string_view source, float scale);
// The same for a formula at hand.
std::pair<float, float> formula_cells(const Formula& f, float scale);

// How many formulas this thread's cache holds (tests of the eviction rule).
std::size_t formula_cache_size();

MathBox layout_text_unit(std::string_view text);
MathBox layout_node_unit(const md_parser::math::MathNode& node);

void draw_formula(const MathBox& box, float x, float y, PolygonList& out);
void translate_point_lists(PolygonList& lists, float dx, float dy);

// ((x - slant y) size + origin x, y size + origin y) for every point, in that order.
PointList place_outline_points(std::span<const gfx::Vec2> points, float slant, float size,
                               float origin_x, float origin_y);
// For i = first..last (none when first > last): angle i / 24 of a full turn, the point
// (cx + rx cos, cy + ry sin).
PointList ellipse_points(float cx, float cy, float rx, float ry, std::int32_t first,
                         std::int32_t last);

// Every contour of at least 3 points placed as place_outline_points does, appended to out.
void append_glyph_contours(const GlyphOutline& outline, float slant, float size, float origin_x,
                           float origin_y, PolygonList& out);
// The path flattened with the identity at tolerance 0.005, all points in one polyline.
PointList flatten_path(const gfx::Path& path);
// The integral sign's curve in a w x h box.
gfx::Path integral_path(float w, float h);
// Polylines stroked at max(thickness, 0.02); each outline reversed when its area is negative.
void stroke_outline(std::span<const PointList> polylines, float thickness, PolygonList& out);
// The offset direction of point i for a calligraphic stroke (see draw.cpp).
gfx::Vec2 offset_normal(std::span<const gfx::Vec2> points, std::size_t i);
// Twice the signed area of a polygon closed implicitly.
float signed_area(std::span<const gfx::Vec2> polygon);

}  // namespace ui_components::math
