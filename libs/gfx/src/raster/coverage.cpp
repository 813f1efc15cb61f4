// The anti-aliased polygon fill of the CPU renderer: 4 sub-scanlines per pixel row, exact
// horizontal area coverage per span, coverage bytes blended in runs of equal value.

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/floats.h"
#include "edges.h"
#include "gfx/raster.h"

namespace gfx::raster {

void add_span_coverage(std::span<float> row, int32_t col0, float x0, float x1, float weight) {
  // Columns [ja, jb) of the span, restricted to the row; 64-bit so no bound can overflow.
  const int64_t row_lo = col0, row_hi = int64_t{col0} + static_cast<int64_t>(row.size());
  const int64_t ja = std::max<int64_t>(base::sat_i32(std::floor(x0)), row_lo);
  const int64_t jb = std::min<int64_t>(base::sat_i32(std::ceil(x1)), row_hi);
  if (ja >= jb) return;
  float* cov = row.data() - col0;
  auto add = [&](int64_t j) {
    const float jf = static_cast<float>(j);
    const float a = base::min_f(x1, jf + 1.0f) - base::max_f(x0, jf);
    cov[j] += std::clamp(a, 0.0f, 1.0f) * weight;
  };
  // Pixels wholly inside the span (j >= x0 and j + 1 <= x1) have an area term of exactly 1 and
  // take exactly `weight`, so the interior is a plain add the compiler vectorises; the ends use
  // the full formula. Column numbers stay exact as floats below 2^24.
  constexpr int64_t kExact = int64_t{1} << 24;
  if (std::isnan(x0) || std::isnan(x1) || ja <= -kExact || jb >= kExact) {
    for (int64_t j = ja; j < jb; ++j) add(j);
    return;
  }
  const int64_t full_lo = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(std::max(x0, -2.0e7f))), ja, jb);
  const int64_t full_hi = std::clamp<int64_t>(static_cast<int64_t>(std::floor(std::min(x1, 2.0e7f))), full_lo, jb);
  for (int64_t j = ja; j < full_lo; ++j) add(j);
  for (int64_t j = full_lo; j < full_hi; ++j) cov[j] += weight;
  for (int64_t j = full_hi; j < jb; ++j) add(j);
}

}  // namespace gfx::raster

namespace gfx::image {

namespace {

// Scratch memory of the fill, kept per thread so thousands of small stroke pieces do not each
// allocate an edge table and a coverage row.
struct FillScratch {
  raster::EdgeTable edges;
  std::vector<float> coverage;
  std::vector<uint8_t> bytes;
};
thread_local FillScratch t_scratch;

uint8_t coverage_byte(float c) {
  return static_cast<uint8_t>(base::round_half_away(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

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

void fill_polygons(std::span<const Polyline> polys, raster::FillRule rule, const Rect& clip,
                   const PaintContext& ctx) {
  const BandTarget& t = ctx.target;
  const raster::Bounds b = raster::bounds_of(polys);
  if (b.empty()) return;
  const float x0 = base::max_f(b.min_x, clip.x), x1 = base::min_f(b.max_x, clip.x + clip.w);
  const int64_t ix0 = base::sat_i32(std::floor(x0)), ix1 = base::sat_i32(std::ceil(x1));
  if (ix1 - ix0 < 1) return;
  // Only columns and rows of the target can change; keeping the coverage row to those bounds
  // the memory a huge polygon or clip rectangle can ask for. Coverage is per column, so the
  // columns kept get exactly the values a wider row would hold.
  const int64_t cx0 = std::max<int64_t>(ix0, 0), cx1 = std::min<int64_t>(ix1, t.width);
  if (cx1 <= cx0) return;
  const float ys = base::max_f(b.min_y, clip.y), ye = base::min_f(b.max_y, clip.y + clip.h);
  int64_t r = std::max<int64_t>({base::sat_i32(std::floor(ys)), t.first_row, 0});
  if (!(ye > static_cast<float>(r)) || r >= t.end_row) return;

  FillScratch& s = t_scratch;
  const size_t n = static_cast<size_t>(cx1 - cx0);
  s.coverage.assign(n, 0.0f);
  s.bytes.resize(n);
  s.edges.build(polys);
  const std::span<float> cov(s.coverage);
  const int32_t col0 = static_cast<int32_t>(cx0);

  for (; r < t.end_row && ye > static_cast<float>(r); ++r) {
    int64_t touched_lo = cx1, touched_hi = cx0;
    for (int e = 0; e < 4; ++e) {
      const float y = static_cast<float>(r) + (static_cast<float>(e) + 0.5f) * 0.25f;
      if (y < ys || y >= ye) continue;
      raster::for_each_span(s.edges.crossings_at(y), rule, [&](float a, float bx) {
        const float a2 = base::max_f(a, x0), b2 = base::min_f(bx, x1);
        if (!(a2 < b2)) return;
        raster::add_span_coverage(cov, col0, a2, b2, 0.25f);
        touched_lo = std::min<int64_t>(touched_lo, std::max<int64_t>(base::sat_i32(std::floor(a2)), cx0));
        touched_hi = std::max<int64_t>(touched_hi, std::min<int64_t>(base::sat_i32(std::ceil(b2)), cx1));
      });
    }
    if (touched_lo >= touched_hi) continue;  // no span reached a column of the target
    // Runs of equal coverage bytes, left to right; zero runs are skipped.
    const size_t lo = static_cast<size_t>(touched_lo - cx0), hi = static_cast<size_t>(touched_hi - cx0);
    for (size_t j = lo; j < hi; ++j) {
      s.bytes[j] = coverage_byte(s.coverage[j]);
      s.coverage[j] = 0.0f;
    }
    for (size_t j = lo; j < hi;) {
      const uint8_t v = s.bytes[j];
      size_t k = j + 1;
      while (k < hi && s.bytes[k] == v) ++k;
      if (v != 0) {
        blend_row(ctx, static_cast<uint32_t>(r), static_cast<int32_t>(cx0 + int64_t(j)),
                  static_cast<int32_t>(cx0 + int64_t(k)), static_cast<float>(v) / 255.0f);
      }
      j = k;
    }
  }
}

}  // namespace gfx::image
