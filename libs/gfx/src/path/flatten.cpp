#include <cmath>

#include "base/floats.h"
#include "gfx/path.h"

namespace gfx::path {
namespace {

constexpr float kMinTolerance = 0.001f;
constexpr std::uint32_t kMinCurvePoints = 2;
constexpr std::uint32_t kMaxCurvePoints = 64;
// Points one path may flatten to, over all its polylines. Drawing costs in proportion to the
// points (and a stroke makes three pieces of each), so a hostile path of a hundred thousand
// arcs is drawn up to this many points and the rest is dropped instead of holding the frame
// for seconds. Icons use a few hundred; a chart line of 65,536 points still draws whole.
constexpr std::size_t kMaxPoints = 65536;

// Points per curve from the x+y distance between the reference point and the curve's end.
// Non-finite or absurd coordinates saturate and end at the clamp, so a curve never costs more
// than kMaxCurvePoints points.
std::uint32_t curve_points(Vec2 from, Vec2 to, float tol) {
  const float d = std::fabs(to.x - from.x) + std::fabs(to.y - from.y);
  const std::uint32_t n = base::sat_u32(std::ceil(std::sqrt(d / tol)));
  return n < kMinCurvePoints ? kMinCurvePoints : (n > kMaxCurvePoints ? kMaxCurvePoints : n);
}

void finish(Polyline& current, std::vector<Polyline>& out) {
  if (current.size() >= 2) out.push_back(std::move(current));
  current.clear();
}

}  // namespace

std::vector<Polyline> flatten(const Path& path, const Affine& m, float tolerance) {
  const float tol = base::max_f(tolerance, kMinTolerance);
  std::vector<Polyline> out;
  Polyline current;
  std::size_t kept = 0;  // points of the polylines already in out
  for (const PathSeg& s : path.segments) {
    if (kept + current.size() >= kMaxPoints) {
      current.resize(kMaxPoints - kept);
      break;
    }
    switch (s.tag) {
      case SegTag::MoveTo:
        // A polyline of one point draws nothing and is dropped.
        if (current.size() >= 2) kept += current.size();
        finish(current, out);
        current.push_back(m.apply(s.point(0)));
        break;
      case SegTag::LineTo:
        current.push_back(m.apply(s.point(0)));
        break;
      case SegTag::QuadTo: {
        const Vec2 p1 = m.apply(s.point(0));
        const Vec2 p2 = m.apply(s.point(1));
        const Vec2 p0 = current.empty() ? p1 : current.back();
        const Vec2 ref = current.empty() ? Vec2{0.0f, 0.0f} : current.back();
        const std::uint32_t n = curve_points(ref, p2, tol);
        for (std::uint32_t i = 1; i <= n; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(n);
          const float u = 1.0f - t;
          const float w0 = u * u, w1 = 2.0f * u * t, w2 = t * t;
          current.push_back(Vec2{w0 * p0.x + w1 * p1.x + w2 * p2.x, w0 * p0.y + w1 * p1.y + w2 * p2.y});
        }
        break;
      }
      case SegTag::CubicTo: {
        const Vec2 p1 = m.apply(s.point(0));
        const Vec2 p2 = m.apply(s.point(1));
        const Vec2 p3 = m.apply(s.point(2));
        const Vec2 p0 = current.empty() ? p1 : current.back();
        const Vec2 ref = current.empty() ? Vec2{0.0f, 0.0f} : current.back();
        const std::uint32_t n = curve_points(ref, p3, tol);
        for (std::uint32_t i = 1; i <= n; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(n);
          const float u = 1.0f - t;
          const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
          current.push_back(Vec2{w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                                 w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
        }
        break;
      }
      case SegTag::Close:
        if (!current.empty()) current.push_back(current.front());
        break;
      default:
        // An unknown tag (a path assembled by hand from raw records) contributes nothing.
        break;
    }
  }
  if (kept + current.size() > kMaxPoints) current.resize(kMaxPoints - kept);
  finish(current, out);
  return out;
}

}  // namespace gfx::path
