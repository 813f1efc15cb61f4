// The anti-aliased polygon fill of the CPU renderer: 4 sub-scanlines per pixel row, exact
// horizontal area coverage per span, coverage bytes blended in runs of equal value.
#include "image/fill.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <climits>
#include <vector>

#include "base/floats.h"
#include "raster/edges.h"

namespace gfx::image {

namespace {

using RowSpan = FillScratch::RowSpan;
using CountStep = FillScratch::CountStep;

// Merges the four sorted runs v[0, ends[0]), v[ends[0], ends[1]), ... into one sorted vector,
// through `tmp` (kept by the caller, so nothing is allocated once it has grown).
template <class T, class Less>
void merge_runs(std::vector<T>& v, const size_t (&ends)[4], std::vector<T>& tmp, Less less) {
  tmp.resize(v.size());
  auto at = [&](size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
  const auto mid = std::merge(at(0), at(ends[0]), at(ends[0]), at(ends[1]), tmp.begin(), less);
  std::merge(at(ends[1]), at(ends[2]), at(ends[2]), at(ends[3]), mid, less);
  std::merge(tmp.begin(), mid, mid, tmp.begin() + static_cast<std::ptrdiff_t>(ends[3]), v.begin(), less);
}

// round(clamp(c, 0, 1) * 255), halves away from zero.
uint8_t coverage_byte(float c) {
  const float x = std::clamp(c, 0.0f, 1.0f) * 255.0f;
  const auto whole = static_cast<uint32_t>(x);
  // x - whole is exact for these values.
  return static_cast<uint8_t>(x - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}

// Paints maximal runs of equal coverage bytes, left to right; zero runs are skipped. Without a
// mask a run is painted as blend_row would, with the paint of its byte made once per fill and
// the last pixel it blended remembered.
class RunPainter {
 public:
  RunPainter(const PaintContext& ctx, uint32_t row, FillScratch& s) : ctx_(ctx), row_(row), s_(s) {}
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
      if (ctx_.mask) {
        blend_row(ctx_, row_, static_cast<int32_t>(start_), static_cast<int32_t>(end_),
                  static_cast<float>(v_) / 255.0f);
      } else {
        paint(static_cast<int32_t>(start_), static_cast<int32_t>(end_));
      }
    }
    v_ = 0;
    start_ = end_ = 0;
  }

 private:
  // blend_span(target, row, x0, x1, colour, v / 255), pixel by pixel.
  void paint(int32_t x0, int32_t x1) {
    const BandTarget& t = ctx_.target;
    if (row_ > static_cast<uint32_t>(INT32_MAX)) return;
    const int32_t y = static_cast<int32_t>(row_);
    if (y < t.first_row || y >= t.end_row) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, t.width);
    if (x0 >= x1) return;
    FillScratch::BytePaint& bp = s_.paints[v_];
    uint64_t& ready = s_.paints_ready[v_ >> 6];
    const uint64_t bit = uint64_t{1} << (v_ & 63);
    if ((ready & bit) == 0) {
      bp.paint = px::Paint(ctx_.color, px::kUnit.v[v_]);
      bp.seen = false;
      ready |= bit;
    }
    if (bp.paint.mode == px::Paint::Skip) return;
    uint32_t* p = px::checked_row(t, y) + x0;
    uint32_t* const end = p + (x1 - x0);
    if (bp.paint.mode == px::Paint::Write) {
      bp.paint.span(p, end);
      return;
    }
    for (; p < end; ++p) {
      if (!bp.seen || *p != bp.last_in) {
        bp.last_in = *p;
        bp.last_out = bp.paint.apply(*p);
        bp.seen = true;
      }
      *p = bp.last_out;
    }
  }

  const PaintContext& ctx_;
  uint32_t row_;
  FillScratch& s_;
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

// The widest fill whose rows are summed pixel by pixel.
constexpr int64_t kNarrow = FillScratch::kNarrow;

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

  if (cx1 - cx0 <= kNarrow) {
    // A small shape's rows lie far apart in the frame: ask for them now, so they arrive while
    // the edges are sorted and the coverage is summed.
    const int64_t held = t.width > 0 ? static_cast<int64_t>(t.pixels.size() / static_cast<size_t>(t.width)) : 0;
    const int64_t last = std::min<int64_t>({t.end_row, raster::ceil_i(ye), t.first_row + held});
    for (int64_t y = r; y < last; ++y) {
      const uint32_t* row = t.pixels.data() + static_cast<size_t>(y - t.first_row) * static_cast<size_t>(t.width);
      for (int64_t x = cx0; x < cx1; x += 16) __builtin_prefetch(row + x, 1);
      __builtin_prefetch(row + cx1 - 1, 1);
    }
  }
  s.edges.build(polys);
  // The byte paints of an earlier fill were for its colour.
  for (uint64_t& r : s.paints_ready) r = 0;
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

    if (cx1 - cx0 <= kNarrow) {
      // A narrow fill (an icon, a dot, a glyph): every pixel's sum as the plain algorithm adds it.
      float* cov = s.narrow;
      std::fill(cov, cov + (cx1 - cx0), 0.0f);
      for (int e = 0; e < 4; ++e) {
        for (const RowSpan& sp : s.spans[e]) {
          const int64_t lo = std::max<int64_t>(raster::floor_i(sp.a), cx0);
          const int64_t hi = std::min<int64_t>(raster::ceil_i(sp.b), cx1);
          auto add = [&](int64_t j) {
            const float jf = static_cast<float>(j);
            const float area = raster::fmin_fast(sp.b, jf + 1.0f) - raster::fmax_fast(sp.a, jf);
            cov[j - cx0] += std::clamp(area, 0.0f, 1.0f) * 0.25f;
          };
          // Pixels wholly inside the span take exactly a quarter (as the formula gives them).
          int64_t flo = hi, fhi = hi;
          if (exact_columns) {
            flo = std::clamp<int64_t>(raster::ceil_i(sp.a), lo, hi);
            fhi = std::clamp<int64_t>(raster::floor_i(sp.b), flo, hi);
          }
          for (int64_t j = lo; j < flo; ++j) add(j);
          for (int64_t j = flo; j < fhi; ++j) cov[j - cx0] += 0.25f;
          for (int64_t j = fhi; j < hi; ++j) add(j);
        }
      }
      RunPainter paint(ctx, static_cast<uint32_t>(r), s);
      for (int64_t j = cx0; j < cx1; ++j) paint.add(j, j + 1, coverage_byte(cov[j - cx0]));
      paint.flush();
      continue;
    }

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
    merge_runs(s.partial, partial_ends, s.partial_merged, std::less<int64_t>());
    merge_runs(s.steps, step_ends, s.steps_merged, [](const CountStep& p, const CountStep& q) { return p.x < q.x; });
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
    RunPainter paint(ctx, static_cast<uint32_t>(r), s);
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
