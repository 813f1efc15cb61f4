/*
 * Turns a laid-out formula, a tree of boxes, into polygons appended to the caller's list.
 * draw_formula walks the tree and adds up the offsets, so a leaf box is drawn at its absolute
 * top-left corner. Characters become placed glyph outlines, rules become rectangles, and signs
 * such as fences and radicals start as polylines in the box's own frame, are mirrored if needed,
 * moved into place and then stroked. Y grows downward throughout.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/stroke.h"
#include "ui_components/math_draw.h"

namespace ui_components::math {
namespace {

using gfx::Vec2;

constexpr float kEpsilon = 1.1920929e-7f;  // the 32-bit float epsilon
constexpr float kShapeTolerance = 0.005f;
constexpr float kSyntheticSlant = 0.21f;

float length(Vec2 d) { return std::sqrt(d.x * d.x + d.y * d.y); }

Vec2 segment_normal(Vec2 a, Vec2 b) {
  const Vec2 d{b.x - a.x, b.y - a.y};
  // The clamp makes two coincident points yield a zero normal instead of a division by zero. For a
  // segment running right, the normal is (0, 1), which is down on the page.
  const float l = std::max(length(d), kEpsilon);
  return Vec2{-d.y / l, d.x / l};
}

void append_oriented(PointList polygon, PolygonList& out) {
  // Every stroke piece ends up with a non-negative signed area, whichever way its polyline ran or
  // was mirrored. That is also the winding of the rectangle draw_formula emits for a rule.
  if (signed_area(polygon) < 0.0f) std::reverse(polygon.begin(), polygon.end());
  out.push_back(std::move(polygon));
}

enum class Profile { Radical, Fence };

// A stroke whose width follows the curve: thick in the middle of a fence, swelling along the
// radical's long stroke, so the drawn signs look written rather than ruled.
void stroke_calligraphic(std::span<const PointList> polylines, Profile profile, float t,
                         PolygonList& out) {
  bool first = true;
  for (const PointList& pts : polylines) {
    // Taken before the length checks, so a skipped first polyline still counts as the first and
    // the next one keeps its own width profile.
    const bool later = !first;
    first = false;
    if (pts.size() < 2) continue;
    // Distance along the curve up to each point. The width depends on this rather than on the
    // point index, because flattening spaces points unevenly.
    std::vector<float> s(pts.size(), 0.0f);
    for (std::size_t i = 1; i < pts.size(); ++i)
      s[i] = s[i - 1] + length(Vec2{pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y});
    const float total = s.back();
    if (total <= kEpsilon) continue;
    const float pi = std::numbers::pi_v<float>;
    std::vector<float> half(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const float u = s[i] / total;
      float w;
      if (profile == Profile::Radical) {
        // The two strokes share one sine arch: the first covers 0 to 0.55 of it, the second 0.55
        // to 1. Both are therefore about 1.59t wide where they meet at the foot of the sign, and
        // taper to 0.75t at the outer ends.
        const float a = later ? 0.45f : 0.55f, phase = later ? 0.55f : 0.0f;
        w = (std::sin(pi * (phase + a * u)) * 0.85f + 0.75f) * t;
      } else {
        // From 0.6t at the tips to 1.6t halfway along.
        w = (std::sin(pi * u) + 0.6f) * t;
      }
      half[i] = std::max(w, 0.015f) / 2;
    }
    PointList outline;
    outline.reserve(2 * pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Vec2 n = offset_normal(pts, i);
      outline.push_back({pts[i].x + half[i] * n.x, pts[i].y + half[i] * n.y});
    }
    // Back along the other side, so both edges form one closed outline. The decrement inside the
    // test lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = pts.size(); i-- > 0;) {
      const Vec2 n = offset_normal(pts, i);
      outline.push_back({pts[i].x - half[i] * n.x, pts[i].y - half[i] * n.y});
    }
    append_oriented(std::move(outline), out);
  }
}

PointList points(std::initializer_list<Vec2> list) { return PointList(list); }

// The shape's polylines in its own W x H frame (origin top-left).
std::vector<PointList> shape_polylines(ShapeKind kind, float W, float H) {
  using gfx::Path;
  switch (kind) {
    case ShapeKind::Radical: {
      Path a = Path{}.move_to(0, 0.6f * H)
                   .cubic_to(0.06f * W, 0.55f * H, 0.16f * W, 0.52f * H, 0.24f * W, 0.56f * H)
                   .cubic_to(0.36f * W, 0.63f * H, 0.5f * W, 0.85f * H, 0.6f * W, H);
      Path b = Path{}.move_to(0.6f * W, H)
                   .line_to(0.86f * W, 0.16f * H)
                   .cubic_to(0.89f * W, 0.06f * H, 0.93f * W, 0.02f * H, W, 0.02f * H);
      // Two polylines, in this order: stroke_calligraphic picks the width profile by position, and
      // they meet at (0.6W, H).
      return {flatten_path(a), flatten_path(b)};
    }
    case ShapeKind::Integral:
      return {flatten_path(integral_path(W, H))};
    case ShapeKind::ContourIntegral:
      return {flatten_path(integral_path(W, H)),
              ellipse_points(W / 2, H / 2, 0.34f * W, 0.11f * H, 0, 24)};
    case ShapeKind::Sum:
      return {points({{W, 0.1f * H}, {W, 0}, {0, 0}, {0.55f * W, 0.5f * H}, {0, H}, {W, H},
                      {W, 0.9f * H}})};
    case ShapeKind::Product:
      return {points({{0, 0}, {W, 0}}), points({{0.15f * W, 0}, {0.15f * W, H}}),
              points({{0.85f * W, 0}, {0.85f * W, H}})};
    case ShapeKind::Parenthesis:
      return {flatten_path(Path{}.move_to(W, 0.015f * H)
                               .cubic_to(0.1f * W, 0.18f * H, 0.1f * W, 0.82f * H, W, 0.985f * H))};
    case ShapeKind::Bracket:
      return {points({{0.85f * W, 0}, {0.15f * W, 0}, {0.15f * W, H}, {0.85f * W, H}})};
    case ShapeKind::Brace:
      return {flatten_path(
          Path{}.move_to(0.9f * W, 0.015f * H)
              .cubic_to(0.45f * W, 0.02f * H, 0.45f * W, 0.12f * H, 0.45f * W, 0.2f * H)
              .line_to(0.45f * W, 0.42f * H)
              .cubic_to(0.45f * W, 0.47f * H, 0.15f * W, 0.5f * H, 0.05f * W, 0.5f * H)
              .cubic_to(0.15f * W, 0.5f * H, 0.45f * W, 0.53f * H, 0.45f * W, 0.58f * H)
              .line_to(0.45f * W, 0.8f * H)
              .cubic_to(0.45f * W, 0.88f * H, 0.45f * W, 0.98f * H, 0.9f * W, 0.985f * H))};
    case ShapeKind::Floor:
      return {points({{0.2f * W, 0}, {0.2f * W, H}, {0.85f * W, H}})};
    case ShapeKind::Ceiling:
      return {points({{0.85f * W, 0}, {0.2f * W, 0}, {0.2f * W, H}})};
    case ShapeKind::Bar:
      return {points({{0.5f * W, 0}, {0.5f * W, H}})};
    case ShapeKind::DoubleBar:
      return {points({{0.3f * W, 0}, {0.3f * W, H}}), points({{0.7f * W, 0}, {0.7f * W, H}})};
  }
  return {};
}

// Kinds drawn in their left-hand form, which draw_shape flips for side 1. Bar and DoubleBar are
// symmetric about the middle of the box and need no flip.
bool is_sided(ShapeKind k) {
  return k == ShapeKind::Parenthesis || k == ShapeKind::Bracket || k == ShapeKind::Brace ||
         k == ShapeKind::Floor || k == ShapeKind::Ceiling;
}

void draw_shape(const MathBox& box, float x, float y, PolygonList& out) {
  std::vector<PointList> lines = shape_polylines(box.shape, box.width, box.height);
  const bool mirror = is_sided(box.shape) && box.side == 1;
  for (PointList& line : lines) {
    for (Vec2& p : line) {
      // Mirrored before the shift, since the flip is about the box's own width in its local frame.
      if (mirror) p.x = box.width - p.x;
      p.x += x;
      p.y += y;
    }
  }
  switch (box.shape) {
    case ShapeKind::Radical:
      stroke_calligraphic(lines, Profile::Radical, box.thickness, out);
      break;
    case ShapeKind::Parenthesis:
    case ShapeKind::Brace:
      stroke_calligraphic(lines, Profile::Fence, box.thickness, out);
      break;
    default:
      stroke_outline(lines, box.thickness, out);
  }
}

void draw_glyphs(const MathBox& box, float x, float y, PolygonList& out) {
  const float baseline = y + box.ascent;
  for (const GlyphItem& item : box.glyphs) {
    if (item.ch == U' ') continue;
    const auto outline = char_outline(item.ch, item.italic);
    if (outline && outline->first) {
      // char_outline sets the second value when italic was asked but only the upright glyph was
      // found; the slant is then made here by shearing.
      const float slant = outline->second ? kSyntheticSlant : 0.0f;
      append_glyph_contours(*outline->first, slant, item.size, x + item.x, baseline, out);
      continue;
    }
    // The font lacks the character: an outlined box keeps the formula's shape readable.
    const float q = x + item.x + 0.1f * item.size, top = baseline - 0.6f * item.size;
    // The first corner is repeated so that the stroker also draws the left edge.
    const PointList box_line{{q, top}, {q + 0.5f * item.size, top},
                             {q + 0.5f * item.size, baseline}, {q, baseline}, {q, top}};
    stroke_outline(std::span<const PointList>(&box_line, 1), rule_thickness(item.size), out);
  }
}

}  // namespace

// Twice the enclosed area by the shoelace sum, with the sign giving the direction. A rectangle
// listed from top-left to top-right and on around gives +2wh; an empty polygon gives 0.
float signed_area(std::span<const Vec2> polygon) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

PointList place_outline_points(std::span<const Vec2> pts, float slant, float size,
                               float origin_x, float origin_y) {
  PointList out;
  out.reserve(pts.size());
  // Outline y is negative above the baseline, so subtracting slant * y leans the top to the right:
  // at slant 0.21, a point at y = -1 moves 0.21 em right.
  for (const Vec2 p : pts) out.push_back({(p.x - slant * p.y) * size + origin_x, p.y * size + origin_y});
  return out;
}

PointList ellipse_points(float cx, float cy, float rx, float ry, std::int32_t first,
                         std::int32_t last) {
  PointList out;
  // Steps are 24ths of a turn and `last` is included, so 0 to 24 gives 25 points and a closed
  // ring. The 64-bit counter cannot overflow even when `last` is the largest 32-bit value.
  for (std::int64_t i = first; i <= last; ++i) {
    const float angle = (static_cast<float>(i) / 24.0f) * 6.2831855f;
    out.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
  }
  return out;
}

void append_glyph_contours(const GlyphOutline& outline, float slant, float size, float origin_x,
                           float origin_y, PolygonList& out) {
  for (const auto& contour : outline.contours) {
    if (contour.size() < 3) continue;
    out.push_back(place_outline_points(contour, slant, size, origin_x, origin_y));
  }
}

// Joins all flattened pieces into one list, so a path must hold a single subpath; a second move_to
// would be bridged by a straight line.
PointList flatten_path(const gfx::Path& path) {
  PointList out;
  for (const gfx::Polyline& line : gfx::path::flatten(path, gfx::Affine::identity(), kShapeTolerance))
    out.insert(out.end(), line.begin(), line.end());
  return out;
}

gfx::Path integral_path(float W, float H) {
  return gfx::Path{}
      .move_to(0.95f * W, 0.1f * H)
      .cubic_to(0.92f * W, 0.02f * H, 0.72f * W, 0, 0.62f * W, 0.06f * H)
      .cubic_to(0.52f * W, 0.13f * H, 0.55f * W, 0.3f * H, 0.53f * W, 0.5f * H)
      .cubic_to(0.51f * W, 0.7f * H, 0.5f * W, 0.85f * H, 0.4f * W, 0.94f * H)
      .cubic_to(0.3f * W, 1.01f * H, 0.09f * W, 0.99f * H, 0.05f * W, 0.9f * H);
}

void stroke_outline(std::span<const PointList> polylines, float thickness, PolygonList& out) {
  const std::vector<gfx::Polyline> lines(polylines.begin(), polylines.end());
  for (gfx::Polyline& piece : gfx::raster::stroke_polylines(lines, std::max(thickness, 0.02f))) {
    // The stroker closes its pieces by repeating the first point; ours are closed implicitly.
    if (piece.size() > 1 && piece.front() == piece.back()) piece.pop_back();
    if (piece.size() < 3) continue;
    append_oriented(std::move(piece), out);
  }
}

// The offset direction at point i, scaled so that the stroke keeps its width around a corner. End
// points use their only segment; a lone point or an index out of range gives zero.
Vec2 offset_normal(std::span<const Vec2> pts, std::size_t i) {
  const std::size_t n = pts.size();
  const bool has_next = i + 1 < n, has_prev = i > 0 && i < n;
  if (!has_prev) return has_next ? segment_normal(pts[i], pts[i + 1]) : Vec2{};
  const Vec2 prev = segment_normal(pts[i - 1], pts[i]);
  if (!has_next) return prev;
  const Vec2 next = segment_normal(pts[i], pts[i + 1]);
  const Vec2 m{(prev.x + next.x) / 2, (prev.y + next.y) / 2};
  const float lm = length(m);
  // A sharp turn: the mean all but cancels, and scaling it up would throw the edge far out.
  if (lm < 0.4f) return prev;
  // One 1/lm makes the mean a unit vector, the other lengthens it to the mitre, capped at 2. For a
  // right-angle turn with normals (0, 1) and (-1, 0), the mean is (-0.5, 0.5), lm is 0.707 and k
  // is 2, giving (-1, 1), the exact outer corner.
  const float k = std::min(1.0f / lm, 2.0f) / lm;
  return Vec2{m.x * k, m.y * k};
}

void translate_point_lists(PolygonList& lists, float dx, float dy) {
  for (PointList& l : lists)
    for (Vec2& p : l) p = {p.x + dx, p.y + dy};
}

void draw_formula(const MathBox& box, float x, float y, PolygonList& out) {
  switch (box.kind) {
    case MathBox::Kind::Glyphs:
      draw_glyphs(box, x, y, out);
      break;
    case MathBox::Kind::Rule:
      out.push_back({{x, y}, {x + box.width, y}, {x + box.width, y + box.height}, {x, y + box.height}});
      break;
    case MathBox::Kind::GlyphVariant:
      // The glyph's origin lies box.top below the box's top edge. Without an outline nothing is
      // drawn.
      if (const SharedOutline o = glyph_outline(box.glyph)) append_glyph_contours(*o, 0.0f, box.scale, x, y + box.top, out);
      break;
    case MathBox::Kind::Shape:
      draw_shape(box, x, y, out);
      break;
    case MathBox::Kind::Composite:
      // Child offsets are relative to this box. Recursion goes as deep as the boxes nest.
      for (const BoxChild& c : box.children) draw_formula(c.box, x + c.x, y + c.y, out);
      break;
  }
}

}  // namespace ui_components::math
