/*
 * Fits table columns into the available width. Minimums are first raised to 4 or more; when even
 * those add up to more than fits, they are scaled down in proportion. Otherwise the columns start
 * at their preferred widths and are trimmed one cell at a time.
 */
#include <cmath>

#include "ui_components/markdown.h"

namespace ui_components::markdown {
namespace {

// Fitting moves one cell per step; wide tables in a narrow view stop here instead of spinning.
constexpr int kMaxFitSteps = 10000;

float sum(std::span<const float> v) {
  float s = 0.0f;
  for (float x : v) s += x;
  return s;
}

}  // namespace

std::vector<float> column_minimums(std::span<const float> widths) {
  std::vector<float> out;
  out.reserve(widths.size());
  // A NaN minimum fails the comparison and becomes 4 too.
  for (float w : widths) out.push_back(w > 4.0f ? w : 4.0f);
  return out;
}

std::vector<float> shrink_columns(std::span<const float> widths, float total, float available) {
  std::vector<float> out;
  out.reserve(widths.size());
  for (float w : widths) {
    const float r = std::floor((w / total) * available);
    out.push_back(r >= 1.0f ? r : 1.0f);
  }
  return out;
}

std::vector<float> table_column_widths(std::span<const float> preferred, std::span<const float> minimum,
                                       float available) {
  const std::vector<float> mins = column_minimums(minimum);
  const float total = sum(mins);
  if (available < total) return shrink_columns(mins, total, available);
  const std::size_t n = std::min(preferred.size(), mins.size());
  std::vector<float> w(n);
  for (std::size_t i = 0; i < n; ++i)
    w[i] = std::ceil(std::isnan(preferred[i]) ? mins[i] : std::max(preferred[i], mins[i]));
  for (int step = 0; step < kMaxFitSteps && sum(w) > available; ++step) {
    std::size_t widest = n;
    for (std::size_t i = 0; i < n; ++i) {
      // `>=` gives a tie to the rightmost column: 10 and 10 with minimums of 4 and 17 available go
      // to 10/9, 9/9, then 9/8.
      if (w[i] > mins[i] && (widest == n || w[i] >= w[widest])) widest = i;
    }
    if (widest == n) break;
    w[widest] = std::max(w[widest] - 1.0f, mins[widest]);
  }
  return w;
}

}  // namespace ui_components::markdown
