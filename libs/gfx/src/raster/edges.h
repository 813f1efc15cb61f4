#pragma once
// The edge table shared by the polygon fill and the clip-mask builder: every edge between
// consecutive points, swept top to bottom with an active-edge list.
//
// Crossings at a sample line y are exactly those of testing every edge with
// (y >= P.y) != (y >= Q.y) and x = P.x + (Q.x - P.x) * ((y - P.y) / (Q.y - P.y)), sorted stably
// under the IEEE total order: the same formula gives the same floats, and ties keep edge order.
// Only the edges whose y range holds y are visited, so many short edges (stroke pieces, text)
// cost what a scanline touches, not the whole list.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "raster/raster.h"

namespace gfx::raster {

// Inline forms of the float rules for the scanline loops (the library calls are not inlined):
// min/max return the other operand when one is NaN; floor/ceil to an integer saturate to the
// 32-bit range with NaN giving 0, widened so later arithmetic cannot overflow.
inline float fmin_fast(float a, float b) { return (b < a || a != a) ? b : a; }
inline float fmax_fast(float a, float b) { return (b > a || a != a) ? b : a; }
inline int64_t sat_whole(float w) {  // w already integral
  if (!(w == w)) return 0;
  if (w <= -2147483648.0f) return INT32_MIN;
  if (w >= 2147483648.0f) return INT32_MAX;
  return static_cast<int64_t>(w);
}
inline int64_t floor_i(float x) { return sat_whole(std::floor(x)); }
inline int64_t ceil_i(float x) { return sat_whole(std::ceil(x)); }

struct Crossing {
  int64_t key;  // total-order key of x in the high half, edge index in the low half
  float x;
  int32_t winding;
};

// Extent of every point (scaled), NaN coordinates skipped; empty when max_y < min_y.
struct Bounds {
  float min_x, max_x, min_y, max_y;
  bool empty() const { return max_y < min_y; }
};
Bounds bounds_of(std::span<const Polyline> polys, float sx = 1.0f, float sy = 1.0f);

class EdgeTable {
 public:
  // Takes the edges of `polys`, every point multiplied by (sx, sy). Keeps its capacity.
  void build(std::span<const Polyline> polys, float sx = 1.0f, float sy = 1.0f);
  // Crossings on the line y, sorted by x (total order; ties in edge order). Successive calls
  // after build() must not decrease y.
  std::span<const Crossing> crossings_at(float y);
  size_t edge_count() const { return edges_.size(); }

 private:
  struct Edge {
    Vec2 p, q;
    float ylo, yhi;  // active for ylo <= y < yhi
  };
  std::vector<Edge> edges_;
  struct Top {
    float y;
    uint32_t index;
  };
  std::vector<Top> tops_;
  std::vector<uint32_t> by_top_;  // edge indices sorted by ylo
  size_t next_ = 0;               // next entry of by_top_ to activate
  std::vector<uint32_t> active_;
  std::vector<Crossing> crossings_;
};

// Calls f(a, b) for each span of sorted crossings: EvenOdd pairs them (an unpaired last one is
// ignored); NonZero opens where the winding sum leaves 0 and closes where it returns to 0.
template <class F>
void for_each_span(std::span<const Crossing> cs, FillRule rule, F&& f) {
  if (rule == FillRule::EvenOdd) {
    for (size_t i = 0; i + 1 < cs.size(); i += 2) f(cs[i].x, cs[i + 1].x);
    return;
  }
  int32_t sum = 0;
  float open = 0.0f;
  for (const Crossing& c : cs) {
    const int32_t before = sum;
    sum += c.winding;
    if (before == 0 && sum != 0) {
      open = c.x;
    } else if (before != 0 && sum == 0) {
      f(open, c.x);
    }
  }
}

}  // namespace gfx::raster
