// Which rows of a long list to build, from the report of the part in view.
#include <algorithm>
#include <cmath>

#include "base/floats.h"
#include "ui_components/list_window.h"

namespace ui_components::list {
namespace {

double usable_height(float row_height) { return std::isfinite(row_height) && row_height > 0 ? row_height : 1.0; }
double usable_gap(float gap) { return gap > 0 && std::isfinite(gap) ? gap : 0.0; }
// NaN, negative and infinite lengths of the report read as 0; huge ones saturate below.
double usable_length(float v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

// k rows with the gaps between them; computed in double so that rows far down a long list keep
// their place to the float's precision.
double rows_height(std::size_t k, double row_height, double gap) {
  return k == 0 ? 0.0 : static_cast<double>(k) * (row_height + gap) - gap;
}

}  // namespace

float list_height(std::size_t n, float row_height, float gap) {
  return static_cast<float>(rows_height(n, usable_height(row_height), usable_gap(gap)));
}

ListWindow list_window(const std::optional<ui::element::ScrollMetrics>& report, std::size_t n, float row_height,
                       float gap) {
  const double h = usable_height(row_height);
  const double g = usable_gap(gap);
  const double stride = h + g;
  ListWindow w;
  if (!report) {
    w.end = std::min(kBuiltWhole, n);
  } else {
    const double top = usable_length(report->offset_y);
    const double bottom = top + usable_length(report->visible_h);
    // Row i covers [i * stride, i * stride + h): the first row reaching below `top` and the
    // last one starting above `bottom`.
    const std::size_t first = std::min(base::sat_size(std::floor(top / stride)), n);
    const std::size_t last = std::min(base::sat_size(std::floor(bottom / stride)), n);
    w.first = first - std::min(first, kMarginRows);
    // last <= n, the size of a list in memory, so the sum cannot wrap.
    w.end = std::min(n, last + 1 + kMarginRows);
  }
  w.above = static_cast<float>(rows_height(w.first, h, g));
  w.below = static_cast<float>(rows_height(n - w.end, h, g));
  return w;
}

}  // namespace ui_components::list
