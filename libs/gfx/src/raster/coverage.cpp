// Area coverage of one span over a row of pixels.

#include <algorithm>
#include <cmath>
#include <span>

#include "base/floats.h"
#include "raster/raster.h"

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
