#include "api/records_shown.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "ui/element/node.h"
#include "ui_components/table.h"

namespace quarndesk::api {

namespace {

using ui_components::table::kCellHeadBytes;

// A print longer than a wrapped text keeps (ui::element::kMaxWrappedTextBytes) keeps this much
// of its head and the mark; with the mark it stays within that limit, so the text element shows
// the text as it is and does not cut it again.
constexpr std::size_t kMarkRoomBytes = 64;
static_assert(kMarkRoomBytes >= sizeof("\u2026 [cut from 18446744073709551615 bytes]") - 1);

json::Style style_of(JsonForm form) { return form == JsonForm::Pretty ? json::Style::Pretty : json::Style::Compact; }

bool is_column_key(std::string_view key) { return key == "date" || key == "symbol" || key == "kind"; }

// Appends `text` to `out` while `out` holds fewer than `most` bytes.
void append_within(std::string& out, std::string_view text, std::size_t most) {
  if (out.size() < most) out.append(text.substr(0, most - out.size()));
}

// Appends json_text_head of v to `out`, `out` kept within `most` bytes.
void append_text_head(std::string& out, const json::RawValue& v, std::size_t most) {
  if (out.size() >= most) return;
  if (v.kind() == json::Kind::String) {
    // The string's own text: decoded whole (escapes resolved), here on the worker.
    const json::Value s = v.to_value();
    append_within(out, *s.as_string(), most);
    return;
  }
  json::write_head(out, v, json::Style::Compact, most - out.size());
}

// What a cell keeps of v: a string whole (the record holds its text anyway, and the filter reads
// all of it), any other value's head: a nested value of megabytes is not printed whole.
std::size_t cell_most(const json::RawValue& v) {
  return v.kind() == json::Kind::String ? std::string::npos : kCellHeadBytes;
}
std::string cell_text(const json::RawValue& v) { return json_text_head(v, cell_most(v)); }

}  // namespace

std::string printed_json(const json::RawValue& v, JsonForm form) {
  return printed_json_within(v, form, ui::element::kMaxWrappedTextBytes);
}

std::string printed_json_within(const json::RawValue& v, JsonForm form, std::size_t most) {
  const json::Style style = style_of(form);
  // Sized first: the whole print is written into one buffer of its own size, and a longer one
  // only as far as its head.
  const std::size_t size = json::written_size(v, style);
  std::string out;
  if (size <= most) {
    out.reserve(size);
    json::write(out, v, style);
    return out;
  }
  const std::size_t head = most - kMarkRoomBytes;
  out.reserve(head + kMarkRoomBytes);
  json::write_head(out, v, style, head);
  out.resize(base::trim_white_space_end(base::utf8_cut(out, head)).size());
  out += base::cut_mark(size);
  return out;
}

std::size_t orders_bound(const json::RawValue& orders) {
  return std::max(ui::element::kMaxWrappedTextBytes, 2 * orders.text().size());
}

std::string json_text_head(const json::RawValue& v, std::size_t most) {
  std::string out;
  append_text_head(out, v, most);
  return out;
}

std::string value_text_head(const json::RawValue& v, std::size_t most) {
  if (v.kind() == json::Kind::Object) {
    // One member: its key (an enumeration value written as an object of one key).
    std::optional<std::string> key;
    bool others = false;  // a repeated key is still one member
    json::for_each_member(v, [&](std::string_view k, const json::RawValue&) {
      if (!key) key = std::string(k);
      else if (k != *key) others = true;
    });
    if (key && !others) return key->substr(0, most);
  }
  return json_text_head(v, most);
}

ShownValue ShownValue::of(json::RawValue v) {
  ShownValue out;
  out.text = value_text_head(v, cell_most(v));
  out.value = std::move(v);
  return out;
}

Event Event::of(json::RawValue v) {
  Event e;
  if (v.kind() != json::Kind::Object) {
    e.detail = cell_text(v);
    e.value = std::move(v);
    return e;
  }
  // The members as the tree keeps them: by key in byte order, the last of a repeated key.
  std::vector<std::pair<std::string, json::RawValue>> members;
  json::for_each_member(v, [&](std::string_view key, const json::RawValue& value) {
    members.emplace_back(std::string(key), value);
  });
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
    const auto& [key, value] = members[i];
    if (key == "date") e.date = cell_text(value);
    else if (key == "symbol") e.symbol = cell_text(value);
    else if (key == "kind") e.kind = cell_text(value);
    if (is_column_key(key)) continue;
    if (!e.detail.empty()) e.detail += "  ";
    e.detail += key;
    e.detail += ' ';
    e.detail += cell_text(value);
  }
  e.value = std::move(v);
  return e;
}

std::optional<double> last_traded_price(const LiveData& live) {
  const std::optional<json::RawValue> lp = live.data.find("lp");
  if (!lp) return std::nullopt;
  // Only a number is read as a tree: another kind of "lp" may be megabytes.
  const json::Kind kind = lp->kind();
  if (kind != json::Kind::Unsigned && kind != json::Kind::Signed && kind != json::Kind::Float) return std::nullopt;
  return lp->to_value().as_f64();
}

}  // namespace quarndesk::api
