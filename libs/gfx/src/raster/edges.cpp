#include "edges.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/floats.h"

namespace gfx::raster {

Bounds bounds_of(std::span<const Polyline> polys, float sx, float sy) {
  constexpr float kBig = std::numeric_limits<float>::max();
  Bounds b{kBig, -kBig, kBig, -kBig};
  for (const Polyline& pl : polys) {
    for (const Vec2& v : pl) {
      const float x = v.x * sx, y = v.y * sy;
      // fmin/fmax keep the other operand for NaN, which is the skip we want.
      b.min_x = base::min_f(b.min_x, x);
      b.max_x = base::max_f(b.max_x, x);
      b.min_y = base::min_f(b.min_y, y);
      b.max_y = base::max_f(b.max_y, y);
    }
  }
  return b;
}

void EdgeTable::build(std::span<const Polyline> polys, float sx, float sy) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  edges_.clear();
  for (const Polyline& pl : polys) {
    for (size_t i = 1; i < pl.size(); ++i) {
      const Vec2 p{pl[i - 1].x * sx, pl[i - 1].y * sy};
      const Vec2 q{pl[i].x * sx, pl[i].y * sy};
      const bool pn = std::isnan(p.y), qn = std::isnan(q.y);
      // An edge is never crossed when both tests y >= P.y and y >= Q.y always agree: a
      // horizontal edge, or both ends NaN. With one end NaN its test is always false, so the
      // edge is crossed wherever y >= the other end.
      if (pn && qn) continue;
      if (!pn && !qn && p.y == q.y) continue;
      Edge e{p, q, 0, 0};
      if (pn || qn) {
        e.ylo = pn ? q.y : p.y;
        e.yhi = kInf;
      } else {
        e.ylo = std::min(p.y, q.y);
        e.yhi = std::max(p.y, q.y);
      }
      edges_.push_back(e);
    }
  }
  // The edge index doubles as the tie-break of the crossing sort, so it must follow input order:
  // it is the position in edges_, and by_top_ only reorders activation.
  // Sorting (top, index) pairs keeps the comparisons in one array instead of chasing indices.
  tops_.resize(edges_.size());
  for (uint32_t i = 0; i < tops_.size(); ++i) tops_[i] = {edges_[i].ylo, i};
  std::sort(tops_.begin(), tops_.end(),
            [](const Top& a, const Top& b) { return a.y < b.y || (a.y == b.y && a.index < b.index); });
  by_top_.resize(tops_.size());
  for (size_t i = 0; i < tops_.size(); ++i) by_top_[i] = tops_[i].index;
  next_ = 0;
  active_.clear();
}

std::span<const Crossing> EdgeTable::crossings_at(float y) {
  while (next_ < by_top_.size() && edges_[by_top_[next_]].ylo <= y) {
    active_.push_back(by_top_[next_++]);
  }
  crossings_.clear();
  size_t keep = 0;
  for (size_t k = 0; k < active_.size(); ++k) {
    const uint32_t i = active_[k];
    const Edge& e = edges_[i];
    if (!(y < e.yhi)) continue;  // finished for good: samples only move down
    active_[keep++] = i;
    const Vec2 p = e.p, q = e.q;
    if ((y >= p.y) == (y >= q.y)) continue;
    const float x = p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y));
    const int64_t key = int64_t{base::total_order_key(x)} * (int64_t{1} << 32) + int64_t{i};
    crossings_.push_back({key, x, p.y < q.y ? 1 : -1});
  }
  active_.resize(keep);
  // Keys are unique (they hold the edge index), so any sort gives this one order; a scanline
  // mostly crosses a few edges, which an insertion sort orders fastest.
  if (crossings_.size() <= 16) {
    for (size_t i = 1; i < crossings_.size(); ++i) {
      const Crossing c = crossings_[i];
      size_t j = i;
      for (; j > 0 && c.key < crossings_[j - 1].key; --j) crossings_[j] = crossings_[j - 1];
      crossings_[j] = c;
    }
  } else {
    std::sort(crossings_.begin(), crossings_.end(),
              [](const Crossing& a, const Crossing& b) { return a.key < b.key; });
  }
  return crossings_;
}

}  // namespace gfx::raster
