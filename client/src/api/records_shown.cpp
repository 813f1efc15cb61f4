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
    json::Reader r(v.text());
    std::string_view text;
    if (r.read_string_view(text)) append_within(out, text, most);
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
// Appends the cell's text of v to `out`.
void append_cell(std::string& out, const json::RawValue& v) {
  const std::size_t most = cell_most(v);
  append_text_head(out, v, most == std::string::npos ? most : out.size() + most);
}

}  // namespace

std::string printed_json(const json::RawValue& v, JsonForm form) {
  return printed_json_within(v, form, ui::element::kMaxWrappedTextBytes);
}

std::string printed_json_within(const json::RawValue& v, JsonForm form, std::size_t most) {
  const json::Style style = style_of(form);
  // One walk writes the print into room for about the value's own text (what most prints take)
  // and counts the rest; a print longer than that room is written again into room of its own
  // size, or of its head's: a buffer that grew by doubling, or was made for the bound and
  // shrunk, would hold up to twice the print beside it.
  const std::size_t room = std::min(most, v.text().size() + v.text().size() / 8 + 64);
  std::string out;
  out.reserve(room);
  const std::size_t size = json::write_head_and_size(out, v, style, room);
  if (size <= room) {
    if (out.capacity() - out.size() > out.size() / 8) out.shrink_to_fit();
    return out;
  }
  std::string().swap(out);  // its room given back before the next is made
  if (size <= most) {
    out.reserve(size);
    json::write(out, v, style);
    return out;
  }
  const std::size_t head = most - kMarkRoomBytes;
  out.reserve(most);
  // The head and a byte past it, so that a character split at the cut shows.
  json::write_head(out, v, style, head + 1);
  // Cut on a character: the bytes past `head` show whether one is split there.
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

Event Event::of(json::RawValue v) {
  Event e;
  if (v.kind() != json::Kind::Object) {
    e.cells_ = cell_text(v);
    e.ends_ = {0, 0, 0};
    return e;
  }
  // The members by key, as the tree holds them (the last of a repeated key): a first walk finds
  // the columns and sizes the cells, a second writes the detail after the columns.
  const json::MemberIndex members(std::move(v));
  const std::array<std::string_view, 3> columns = {"date", "symbol", "kind"};
  std::array<std::optional<json::RawValue>, 3> column_values;
  // Reserved for the most the cells take, so that they do not grow by doubling (two blocks held
  // at once): each member's key and three spaces, and a string's text whole (its decoded text
  // is no longer) or another value's to a cell's head. Given back when much went unused.
  std::size_t most = 0;
  members.for_each_by_key([&](std::string_view key, const json::RawValue& value) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (key == columns[i]) column_values[i] = value;
    }
    const std::size_t text = value.text().size();
    most += key.size() + 3 + (value.kind() == json::Kind::String ? text : std::min(text, kCellHeadBytes));
  });
  e.cells_.reserve(most);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (column_values[i]) append_cell(e.cells_, *column_values[i]);
    e.ends_[i] = static_cast<std::uint32_t>(e.cells_.size());
  }
  const std::size_t detail_at = e.cells_.size();
  members.for_each_by_key([&](std::string_view key, const json::RawValue& value) {
    if (is_column_key(key)) return;
    if (e.cells_.size() > detail_at) e.cells_ += "  ";
    e.cells_ += key;
    e.cells_ += ' ';
    append_cell(e.cells_, value);
  });
  if (e.cells_.capacity() - e.cells_.size() > e.cells_.size() / 4) e.cells_.shrink_to_fit();
  return e;
}

Event Event::of_cells(std::string_view date, std::string_view symbol, std::string_view kind, std::string_view detail) {
  Event e;
  e.cells_.reserve(date.size() + symbol.size() + kind.size() + detail.size());
  const std::array<std::string_view, 3> columns = {date, symbol, kind};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    e.cells_ += columns[i];
    e.ends_[i] = static_cast<std::uint32_t>(e.cells_.size());
  }
  e.cells_ += detail;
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
