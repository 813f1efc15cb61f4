// The anti-aliased polygon fill of the CPU renderer: 4 sub-scanlines per pixel row, exact
// horizontal area coverage per span, coverage bytes blended in runs of equal value.
#include "image/fill.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/floats.h"
#include "raster/edges.h"

namespace gfx::image {

namespace {

using RowSpan = FillScratch::RowSpan;
using CountStep = FillScratch::CountStep;

// Merges the four sorted runs v[0, ends[0]), v[ends[0], ends[1]), ... into one sorted vector.
template <class T, class Less>
void merge_runs(std::vector<T>& v, const size_t (&ends)[4], Less less) {
  auto at = [&](size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
  std::inplace_merge(at(0), at(ends[0]), at(ends[1]), less);
  std::inplace_merge(at(ends[1]), at(ends[2]), at(ends[3]), less);
  std::inplace_merge(at(0), at(ends[1]), at(ends[3]), less);
}

uint8_t coverage_byte(float c) {
  return static_cast<uint8_t>(base::round_half_away(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// Paints maximal runs of equal coverage bytes, left to right; zero runs are skipped.
class RunPainter {
 public:
  RunPainter(const PaintContext& ctx, uint32_t row) : ctx_(ctx), row_(row) {}
  void add(int64_t x0, int64_t x1, uint8_t v) {
    if (x1 <= x0) return;
    if (v == v_ && x0 == end_) {
      end_ = x1;
      return;
    }
    flush();
    start_ = x0;
    end_ = x1;
    v_ = v;
  }
  void flush() {
    if (v_ != 0 && end_ > start_) {
      blend_row(ctx_, row_, static_cast<int32_t>(start_), static_cast<int32_t>(end_),
                static_cast<float>(v_) / 255.0f);
    }
    v_ = 0;
    start_ = end_ = 0;
  }

 private:
  const PaintContext& ctx_;
  uint32_t row_;
  int64_t start_ = 0, end_ = 0;
  uint8_t v_ = 0;
};

}  // namespace

void blend_row(const PaintContext& ctx, uint32_t y, int32_t x0, int32_t x1, float alpha) {
  if (y > static_cast<uint32_t>(INT32_MAX)) return;
  const int32_t row = static_cast<int32_t>(y);
  if (!ctx.mask) {
    blend_span(ctx.target, row, x0, x1, ctx.color, alpha);
    return;
  }
  const raster::ClipMask& m = *ctx.mask;
  const int64_t k = int64_t{row} - m.first_row;
  if (k < 0 || k >= static_cast<int64_t>(m.rows.size())) return;
  for (const raster::Span& s : m.rows[static_cast<size_t>(k)]) {
    const float lo = base::max_f(static_cast<float>(x0), s.x0);
    const float hi = base::min_f(static_cast<float>(x1), s.x1);
    if (hi > lo) {
      blend_span(ctx.target, row, base::sat_i32(base::round_half_away(lo)),
                 base::sat_i32(base::round_half_away(hi)), ctx.color, alpha);
    }
  }
}

// Coverage of a row is the sum, over its 4 sub-scanlines and their spans in order, of each
// span's area in each pixel times 0.25. A pixel inside a span (j >= a and j + 1 <= b) takes
// exactly 0.25 from it, and sums of quarters are exact in any order, so such pixels only need a
// count, kept as steps at the span ends: a solid interior costs nothing per pixel. The few
// pixels a span covers in part (at most two per span) get the full sum, added in the same order
// as a per-pixel coverage row would, so every byte equals that of the plain algorithm.
void fill_polygons(std::span<const Polyline> polys, raster::FillRule rule, const Rect& clip,
                   const PaintContext& ctx, FillScratch& s) {
  const BandTarget& t = ctx.target;
  const raster::Bounds b = raster::bounds_of(polys);
  if (b.empty()) return;
  const float x0 = raster::fmax_fast(b.min_x, clip.x), x1 = raster::fmin_fast(b.max_x, clip.x + clip.w);
  const int64_t ix0 = raster::floor_i((x0)), ix1 = raster::ceil_i((x1));
  if (ix1 - ix0 < 1) return;
  // Only columns and rows of the target can change; coverage is per column, so keeping to them
  // changes no value and bounds the work a huge polygon or clip rectangle can ask for.
  const int64_t cx0 = std::max<int64_t>(ix0, 0), cx1 = std::min<int64_t>(ix1, t.width);
  if (cx1 <= cx0) return;
  const float ys = raster::fmax_fast(b.min_y, clip.y), ye = raster::fmin_fast(b.max_y, clip.y + clip.h);
  int64_t r = std::max<int64_t>({raster::floor_i((ys)), t.first_row, 0});
  if (!(ye > static_cast<float>(r)) || r >= t.end_row) return;

  s.edges.build(polys);
  // Column numbers below 2^24 are exact floats, so j + 1 - j is exactly 1 for every target
  // column; wider targets take the per-pixel sum everywhere.
  constexpr int64_t kExact = int64_t{1} << 24;
  const bool exact_columns = cx1 < kExact;

  for (; r < t.end_row && ye > static_cast<float>(r); ++r) {
    bool any = false;
    for (int e = 0; e < 4; ++e) {
      std::vector<RowSpan>& out = s.spans[e];
      out.clear();
      const float y = static_cast<float>(r) + (static_cast<float>(e) + 0.5f) * 0.25f;
      if (y < ys || y >= ye) continue;
      raster::for_each_span(s.edges.crossings_at(y), rule, [&](float a, float bx) {
        const float a2 = raster::fmax_fast(a, x0), b2 = raster::fmin_fast(bx, x1);
        if (a2 < b2) out.push_back({a2, b2});
      });
      any = any || !out.empty();
    }
    if (!any) continue;

    // Whole pixels as count steps; pixels covered in part listed once each. Spans of one
    // sub-scanline come left to right and do not overlap, so each sub-scanline adds sorted runs
    // of steps and partial pixels, merged below instead of sorted.
    s.steps.clear();
    s.partial.clear();
    size_t step_ends[4], partial_ends[4];
    for (int e = 0; e < 4; ++e) {
      for (const RowSpan& sp : s.spans[e]) {
        const int64_t lo = std::max<int64_t>(raster::floor_i((sp.a)), cx0);
        const int64_t hi = std::min<int64_t>(raster::ceil_i((sp.b)), cx1);
        if (lo >= hi) continue;
        int64_t flo = std::clamp<int64_t>(raster::ceil_i((sp.a)), lo, hi);
        int64_t fhi = std::clamp<int64_t>(raster::floor_i((sp.b)), flo, hi);
        if (!exact_columns) flo = fhi = hi;
        if (flo < fhi) {
          s.steps.push_back({flo, 1});
          s.steps.push_back({fhi, -1});
        }
        for (int64_t j = lo; j < flo; ++j) s.partial.push_back(j);
        for (int64_t j = std::max(fhi, flo); j < hi; ++j) s.partial.push_back(j);
      }
      step_ends[e] = s.steps.size();
      partial_ends[e] = s.partial.size();
    }
    merge_runs(s.partial, partial_ends, std::less<int64_t>());
    merge_runs(s.steps, step_ends, [](const CountStep& p, const CountStep& q) { return p.x < q.x; });
    s.partial.erase(std::unique(s.partial.begin(), s.partial.end()), s.partial.end());
    s.partial_cov.assign(s.partial.size(), 0.0f);
    if (!s.partial.empty()) {
      for (int e = 0; e < 4; ++e) {
        for (const RowSpan& sp : s.spans[e]) {
          const int64_t lo = raster::floor_i((sp.a)), hi = raster::ceil_i((sp.b));
          auto it = std::lower_bound(s.partial.begin(), s.partial.end(), lo);
          for (; it != s.partial.end() && *it < hi; ++it) {
            const float jf = static_cast<float>(*it);
            const float area = raster::fmin_fast(sp.b, jf + 1.0f) - raster::fmax_fast(sp.a, jf);
            s.partial_cov[static_cast<size_t>(it - s.partial.begin())] += std::clamp(area, 0.0f, 1.0f) * 0.25f;
          }
        }
      }
    }

    // Sweep the steps and the partial pixels left to right.
    static constexpr uint8_t kCountByte[5] = {0, 64, 128, 191, 255};  // round(k * 0.25 * 255)
    RunPainter paint(ctx, static_cast<uint32_t>(r));
    constexpr int64_t kNone = INT64_MAX;
    size_t si = 0, pi = 0;
    int32_t count = 0;
    int64_t x = std::min(s.steps.empty() ? kNone : s.steps[0].x, s.partial.empty() ? kNone : s.partial[0]);
    while (x != kNone) {
      while (si < s.steps.size() && s.steps[si].x <= x) count += s.steps[si++].delta;
      if (pi < s.partial.size() && s.partial[pi] == x) {
        paint.add(x, x + 1, coverage_byte(s.partial_cov[pi]));
        ++pi;
        ++x;
        continue;
      }
      const int64_t next = std::min(si < s.steps.size() ? s.steps[si].x : kNone,
                                    pi < s.partial.size() ? s.partial[pi] : kNone);
      if (next == kNone) break;
      paint.add(x, next, kCountByte[std::clamp(count, 0, 4)]);
      x = next;
    }
    paint.flush();
  }
}

void fill_polygons(std::span<const Polyline> polys, raster::FillRule rule, const Rect& clip,
                   const PaintContext& ctx) {
  FillScratch scratch;
  fill_polygons(polys, rule, clip, ctx, scratch);
}

}  // namespace gfx::image
