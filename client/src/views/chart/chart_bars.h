#pragma once
// The bars of one price chart, kept so that a chart of any width draws no more bars than it has
// room for, at a cost that follows that room and not the number of bars.
//
//   samples_of(days | minutes)  the records as the chart's bars (made where the reply is read:
//                          api::ApiMsg::DailySamples / MinuteSamples carry them)
//   combine(a, b)          one bar standing for a followed by b
//   ChartBars(samples)     the bars (leftmost first) and, for every power of two 2^j, each run of
//                          2^j consecutive bars that starts at a multiple of 2^j combined
//   bars.size()            the number of bars as they came
//   bars.samples()         those bars
//   bars.combined(a, e)    bars [a, e) combined, from about 2 log2(e - a) of the stored runs
//   bars.fitted(room)      what a chart with room for `room` bars draws: the bars while they
//                          fit, else exactly `room` groups of consecutive bars in their order,
//                          whose sizes differ by one at most, each combined
//
// A combined bar opens at the first open and closes at the last close of its bars, reaches the
// highest high and the lowest low, and its volume is the sum of theirs: its picture still shows
// every high and low. A price or volume that is not finite is passed over as the chart passes
// it over; a combined price none of whose bars has a finite one is NaN, a volume none of whose
// bars has a finite one is absent.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "api/records_market.h"

namespace quarndesk::views::chart {

// One bar as the chart draws it.
struct ChartSample {
  std::optional<double> volume;
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
};

std::vector<ChartSample> samples_of(std::span<const api::DaySummary> days);
std::vector<ChartSample> samples_of(std::span<const api::Sample> minutes);

ChartSample combine(const ChartSample& a, const ChartSample& b);

class ChartBars {
 public:
  ChartBars() = default;
  explicit ChartBars(std::vector<ChartSample> samples);

  std::size_t size() const { return levels_.empty() ? 0 : levels_.front().size(); }
  std::span<const ChartSample> samples() const;
  // first < end <= size().
  ChartSample combined(std::size_t first, std::size_t end) const;
  // room 0 reads as 1. min(size(), room) bars.
  std::vector<ChartSample> fitted(std::size_t room) const;

 private:
  // levels_[j][i]: bars [i * 2^j, (i + 1) * 2^j) combined (the last of a level may hold fewer).
  std::vector<std::vector<ChartSample>> levels_;
};

}  // namespace quarndesk::views::chart
