/*
 * Turns polylines into polygon pieces that together cover the stroked line, and builds
 * rounded-rectangle outlines. stroke_polyline drops edges without a usable direction, emits one
 * quad per remaining edge, then adds either a disc at every point (round caps) or join pieces at
 * the corners. Pieces overlap freely and share one winding, so they need the non-zero rule:
 * even-odd would leave holes in the overlaps. Results are appended to the caller's vector, which
 * is never cleared here.
 */
#include <cmath>

#include "base/floats.h"
#include "gfx/path.h"
#include "gfx/stroke.h"

namespace gfx::raster {
namespace {

constexpr float kDegenerate = 1e-6f;    // edges shorter than this are skipped
constexpr float kClosedEps = 1e-6f;     // last point this close to the first closes a ring
constexpr float kStraight = 0.001f;     // |cross| below this: no join (straight or turning back)
constexpr float kMiterLimit = 8.0f;
// Sixteen steps of a sixteenth turn plus the repeated start; the 0.0625 in the disc loop depends
// on this count.
constexpr int kDiscPoints = 17;
constexpr float kTwoPi = 6.2831855f;

Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 scale(Vec2 a, float s) { return {a.x * s, a.y * s}; }
Vec2 normal(Vec2 d) { return {-d.y, d.x}; }

// Twice the signed area, summed over consecutive points only, so the piece must repeat its first
// point.
float signed_sum(const Polyline& p) {
  float s = 0.0f;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) s += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
  return s;
}

// Join pieces are built on whichever side the turn puts them; flip the ones that came out
// counter-clockwise so every piece winds the same way and non-zero fills the union.
void push_oriented(Polyline piece, std::vector<Polyline>& out) {
  // Edge quads and discs already come out negative: the edge (0,0) to (4,0) with h = 1 sums to
  // -16. Only positive pieces need flipping.
  if (signed_sum(piece) > 0.0f) {
    if (piece.size() == 4) std::swap(piece[1], piece[2]);       // [A, B, C, A] -> [A, C, B, A]
    else if (piece.size() == 5) std::swap(piece[1], piece[3]);  // [A, M, B, P, A] -> [A, P, B, M, A]
  }
  out.push_back(std::move(piece));
}

// Fills the wedge between two edge quads meeting at p. Pieces go on both sides of p, so the outer
// side of the turn needs no working out; da and db must be unit vectors.
void join(Vec2 p, Vec2 da, Vec2 db, float h, std::vector<Polyline>& out) {
  const float cross = da.x * db.y - da.y * db.x;
  if (!(std::fabs(cross) >= kStraight)) return;
  const Vec2 na = normal(da), nb = normal(db);
  const Vec2 v = add(na, nb);
  const float len2 = v.x * v.x + v.y * v.y;
  if (!(len2 >= 1e-6f)) return;
  const float vlen = std::sqrt(len2);
  // Cosine of half the turn. A right angle gives 0.707, so the miter tip lies 1.414 h from p;
  // below 1/8 the limit is passed and a plain triangle is used.
  const float cosine = base::max_f((v.x * na.x + v.y * na.y) / vlen, 1e-6f);
  const float miter = h / cosine;
  const Vec2 u = scale(v, 1.0f / vlen);
  const Vec2 ha = scale(na, h), hb = scale(nb, h);
  if (miter <= kMiterLimit * h) {
    const Vec2 mu = scale(u, miter);
    push_oriented({add(p, ha), add(p, mu), add(p, hb), p, add(p, ha)}, out);
    push_oriented({sub(p, ha), sub(p, mu), sub(p, hb), p, sub(p, ha)}, out);
  } else {
    push_oriented({add(p, ha), add(p, hb), p, add(p, ha)}, out);
    push_oriented({sub(p, ha), sub(p, hb), p, sub(p, ha)}, out);
  }
}

struct Edge {
  Vec2 a, b, d;
};

}  // namespace

// Unit direction of edge i in a ring of m points, where the last edge wraps to point 0. The
// negated length test rejects NaN as well as short edges.
std::optional<Vec2> edge_direction(std::span<const Vec2> points, std::size_t i, std::size_t m) {
  if (m == 0 || m > points.size() || i >= m) return std::nullopt;
  const Vec2 a = points[i];
  const Vec2 b = points[(i + 1) % m];
  const Vec2 e = sub(b, a);
  const float len = std::sqrt(e.x * e.x + e.y * e.y);
  if (!(len >= kDegenerate)) return std::nullopt;
  const Vec2 d = scale(e, 1.0f / len);
  // An infinitely long edge has no direction; treat it like a degenerate one rather than
  // spreading NaN corners into the pieces.
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) return std::nullopt;
  return d;
}

// Dropped edges leave no gap, so an index into the result need not match the edge number.
std::vector<Vec2> edge_directions(std::span<const Vec2> points, std::size_t edge_count, std::size_t m) {
  std::vector<Vec2> out;
  for (std::size_t i = 0; i < edge_count; ++i)
    if (auto d = edge_direction(points, i, m)) out.push_back(*d);
  return out;
}

void stroke_polyline(std::span<const Vec2> points, float h, LineCap cap, std::vector<Polyline>& out) {
  const std::size_t n = points.size();
  if (n < 2) return;
  const bool closed = n >= 3 && std::fabs(points[n - 1].x - points[0].x) < kClosedEps &&
                      std::fabs(points[n - 1].y - points[0].y) < kClosedEps;
  // A closed line leaves out its repeated last point: A, B, C, A gives m = 3 and the edges AB, BC,
  // CA. An open line has n - 1 edges and never wraps.
  const std::size_t m = closed ? n - 1 : n;
  const std::size_t edge_count = closed ? m : n - 1;

  std::vector<Edge> edges;
  edges.reserve(edge_count);
  for (std::size_t i = 0; i < edge_count; ++i)
    if (auto d = edge_direction(points, i, m)) edges.push_back({points[i], points[(i + 1) % m], *d});
  if (edges.empty()) return;

  const bool round = cap == LineCap::Round;
  const float ext = cap == LineCap::Square ? h : 0.0f;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    Vec2 a = edges[k].a, b = edges[k].b;
    const Vec2 d = edges[k].d;
    // Only the outer ends of an open line grow by the square cap; corners between edges are left
    // to the joins.
    if (!closed && k == 0) a = sub(a, scale(d, ext));
    if (!closed && k + 1 == edges.size()) b = add(b, scale(d, ext));
    const Vec2 hn = scale(normal(d), h);
    out.push_back({add(a, hn), add(b, hn), sub(b, hn), sub(a, hn), add(a, hn)});
  }

  if (round) {
    // A disc at every point rounds the corners as well as the ends, so the joins are skipped.
    for (const Vec2 p : points) {
      Polyline disc;
      disc.reserve(kDiscPoints);
      for (int k = 0; k < kDiscPoints; ++k) {
        const float theta = static_cast<float>(k) * 0.0625f * kTwoPi;
        disc.push_back({p.x + h * std::cos(theta), p.y - h * std::sin(theta)});
      }
      out.push_back(std::move(disc));
    }
    return;
  }

  for (std::size_t k = 0; k + 1 < edges.size(); ++k) join(edges[k].b, edges[k].d, edges[k + 1].d, h, out);
  if (closed && edges.size() >= 2) join(points[0], edges.back().d, edges.front().d, h, out);
}

std::vector<Polyline> stroke_polylines(std::span<const Polyline> lines, float width) {
  const float h = base::max_f(width, 0.01f) * 0.5f;
  std::vector<Polyline> out;
  for (const Polyline& l : lines) stroke_polyline(l, h, LineCap::Square, out);
  return out;
}

Polyline rounded_rect_polygon(const Rect& r, float radius, std::uint32_t segments) {
  // More segments than this cannot be told apart at any zoom; the cap keeps a wild count from
  // asking for gigabytes.
  constexpr std::uint32_t kMaxSegments = 4096;
  const std::uint32_t n = segments < 1 ? 1 : (segments > kMaxSegments ? kMaxSegments : segments);
  // The radius is held to half the shorter side: 3 on a 10 by 4 rectangle becomes 2, so
  // neighbouring corners never cross.
  const float rr = base::min_f(base::min_f(radius, 0.5f * r.w), 0.5f * r.h);
  constexpr float kHalfPi = 1.5707964f;
  constexpr float kPi = 3.1415927f;
  struct Corner {
    float cx, cy, base;
  };
  const Corner corners[4] = {
      {r.x + r.w - rr, r.y + rr, -kHalfPi},
      {r.x + r.w - rr, r.y + r.h - rr, 0.0f},
      {r.x + rr, r.y + r.h - rr, kHalfPi},
      {r.x + rr, r.y + rr, kPi},
  };
  Polyline out;
  out.reserve(4 * (static_cast<std::size_t>(n) + 1));
  for (const Corner& c : corners) {
    // Each corner gets n + 1 points over a quarter turn, both ends included; the straight sides
    // are the steps between corners. The first point is not repeated at the end.
    for (std::uint32_t i = 0; i <= n; ++i) {
      const float theta = static_cast<float>(i) * kHalfPi / static_cast<float>(n) + c.base;
      out.push_back({c.cx + rr * std::cos(theta), c.cy + rr * std::sin(theta)});
    }
  }
  return out;
}

// Grows with the square root of the radius, within 2 to 24: radius 9.6 gives ceil(2 * 1.5708) = 4,
// radius 60 gives 8.
std::uint32_t corner_segments(float radius_px) {
  const std::uint32_t n = base::sat_u32(std::ceil(std::sqrt(radius_px / 2.4f) * 1.5707964f));
  return n < 2 ? 2 : (n > 24 ? 24 : n);
}

std::vector<Polyline> rounded_rect_outline(const Rect& r, float radius) {
  return path::flatten(path::Path::rounded_rect(r, radius, radius), Affine::identity(), 0.3f);
}

}  // namespace gfx::raster
