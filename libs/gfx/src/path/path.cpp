/*
 * Builds closed outlines as segment lists and blends two such lists for in-between shapes. Round
 * parts are cubics whose control points sit kArc of a radius from the quarter's ends; flatten
 * later turns them into points.
 */
#include "gfx/path.h"

#include "base/floats.h"

namespace gfx::path {
namespace {

// The usual four-cubic quarter-circle constant, as the nearest 32-bit float.
constexpr float kArc = 0.5522848f;

// Values of t outside 0..1 extrapolate, and rounding can leave the result at t = 1 slightly off v.
float lerp(float u, float v, float t) { return u + t * (v - u); }

}  // namespace

Path Path::rect(const Rect& r) {
  Path p;
  p.segments.reserve(5);
  p.move_to(r.x, r.y).line_to(r.x + r.w, r.y).line_to(r.x + r.w, r.y + r.h).line_to(r.x, r.y + r.h).close();
  return p;
}

Path Path::rounded_rect(const Rect& r, float rx, float ry) {
  // Each radius is held to half its side so opposite corners cannot overlap: a width of 10 turns
  // rx = 8 into 5. Negative radii become 0.
  const float rxc = base::max_f(base::min_f(rx, 0.5f * r.w), 0.0f);
  const float ryc = base::max_f(base::min_f(ry, 0.5f * r.h), 0.0f);
  // One zero radius already makes every corner square, so the plain five-segment rectangle serves.
  if (!(rxc > 0.0f) || !(ryc > 0.0f)) return rect(r);
  const float x = r.x, y = r.y;
  const float right = x + r.w, bottom = y + r.h;
  const float kx = kArc * rxc, ky = kArc * ryc;
  Path p;
  p.segments.reserve(10);
  p.move_to(x + rxc, y)
      .line_to(right - rxc, y)
      .cubic_to(right - rxc + kx, y, right, y + ryc - ky, right, y + ryc)
      .line_to(right, bottom - ryc)
      .cubic_to(right, bottom - ryc + ky, right - rxc + kx, bottom, right - rxc, bottom)
      .line_to(x + rxc, bottom)
      .cubic_to(x + rxc - kx, bottom, x, bottom - ryc + ky, x, bottom - ryc)
      .line_to(x, y + ryc)
      .cubic_to(x, y + ryc - ky, x + rxc - kx, y, x + rxc, y)
      .close();
  return p;
}

// Starts at the rightmost point and passes through the (cx, cy + ry) end first, the same turning
// direction as rect for positive sizes. Radii are not clamped here.
Path Path::ellipse(float cx, float cy, float rx, float ry) {
  const float kx = kArc * rx, ky = kArc * ry;
  Path p;
  p.segments.reserve(6);
  p.move_to(cx + rx, cy)
      .cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry)
      .cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy)
      .cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry)
      .cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy)
      .close();
  return p;
}

Path Path::polygon(std::span<const Vec2> points) {
  Path p;
  p.segments.reserve(points.size() + 1);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0) p.move_to(points[i].x, points[i].y);
    else p.line_to(points[i].x, points[i].y);
  }
  // An empty point list yields a lone Close, which flatten ignores because no polyline is open.
  p.close();
  return p;
}

Path lerp_paths(const Path& a, const Path& b, float t) {
  // "t < 0.5" is false for NaN, so NaN picks b.
  const bool take_a = t < 0.5f;
  // Lists of different length have no segment pairing, so the whole path switches at the halfway
  // point.
  if (a.segments.size() != b.segments.size()) return take_a ? a : b;
  Path out;
  out.segments.reserve(a.segments.size());
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    const PathSeg& sa = a.segments[i];
    const PathSeg& sb = b.segments[i];
    // Pairs with differing tags switch at halfway on their own, so one result can mix blended and
    // switched segments.
    const bool blend = sa.tag == sb.tag && sa.tag != SegTag::Close && sa.point_count() > 0;
    if (!blend) {
      out.segments.push_back(take_a ? sa : sb);
      continue;
    }
    PathSeg s{sa.tag, {}};
    // Coordinates are stored flat, two floats per point, so a cubic blends six; the unused ones
    // stay zero.
    for (int k = 0; k < 2 * sa.point_count(); ++k) s.f[k] = lerp(sa.f[k], sb.f[k], t);
    out.segments.push_back(s);
  }
  return out;
}

}  // namespace gfx::path
