#include "state/printed_json.h"

#include "json/write.h"

namespace quarndesk::state {

std::string printed_json(const json::Value& v, JsonForm form) {
  return form == JsonForm::Compact ? json::to_compact(v) : json::to_pretty(v);
}

std::optional<double> last_traded_price(const api::LiveData& live) {
  const json::Value* lp = live.data.find("lp");
  return lp ? lp->as_f64() : std::nullopt;
}

}  // namespace quarndesk::state
