#include "state/printed_json.h"

#include <string_view>

#include "base/text.h"
#include "base/utf8.h"
#include "json/write.h"
#include "ui/element/node.h"

namespace quarndesk::state {

namespace {

// Writes v through the writer, as Writer::value does, until `out` (the writer's string) holds
// more than `limit` bytes; the bytes written are the start of v's whole text.
bool write_head(json::Writer& w, const std::string& out, const json::Value& v, std::size_t limit) {
  if (out.size() > limit) return false;
  if (const json::Array* a = v.as_array()) {
    w.begin_array();
    for (const json::Value& e : *a) {
      if (!write_head(w, out, e, limit)) return false;
    }
    w.end_array();
  } else if (const json::Object* o = v.as_object()) {
    w.begin_object();
    for (const auto& [key, e] : *o) {
      w.key(key);
      if (!write_head(w, out, e, limit)) return false;
    }
    w.end_object();
  } else {
    w.value(v);
  }
  return true;
}

// The head of v's text and the mark naming the size of the whole of it.
std::string cut_print(const json::Value& v, json::Style style, std::size_t whole) {
  std::string head;
  json::Writer w(head, style);
  write_head(w, head, v, kCutHeadBytes);
  std::string out(base::trim_white_space_end(base::utf8_cut(head, kCutHeadBytes)));
  out += "\u2026 [cut from " + std::to_string(whole) + " bytes]";
  return out;
}

// The cut text is no longer than a wrapped text element keeps: the element shows it as it is,
// mark included, and does not cut it again.
static_assert(kCutHeadBytes + 64 <= ui::element::kMaxWrappedTextBytes);

}  // namespace

std::string printed_json(const json::Value& v, JsonForm form) {
  const json::Style style = form == JsonForm::Pretty ? json::Style::Pretty : json::Style::Compact;
  // Sized first, so the text takes one buffer of its own size: a string that doubled as it grew
  // would hold up to twice a long text, and copy it on the way.
  const std::size_t size = json::written_size(v, style);
  if (size > kMaxPrintedBytes) return cut_print(v, style, size);
  std::string out;
  out.reserve(size);
  if (style == json::Style::Pretty) json::write_pretty(out, v);
  else json::write_compact(out, v);
  return out;
}

std::optional<double> last_traded_price(const api::LiveData& live) {
  const json::Value* lp = live.data.find("lp");
  return lp ? lp->as_f64() : std::nullopt;
}

}  // namespace quarndesk::state
