#include "api/records_shown.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "json/reader.h"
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
    // The string's own text: decoded whole (escapes resolved), here on the worker; into `out`
    // itself when it is empty, so that a long string is held once more, not twice.
    if (out.empty()) {
      json::Reader r(v.text());
      if (r.read_string(out)) {
        if (out.size() > most) out.resize(most);
        return;
      }
      out.clear();
    }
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

TextLines::TextLines(std::string text) : text_(std::move(text)) {
  // Reserved to the most it can keep: no growth that holds two copies of the index at once.
  starts_.reserve(text_.size() / kStrideBytes + 1);
  starts_.push_back({0, 0});
  const std::string_view t = text_;
  for (std::size_t at = t.find('\n'); at != std::string_view::npos; at = t.find('\n', at + 1)) {
    if (at + 1 - starts_.back().at >= kStrideBytes) starts_.push_back({count_, at + 1});
    ++count_;
  }
}

std::string_view TextLines::line(std::size_t i) const {
  // The last start kept at or before line i, then line feeds counted from there.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), i,
                                      [](std::size_t n, const Start& s) { return n < s.line; });
  const Start& from = *std::prev(after);
  const std::string_view t = text_;
  std::size_t begin = from.at;
  for (std::size_t n = from.line; n < i; ++n) begin = t.find('\n', begin) + 1;
  const std::size_t end = t.find('\n', begin);
  return t.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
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

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text between the quotes of the key before the member value that starts at `value` in an
// object's text (escapes as written), found backwards: the colon, the closing quote, then the
// opening one (a quote after an even run of backslashes). Empty and false when the text there is
// not a key.
bool key_before(std::string_view text, std::size_t value, std::string_view& key) {
  std::size_t at = value;
  while (at > 0 && is_json_space(text[at - 1])) --at;
  if (at == 0 || text[at - 1] != ':') return false;
  --at;
  while (at > 0 && is_json_space(text[at - 1])) --at;
  if (at == 0 || text[at - 1] != '"') return false;
  const std::size_t close = at - 1;
  for (std::size_t open = close; open > 0;) {
    open = text.rfind('"', open - 1);
    if (open == std::string_view::npos) return false;
    std::size_t slashes = 0;
    while (slashes < open && text[open - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 0) {
      key = text.substr(open + 1, close - open - 1);
      return true;
    }
  }
  return false;
}

}  // namespace

void for_each_member_by_key(const json::RawValue& v,
                            const std::function<void(std::string_view key, const json::RawValue& value)>& fn) {
  std::size_t count = 0;
  bool ascending = true;
  std::string last;
  json::for_each_member(v, [&](std::string_view key, const json::RawValue&) {
    if (count > 0 && !(last < key)) ascending = false;
    last.assign(key);
    ++count;
  });
  if (ascending) {
    json::for_each_member(v, fn);
    return;
  }
  // Sorted by an index of where each member's value starts: its key is read back from the text
  // before it. Keys without escapes only, so that their bytes as written are the keys.
  const std::string_view text = v.text();
  std::vector<std::uint32_t> at;
  bool plain = text.size() <= UINT32_MAX;
  if (plain) at.reserve(count);
  json::for_each_member(v, [&](std::string_view key, const json::RawValue& value) {
    if (!plain) return;
    const char* begin = value.text().data();
    std::string_view written;
    plain = begin >= text.data() && begin < text.data() + text.size() &&
            key_before(text, static_cast<std::size_t>(begin - text.data()), written) && written == key;
    if (plain) at.push_back(static_cast<std::uint32_t>(begin - text.data()));
  });
  if (plain) {
    const auto key_of = [&](std::uint32_t value) {
      std::string_view key;
      key_before(text, value, key);
      return key;
    };
    // By key, then by place: of a repeated key the last is the later one.
    std::sort(at.begin(), at.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::string_view ka = key_of(a), kb = key_of(b);
      return ka != kb ? ka < kb : a < b;
    });
    for (std::size_t i = 0; i < at.size(); ++i) {
      const std::string_view key = key_of(at[i]);
      if (i + 1 < at.size() && key_of(at[i + 1]) == key) continue;
      json::Reader r(text.substr(at[i]));
      json::RawValue value;
      if (json::Decode<json::RawValue>::read(r, value)) fn(key, value);
    }
    return;
  }
  // Keys with escapes: the compact print holds the members in that order, once each.
  std::string sorted;
  json::write(sorted, v, json::Style::Compact);
  const base::Result<json::RawValue> in_order = json::RawValue::from_text(sorted);
  sorted = std::string();
  if (in_order) json::for_each_member(*in_order, fn);
}

Event Event::of(json::RawValue v) {
  Event e;
  if (v.kind() != json::Kind::Object) {
    e.cells_ = cell_text(v);
    e.ends_ = {0, 0, 0};
    return e;
  }
  // The columns first (each the last of a repeated key), then the detail after them in place.
  const std::array<std::string_view, 3> columns = {"date", "symbol", "kind"};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (const std::optional<json::RawValue> value = v.find(columns[i])) e.cells_ += cell_text(*value);
    e.ends_[i] = static_cast<std::uint32_t>(e.cells_.size());
  }
  // Reserved for the most the detail takes, so that it does not grow by doubling (two blocks
  // held at once): each member's key and three spaces, and a string's text whole (its decoded
  // text is no longer) or another value's to a cell's head. Given back when much went unused
  // (repeated keys, the columns).
  const std::size_t detail_at = e.cells_.size();
  std::size_t most = detail_at;
  json::for_each_member(v, [&](std::string_view key, const json::RawValue& value) {
    const std::size_t text = value.text().size();
    most += key.size() + 3 + (value.kind() == json::Kind::String ? text : std::min(text, kCellHeadBytes));
  });
  e.cells_.reserve(most);
  for_each_member_by_key(v, [&](std::string_view key, const json::RawValue& value) {
    if (is_column_key(key)) return;
    if (e.cells_.size() > detail_at) e.cells_ += "  ";
    e.cells_ += key;
    e.cells_ += ' ';
    e.cells_ += cell_text(value);
  });
  if (e.cells_.capacity() - e.cells_.size() > e.cells_.size() / 4) e.cells_.shrink_to_fit();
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
