#include "views/chart/chart_bars.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "base/overloaded.h"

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

// A record's bar: its prices as they are, its volume as a float (a day's signed, a minute's not).
template <class Bar>
ChartSample sample_of(const Bar& b) {
  return {static_cast<double>(b.volume), b.open, b.high, b.low, b.close};
}

constexpr std::size_t kRunBits = std::countr_zero(ChartBars::kRun);
static_assert(ChartBars::kRun == std::size_t{1} << kRunBits, "runs are a power of two long");

}  // namespace

std::vector<ChartSample> samples_of(std::span<const api::DaySummary> days) {
  std::vector<ChartSample> out;
  out.reserve(days.size());
  for (const auto& d : days) out.push_back(sample_of(d));
  return out;
}

std::vector<ChartSample> samples_of(std::span<const api::Sample> minutes) {
  std::vector<ChartSample> out;
  out.reserve(minutes.size());
  for (const auto& m : minutes) out.push_back(sample_of(m));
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

ChartBars::ChartBars(std::vector<ChartSample> samples) : bars_(std::move(samples)) { make_runs(); }
ChartBars::ChartBars(api::RecordList<api::DaySummary> days) : bars_(std::move(days)) { make_runs(); }
ChartBars::ChartBars(api::RecordList<api::Sample> minutes) : bars_(std::move(minutes)) { make_runs(); }

std::size_t ChartBars::size() const {
  return std::visit([](const auto& bars) { return bars.size(); }, bars_);
}

ChartSample ChartBars::bar(std::size_t i) const {
  return std::visit(base::Overloaded{
                        [&](const std::vector<ChartSample>& samples) { return samples[i]; },
                        [&](const api::RecordList<api::DaySummary>& days) { return sample_of(days[i]); },
                        [&](const api::RecordList<api::Sample>& minutes) { return sample_of(minutes[i]); },
                    },
                    bars_);
}

void ChartBars::make_runs() {
  const std::size_t n = size();
  if (n <= kRun) return;
  std::vector<ChartSample> first;
  first.reserve((n + kRun - 1) / kRun);
  for (std::size_t at = 0; at < n; at += kRun) {
    ChartSample run{std::nullopt, kNaN, kNaN, kNaN, kNaN};
    for (std::size_t i = at; i < std::min(at + kRun, n); ++i) run = combine(run, bar(i));
    first.push_back(run);
  }
  runs_.push_back(std::move(first));
  while (runs_.back().size() > 1) {
    const std::vector<ChartSample>& below = runs_.back();
    std::vector<ChartSample> level;
    level.reserve((below.size() + 1) / 2);
    for (std::size_t i = 0; i + 1 < below.size(); i += 2) level.push_back(combine(below[i], below[i + 1]));
    if (below.size() % 2 != 0) level.push_back(below.back());
    runs_.push_back(std::move(level));
  }
}

ChartSample ChartBars::combined(std::size_t first, std::size_t end) const {
  // The longest stored run that starts at `first` and ends by `end`, taken left to right; where
  // none does (near either end of the span), the bar itself.
  const std::size_t top = kRunBits + runs_.size();  // past the longest run's level
  const auto run_level = [&](std::size_t at) {
    const auto aligned = at == 0 ? top : static_cast<std::size_t>(std::countr_zero(at));
    const auto fits = static_cast<std::size_t>(std::bit_width(end - at)) - 1;
    return std::min({aligned, fits, top - 1});
  };
  // Starting from no bar at all, a run of one bar comes out as the runs of more: its prices and
  // volume that are not finite read as none.
  ChartSample out{std::nullopt, kNaN, kNaN, kNaN, kNaN};
  while (first < end) {
    const std::size_t j = runs_.empty() ? 0 : run_level(first);
    if (j < kRunBits) {
      out = combine(out, bar(first));
      ++first;
      continue;
    }
    out = combine(out, runs_[j - kRunBits][first >> j]);
    first += std::size_t{1} << j;
  }
  return out;
}

std::vector<ChartSample> ChartBars::fitted(std::size_t room) const {
  const std::size_t n = size();
  room = std::max<std::size_t>(room, 1);
  std::vector<ChartSample> out;
  out.reserve(std::min(n, room));
  if (n <= room) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(bar(i));
    return out;
  }
  // Group k holds bars [k n / room, (k + 1) n / room): floor(n / room) of them or one more, so
  // the plot is filled however n and room divide. k n < n^2 fits 64 bits for any n below 2^32
  // (a reply of 10 MiB holds far fewer bars).
  std::size_t first = 0;
  for (std::size_t k = 1; k <= room; ++k) {
    const std::size_t end = k * n / room;
    out.push_back(combined(first, end));
    first = end;
  }
  return out;
}

}  // namespace quarndesk::views::chart
