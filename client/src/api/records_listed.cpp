// What is worked out from a listed record list where it is read.
#include "api/records_listed.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace quarndesk::api {

ActiveSummary summarise_active(const RecordList<StrategyOverview>& list) {
  ActiveSummary out;
  // Counted first, so that the positions are sized once.
  std::size_t running = 0;
  for (const ListedOverview o : list) running += o.active_executions != 0 ? 1 : 0;
  out.running.reserve(running);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ListedOverview o = list[i];
    if (o.active_executions != 0) out.running.push_back(static_cast<std::uint32_t>(i));
    if (o.capital) out.deployed += *o.capital;
  }
  return out;
}

RecordList<Sample> in_time_order(RecordList<Sample> minutes) {
  const auto time = [&](std::uint32_t i) { return minutes[i].timestamp; };
  bool ordered = true;
  for (std::size_t i = 1; i < minutes.size() && ordered; ++i) ordered = time(static_cast<std::uint32_t>(i - 1)) <= time(static_cast<std::uint32_t>(i));
  if (ordered) return minutes;
  // The positions sorted (4 bytes a bar, and the sort's scratch), then the bars copied once in
  // that order: never a record a bar.
  std::vector<std::uint32_t> order(minutes.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return time(a) < time(b); });
  RecordList<Sample> sorted = minutes.reordered(order);
  return sorted;
}

}  // namespace quarndesk::api
