#pragma once
// The bars of one price chart, kept so that a chart of any width draws no more bars than it has
// room for, at a cost that follows that room and not the number of bars.
//
//   samples_of(days | minutes)  records as the chart's bars (code that has records in hand)
//   combine(a, b)          one bar standing for a followed by b
//   ChartBars(list)        the bars of a reply's records (api::ApiMsg::DailySamples /
//                          MinuteSamples make them where the reply is read), sharing the list
//                          with the page's slot: each bar is read from its record when drawn
//   ChartBars(samples)     the bars of samples made in code
//   bars.size()            the number of bars as they came
//   bars.bar(i)            bar i (i < size())
//   bars.combined(a, e)    bars [a, e) combined, from about 2 log2(e - a) of the stored runs and
//                          at most 2 (kRun - 1) bars read one by one
//   bars.fitted(room)      what a chart with room for `room` bars draws: the bars while they
//                          fit, else exactly `room` groups of consecutive bars in their order,
//                          whose sizes differ by one at most, each combined
//
// Beside the bars it keeps, for every power of two 2^j from kRun on, each run of 2^j consecutive
// bars that starts at a multiple of 2^j combined: 2 / kRun of a bar a bar (6 bytes a bar), so a
// chart adds little to the records it draws.
//
// A combined bar opens at the first open and closes at the last close of its bars, reaches the
// highest high and the lowest low, and its volume is the sum of theirs: its picture still shows
// every high and low. A price or volume that is not finite is passed over as the chart passes
// it over; a combined price none of whose bars has a finite one is NaN, a volume none of whose
// bars has a finite one is absent.

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "api/records_listed.h"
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
  // The shortest run kept combined: shorter ones are read bar by bar.
  static constexpr std::size_t kRun = 16;

  ChartBars() = default;
  explicit ChartBars(std::vector<ChartSample> samples);
  explicit ChartBars(api::RecordList<api::DaySummary> days);
  explicit ChartBars(api::RecordList<api::Sample> minutes);

  std::size_t size() const;
  // i < size().
  ChartSample bar(std::size_t i) const;
  // first < end <= size().
  ChartSample combined(std::size_t first, std::size_t end) const;
  // room 0 reads as 1. min(size(), room) bars.
  std::vector<ChartSample> fitted(std::size_t room) const;

 private:
  void make_runs();

  std::variant<std::vector<ChartSample>, api::RecordList<api::DaySummary>, api::RecordList<api::Sample>> bars_;
  // runs_[j][i]: bars [i * 2^(j + kRunBits), (i + 1) * 2^(j + kRunBits)) combined (the last of a
  // level may hold fewer).
  std::vector<std::vector<ChartSample>> runs_;
};

}  // namespace quarndesk::views::chart
