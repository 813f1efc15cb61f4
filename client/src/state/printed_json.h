#pragma once
// JSON a page shows as text (a strategy's runtime state, an execution's orders and summaries, a
// symbol's live data), printed once when its reply is applied instead of by every frame that
// shows it. The state keeps the decoded value beside the text.
//
//   printed_json(v, form)         the text a page shows of v (see kMaxPrintedBytes for the one cut)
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

// The longest text printed whole. The pretty form indents each level of nesting by two more spaces on
// every line below it, so many small values nested deep print as many times the reply: millions
// of zeros 127 levels deep (the reader's limit) in a reply of 10 MiB would be more than a
// gigabyte. A text longer than this keeps its first kCutHeadBytes with the mark base::cut_text
// makes ("… [cut from N bytes]", N the size of the whole text). A reply within the 10 MiB reply
// cap whose values nest at most four deep prints as less than six times its size, below it.
inline constexpr std::size_t kMaxPrintedBytes = std::size_t{64} << 20;
// Less than a wrapped text element keeps (ui::element::kMaxWrappedTextBytes), so the element
// shows the head and its mark as they are.
inline constexpr std::size_t kCutHeadBytes = 32 * 1024;

// v in the form: json::to_pretty or json::to_compact, but for the cut above.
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
