#pragma once
// JSON a page shows as text (a strategy's runtime state, an execution's orders and summaries, a
// symbol's live data), printed once when its reply is applied instead of by every frame that
// shows it. The state keeps the decoded value beside the text.
//
//   printed_json(v, form)         the text a page shows of v
//   PrintedJson{of, text}         that text, and the version of the slot it was printed from
//   printed.text_for(version)     the text when printed from that slot's content, else null
//   last_traded_price(live)       the number "lp" the symbols page shows instead of the live data

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "api/records_market.h"
#include "json/value.h"

namespace quarndesk::state {

enum class JsonForm : std::uint8_t { Pretty, Compact };

// v in the form: json::to_pretty or json::to_compact.
std::string printed_json(const json::Value& v, JsonForm form);

// A slot's value printed when the reply was applied. `of` is the slot's version
// (Loadable::version) at that moment; a slot whose content was put there any other way does
// not match, and its view prints the value itself.
struct PrintedJson {
  std::uint64_t of = 0;  // 0: nothing printed (no slot has version 0)
  std::string text;
  const std::string* text_for(std::uint64_t version) const { return of != 0 && of == version ? &text : nullptr; }
};

// The live data's last traded price: its member "lp" when that is a number.
std::optional<double> last_traded_price(const api::LiveData& live);

}  // namespace quarndesk::state
