// What is worked out from a listed record list where it is read.
#include "api/records_listed.h"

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

}  // namespace quarndesk::api
