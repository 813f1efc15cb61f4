#pragma once
// JSON a page shows as text (a strategy's runtime state, an execution's orders and summaries, a
// symbol's live data): the message that carries the value carries that text, printed on the
// worker that read the reply (api/records_shown.h), and the state keeps it beside the value
// (kept as sent, json::RawValue) for the frames that show it.
//
//   PrintedJson{of, text}         that text, and the version of the slot it was printed for
//   printed.text_for(version)     the text when printed for that slot's content, else null
//   printed_json(v, form)         the text a page shows of v (api::printed_json)
//   last_traded_price(live)       the number "lp" the symbols page shows instead of the live data

#include <cstdint>
#include <string>

#include "api/records_shown.h"

namespace quarndesk::state {

using api::JsonForm;
using api::last_traded_price;
using api::printed_json;

// A slot's value printed for its reply. `of` is the slot's version (Loadable::version) when the
// reply was applied; a slot whose content was put there any other way does not match, and its
// view prints the value itself (a head, as the worker would).
struct PrintedJson {
  std::uint64_t of = 0;  // 0: nothing printed (no slot has version 0)
  std::string text;
  const std::string* text_for(std::uint64_t version) const { return of != 0 && of == version ? &text : nullptr; }
};

}  // namespace quarndesk::state
