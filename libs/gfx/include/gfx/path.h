#pragma once
// Vector paths: the segment record, the chainable builders, shape constructors, interpolation
// and flattening into polylines.
//
//   Path p = Path{}.move_to(0, 0).line_to(4, 0).quad_to(6, 0, 6, 2).close();
//   Path r = Path::rounded_rect({0, 0, 10, 4}, 1, 1);
//   std::vector<Polyline> lines = flatten(r, Affine::identity(), 0.05f);
//
// Segments stay in the order appended; nothing is merged, dropped or normalised, and no builder
// validates or fails. Coordinates are plain floats in the caller's space.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/geom.h"

namespace gfx::path {

enum class SegTag : std::uint32_t { MoveTo = 0, LineTo = 1, QuadTo = 2, CubicTo = 3, Close = 4 };

// One segment: a tag and six floats. MoveTo/LineTo use f[0..1] (the point); QuadTo uses
// f[0..3] (control, end); CubicTo uses f[0..5] (control 1, control 2, end); Close uses none.
// Unused floats are zero and carry no meaning.
struct PathSeg {
  SegTag tag = SegTag::Close;
  std::array<float, 6> f{};

  static constexpr PathSeg move(float x, float y) { return {SegTag::MoveTo, {x, y, 0, 0, 0, 0}}; }
  static constexpr PathSeg line(float x, float y) { return {SegTag::LineTo, {x, y, 0, 0, 0, 0}}; }
  static constexpr PathSeg quad(float cx, float cy, float x, float y) {
    return {SegTag::QuadTo, {cx, cy, x, y, 0, 0}};
  }
  static constexpr PathSeg cubic(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    return {SegTag::CubicTo, {c1x, c1y, c2x, c2y, x, y}};
  }
  static constexpr PathSeg close_seg() { return {SegTag::Close, {}}; }

  // Point i of the segment (0..2), valid only for the points its tag uses.
  constexpr Vec2 point(int i) const { return Vec2{f[2 * i], f[2 * i + 1]}; }
  // How many points the tag uses: 1, 1, 2, 3, 0 (an unknown tag uses none).
  constexpr int point_count() const {
    switch (tag) {
      case SegTag::MoveTo: case SegTag::LineTo: return 1;
      case SegTag::QuadTo: return 2;
      case SegTag::CubicTo: return 3;
      default: return 0;
    }
  }

  // Same tag and IEEE-equal coordinates for the points the tag uses (NaN equals nothing).
  friend constexpr bool operator==(const PathSeg& a, const PathSeg& b) {
    if (a.tag != b.tag) return false;
    for (int i = 0; i < 2 * a.point_count(); ++i)
      if (!(a.f[i] == b.f[i])) return false;
    return true;
  }
};

// An owned list of segments; the list is the whole value (no separate current point).
class Path {
 public:
  std::vector<PathSeg> segments;

  Path() = default;
  explicit Path(std::vector<PathSeg> segs) : segments(std::move(segs)) {}

  // Appenders: on a temporary they hand the path back by value so calls chain; on a named
  // path they append in place and return it.
  Path move_to(float x, float y) && { return std::move(push(PathSeg::move(x, y))); }
  Path line_to(float x, float y) && { return std::move(push(PathSeg::line(x, y))); }
  Path quad_to(float cx, float cy, float x, float y) && {
    return std::move(push(PathSeg::quad(cx, cy, x, y)));
  }
  Path cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) && {
    return std::move(push(PathSeg::cubic(c1x, c1y, c2x, c2y, x, y)));
  }
  Path close() && { return std::move(push(PathSeg::close_seg())); }

  Path& move_to(float x, float y) & { return push(PathSeg::move(x, y)); }
  Path& line_to(float x, float y) & { return push(PathSeg::line(x, y)); }
  Path& quad_to(float cx, float cy, float x, float y) & { return push(PathSeg::quad(cx, cy, x, y)); }
  Path& cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) & {
    return push(PathSeg::cubic(c1x, c1y, c2x, c2y, x, y));
  }
  Path& close() & { return push(PathSeg::close_seg()); }

  Path& push(const PathSeg& s) {
    segments.push_back(s);
    return *this;
  }

  bool empty() const { return segments.empty(); }
  std::size_t size() const { return segments.size(); }

  // MoveTo(x, y), LineTo(x+w, y), LineTo(x+w, y+h), LineTo(x, y+h), Close: clockwise on
  // screen, top edge first. Sizes are not validated.
  static Path rect(const Rect& r);
  // Ten segments (four lines, four quarter-arc cubics, MoveTo, Close) with each radius clamped
  // to [0, half the size] separately (a NaN radius becomes half the size); exactly rect(r)
  // when a clamped radius is not above 0.
  static Path rounded_rect(const Rect& r, float rx, float ry);
  // MoveTo the rightmost point, four cubic quarter arcs clockwise on screen, Close.
  static Path ellipse(float cx, float cy, float rx, float ry);
  static Path circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }
  // MoveTo p0, LineTo each further point, Close; no points gives the single segment Close.
  static Path polygon(std::span<const Vec2> points);

  // Segment-wise equality (see PathSeg): a path holding a NaN is unequal to itself.
  friend bool operator==(const Path&, const Path&) = default;
};

// Blend two paths at t (not clamped; values outside 0..1 extrapolate). Different segment
// counts: a copy of a when t < 0.5, else of b (t NaN gives b). Equal counts: equal-tag drawing
// segments are blended point by point, others copied from a when t < 0.5, else from b.
Path lerp_paths(const Path& a, const Path& b, float t);

// Flattens a path through a transform into polylines in output space. Curves get
// n = ceil(sqrt(d / tol)) points (clamped to 2..64), d being the x plus y distance from the
// current point to the curve's end; tol is at least 0.001 (NaN too). A lone point before a
// MoveTo is dropped; Close appends the first point and keeps the polyline open for more
// segments. Every returned polyline has at least two points.
std::vector<Polyline> flatten(const Path& path, const Affine& transform, float tolerance);

}  // namespace gfx::path

namespace gfx {
using path::Path;
using path::PathSeg;
}  // namespace gfx
