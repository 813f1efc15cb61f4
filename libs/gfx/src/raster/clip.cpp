// Clip masks: the clip paths of a clip-stack entry as per-row spans, one sample per row at the
// row's centre, non-zero rule, intersected over all the entry's paths.

#include <algorithm>
#include <cmath>

#include "base/floats.h"
#include "edges.h"
#include "raster/raster.h"

namespace gfx::raster {

namespace {

ClipMask spans_scaled(std::span<const Polyline> polys, float sx, float sy, const Rect& rect,
                      const RowWindow& window) {
  ClipMask mask;
  const int64_t rect_first = base::sat_i32(std::floor(rect.y));
  const int64_t rect_end =
      rect_first + std::max<int64_t>(int64_t{base::sat_i32(std::ceil(rect.y + rect.h))} - rect_first, 0);
  mask.first_row = static_cast<int32_t>(rect_first);
  const Bounds b = bounds_of(polys, sx, sy);
  if (b.empty()) return mask;
  const float bottom = base::min_f(b.max_y, rect.y + rect.h);
  int64_t row = base::sat_i32(std::floor(base::max_f(b.min_y, rect.y)));
  // Rows the paths cannot reach stay outside the list (they would hold no span); storing only
  // the reached rows keeps a tall clip rectangle from costing one empty row each.
  const int64_t first = std::max({row, rect_first, int64_t{window.first}});
  // Rows r < bottom, that is up to ceil(bottom) - 1.
  const int64_t last = std::min<int64_t>({rect_end, base::sat_i32(std::ceil(bottom)), window.end});
  if (last <= first) return mask;
  mask.first_row = static_cast<int32_t>(first);
  mask.rows.resize(static_cast<size_t>(last - first));

  EdgeTable edges;
  edges.build(polys, sx, sy);
  const float left = rect.x, right = rect.x + rect.w;
  for (row = first; row < last; ++row) {
    const float y = static_cast<float>(row) + 0.5f;
    const auto crossings = edges.crossings_at(y);
    std::vector<Span>& out = mask.rows[static_cast<size_t>(row - first)];
    for_each_span(crossings, FillRule::NonZero, [&](float a, float bx) {
      const float lo = base::max_f(a, left), hi = base::min_f(bx, right);
      if (!(lo < hi)) return;
      if (std::ceil(lo - 0.5f) < std::ceil(hi - 0.5f)) {
        out.push_back({lo, hi});
        return;
      }
      // A sliver between two pixel centres would mask out everything; the pixel holding its
      // midpoint is taken whole instead.
      const float m = std::floor((lo + hi) * 0.5f);
      const float lo2 = base::max_f(m, left), hi2 = base::min_f(m + 1.0f, right);
      if (lo2 < hi2) out.push_back({lo2, hi2});
    });
  }
  return mask;
}

}  // namespace

ClipMask clip_spans(std::span<const Polyline> polys, const Rect& rect) {
  return spans_scaled(polys, 1.0f, 1.0f, rect, {});
}

ClipMask clip_mask(std::span<const ClipPath> paths, float sx, float sy, const Rect& rect, const RowWindow& rows) {
  static const std::vector<Polyline> kNone;
  auto lines = [](const ClipPath& p) -> const std::vector<Polyline>& { return p ? *p : kNone; };
  if (paths.empty()) return spans_scaled({}, sx, sy, rect, rows);
  ClipMask m = spans_scaled(lines(paths[0]), sx, sy, rect, rows);
  std::vector<Span> merged;
  for (size_t i = 1; i < paths.size(); ++i) {
    const ClipMask m2 = spans_scaled(lines(paths[i]), sx, sy, rect, rows);
    for (size_t k = 0; k < m.rows.size(); ++k) {
      const int64_t k2 = int64_t{m.first_row} + static_cast<int64_t>(k) - m2.first_row;
      std::vector<Span>& row = m.rows[k];
      if (k2 < 0 || k2 >= static_cast<int64_t>(m2.rows.size())) {
        row.clear();
        continue;
      }
      merged.clear();
      for (const Span& l : row) {
        for (const Span& r : m2.rows[static_cast<size_t>(k2)]) {
          const Span s{base::max_f(l.x0, r.x0), base::min_f(l.x1, r.x1)};
          if (s.x1 > s.x0) merged.push_back(s);
        }
      }
      row.assign(merged.begin(), merged.end());
    }
  }
  return m;
}

bool mask_covers(const ClipMask& mask, float x, float y) {
  const float fy = std::floor(y);
  if (!(fy == fy)) return false;  // NaN
  const double row = double(fy) - mask.first_row;
  if (row < 0 || row >= static_cast<double>(mask.rows.size())) return false;
  const float col = std::floor(x);
  for (const Span& s : mask.rows[static_cast<size_t>(row)]) {
    if (std::ceil(s.x0 - 0.5f) <= col && col < std::ceil(s.x1 - 0.5f)) return true;
  }
  return false;
}

}  // namespace gfx::raster
