#include "views/chart/chart_bars.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace quarndesk::views::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The first of two prices that is finite, NaN when neither is.
double first_finite(double a, double b) { return std::isfinite(a) ? a : std::isfinite(b) ? b : kNaN; }

template <class Pick>
double finite_pick(double a, double b, Pick pick) {
  const bool fa = std::isfinite(a), fb = std::isfinite(b);
  if (fa && fb) return pick(a, b);
  return fa ? a : fb ? b : kNaN;
}

std::optional<double> finite_volume(const std::optional<double>& v) {
  return v && std::isfinite(*v) ? v : std::nullopt;
}

}  // namespace

std::vector<ChartSample> samples_of(std::span<const api::DaySummary> days) {
  std::vector<ChartSample> out;
  out.reserve(days.size());
  for (const auto& d : days) out.push_back({static_cast<double>(d.volume), d.open, d.high, d.low, d.close});
  return out;
}

std::vector<ChartSample> samples_of(std::span<const api::Sample> minutes) {
  std::vector<ChartSample> out;
  out.reserve(minutes.size());
  for (const auto& m : minutes) out.push_back({static_cast<double>(m.volume), m.open, m.high, m.low, m.close});
  return out;
}

ChartSample combine(const ChartSample& a, const ChartSample& b) {
  ChartSample out;
  const std::optional<double> va = finite_volume(a.volume), vb = finite_volume(b.volume);
  if (va || vb) out.volume = va.value_or(0.0) + vb.value_or(0.0);
  out.open = first_finite(a.open, b.open);
  out.close = first_finite(b.close, a.close);
  out.high = finite_pick(a.high, b.high, [](double x, double y) { return std::max(x, y); });
  out.low = finite_pick(a.low, b.low, [](double x, double y) { return std::min(x, y); });
  return out;
}

ChartBars::ChartBars(std::vector<ChartSample> samples) {
  if (samples.empty()) return;
  levels_.push_back(std::move(samples));
  while (levels_.back().size() > 1) {
    const std::vector<ChartSample>& below = levels_.back();
    std::vector<ChartSample> level;
    level.reserve((below.size() + 1) / 2);
    for (std::size_t i = 0; i + 1 < below.size(); i += 2) level.push_back(combine(below[i], below[i + 1]));
    if (below.size() % 2 != 0) level.push_back(below.back());
    levels_.push_back(std::move(level));
  }
}

std::span<const ChartSample> ChartBars::samples() const {
  return levels_.empty() ? std::span<const ChartSample>() : std::span<const ChartSample>(levels_.front());
}

ChartSample ChartBars::combined(std::size_t first, std::size_t end) const {
  // The longest stored run that starts at `first` and ends by `end`, taken left to right.
  const auto run_level = [&](std::size_t at) {
    const auto aligned = at == 0 ? levels_.size() - 1 : static_cast<std::size_t>(std::countr_zero(at));
    const auto fits = static_cast<std::size_t>(std::bit_width(end - at)) - 1;
    return std::min({aligned, fits, levels_.size() - 1});
  };
  // Starting from no bar at all, a run of one bar comes out as the runs of more: its prices and
  // volume that are not finite read as none.
  ChartSample out{std::nullopt, kNaN, kNaN, kNaN, kNaN};
  while (first < end) {
    const std::size_t j = run_level(first);
    out = combine(out, levels_[j][first >> j]);
    first += std::size_t{1} << j;
  }
  return out;
}

std::vector<ChartSample> ChartBars::fitted(std::size_t room) const {
  const std::size_t n = size();
  room = std::max<std::size_t>(room, 1);
  if (n <= room) return std::vector<ChartSample>(samples().begin(), samples().end());
  // Group k holds bars [k n / room, (k + 1) n / room): floor(n / room) of them or one more, so
  // the plot is filled however n and room divide. k n < n^2 fits 64 bits for any n below 2^32
  // (a reply of 10 MiB holds far fewer bars).
  std::vector<ChartSample> out;
  out.reserve(room);
  std::size_t first = 0;
  for (std::size_t k = 1; k <= room; ++k) {
    const std::size_t end = k * n / room;
    out.push_back(combined(first, end));
    first = end;
  }
  return out;
}

}  // namespace quarndesk::views::chart
