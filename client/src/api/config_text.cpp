#include "api/config_text.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "base/utf8.h"
#include "json/reader.h"
#include "ui/edit/text_index.h"

namespace quarndesk::api {
namespace {

// The editor shows every number as the token the server sent: a long integer (an order id, a
// hash) or a long fraction keeps all its digits, and a save of what the user did not edit sends
// them back as they came.
constexpr json::Numbers kNumbers = json::Numbers::AsRead;

// Containers open at most this deep in a value the reader accepted: pretty to this many levels
// is pretty all the way down.
constexpr std::size_t kDeepestLevels = json::Reader::kDepthBudget - 1;

// The most lines a text pretty to some levels can have, from its size and the compact size:
// every line break adds a line feed and its indent to the compact text, at least three bytes
// ("\n" and two spaces) but for the closing line of the value itself (one byte).
std::size_t most_lines(std::size_t pretty_bytes, std::size_t compact_bytes) {
  return (pretty_bytes - std::min(pretty_bytes, compact_bytes)) / 3 + 2;
}

// The Head form: the text's first kConfigHeadBytes, cut on a character and marked with the
// whole size, as a wrapped text cuts.
ConfigText head_form(std::string_view head, std::size_t whole_bytes, std::size_t budget) {
  ConfigText out;
  out.form = ConfigText::Form::Head;
  out.text = base::trim_white_space_end(base::utf8_cut(head, kConfigHeadBytes));
  out.text += base::cut_mark(whole_bytes);
  out.whole_bytes = whole_bytes;
  out.budget = budget;
  return out;
}

std::size_t line_count(std::string_view text) {
  // Counted over the whole text at once: a text of line feeds is millions of them.
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A string's decoded text measured from its JSON text (as read: checked, between its quotes),
// without decoding it: its bytes, its lines (line feeds come only from escapes, "\n" or a
// "\u000a"), and the end of the shortest part of the JSON text, ending between escapes, whose
// decoded text has more than `head` bytes (the whole text when the decoded one is no longer).
struct StringMeasure {
  std::size_t bytes = 0;
  std::size_t lines = 1;
  std::size_t head_end = 0;
};

StringMeasure measure_string(std::string_view body, std::size_t head) {
  const json::DecodedSize whole = json::decoded_size(body);
  StringMeasure m{whole.bytes, 1 + whole.line_feeds, body.size()};
  if (m.bytes <= head) return m;
  // Where the head ends: plain runs and escapes from the start until past `head` bytes.
  std::size_t bytes = 0;
  for (std::size_t i = 0;;) {
    const std::size_t esc = body.find('\\', i);
    const std::size_t plain_end = esc == std::string_view::npos ? body.size() : esc;
    if (bytes + (plain_end - i) > head) {
      m.head_end = i + (head - bytes) + 1;  // a plain byte is one decoded byte
      // not within a character: the reader takes only whole ones
      while (m.head_end < plain_end && (static_cast<unsigned char>(body[m.head_end]) & 0xC0) == 0x80) ++m.head_end;
      return m;
    }
    bytes += plain_end - i;
    if (esc == std::string_view::npos || esc + 1 >= body.size()) return m;  // not a body the reader accepted
    // An escape of one letter, a "\u" one, or a pair of them for a scalar past U+FFFF (a leading
    // surrogate, "\uD800" .. "\uDBFF"), checked by the reader.
    std::size_t length = 2;
    if (body[esc + 1] == 'u') {
      if (esc + 6 > body.size()) return m;
      const char lead = body[esc + 3];
      const bool surrogate = (body[esc + 2] == 'd' || body[esc + 2] == 'D') &&
                             ((lead >= '8' && lead <= '9') || (lead >= 'a' && lead <= 'b') || (lead >= 'A' && lead <= 'B'));
      length = surrogate ? 12 : 6;
    }
    bytes += json::decoded_size(body.substr(esc, length)).bytes;
    i = esc + length;
    if (bytes > head) {
      m.head_end = i;
      return m;
    }
  }
}

SchemaFields::Type type_of(std::string_view name) {
  using Type = SchemaFields::Type;
  if (name == "null") return Type::Null;
  if (name == "number") return Type::Number;
  if (name == "integer") return Type::Integer;
  if (name == "boolean") return Type::Boolean;
  return Type::Text;
}

}  // namespace

std::size_t editor_cost(std::size_t bytes, std::size_t lines) {
  return bytes + ui::edit::TextIndex::held_bytes(bytes, lines);
}

const json::RawValue& empty_config() {
  static const json::RawValue kEmpty = json::RawValue::from_text("{}").value();
  return kEmpty;
}

// A text written into room made for the most it could take: the room it does not use given back
// when that is much (one copy of the text, where it grew by doubling it would take several).
static void give_back_room(std::string& text) {
  if (text.capacity() - text.size() > text.size() / 8) text.shrink_to_fit();
}

// The most bytes a pretty text can have and fit in `budget` with its index, when its compact
// text has at most `compact_most` bytes (then it has at least the lines most_lines counts).
static std::size_t most_pretty_bytes(std::size_t budget, std::size_t compact_most) {
  std::size_t lo = 0, hi = budget;  // lo fits (an empty text does), past hi nothing does
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (editor_cost(mid, most_lines(mid, compact_most)) <= budget) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

ConfigText config_text(const json::RawValue& value) {
  // Its objects out of order put in key order once for the walks below (a pretty text that does
  // not fit is written again in the form that does).
  return config_text(value, json::KeyOrder(value));
}

ConfigText config_text(const json::RawValue& value, const json::KeyOrder& order) {
  ConfigText out;
  const std::size_t sent = value.text().size();
  out.budget = editor_budget(sent);
  // One walk writes the pretty text as far as it can fit and measures it to every depth. Every
  // line break adds at least three bytes to the compact text, which is never longer than the
  // text sent (numbers as read; an escape takes at least the bytes it stands for; the reader
  // takes only UTF-8): so a pretty text that fits has at most most_pretty_bytes (fits below
  // counts lines from the compact size, at least as many as from the size sent), and what is
  // written past it would be thrown away.
  std::size_t limit = most_pretty_bytes(out.budget, sent);
  // The key order learnt what the pretty form adds to the compact text: exactly its bytes and
  // its line breaks. When those alone cannot fit (the pretty text takes the compact text's
  // bytes besides, and fits counts at least as many lines: every break but the last adds three
  // bytes or more), the walk below only measures: a head written would be thrown away.
  if (order.of(value)) {
    const json::PrettyAdds adds = order.pretty_adds();
    if (editor_cost(adds.bytes, 1 + adds.breaks) > out.budget) limit = 0;
  }
  out.text.reserve(sent > kConfigHeadBytes ? limit : std::min(limit, sent + sent / 8 + 64));
  const json::PrettyLevels levels = json::write_head_and_levels(out.text, value, limit, kNumbers, &order);
  const std::size_t compact = levels.compact;
  out.whole_bytes = compact;
  auto fits = [&](std::size_t pretty) { return editor_cost(pretty, most_lines(pretty, compact)) <= out.budget; };

  // A pretty text that fits is within the limit (see above), so the head written is all of it.
  const std::size_t pretty = levels.size(json::kAllLevels);
  if (fits(pretty)) {
    give_back_room(out.text);
    return out;
  }
  out.text.clear();
  out.text.shrink_to_fit();
  if (editor_cost(compact, 1) > out.budget) {
    // Not even one line of it fits: the head only, cut on a character and marked with the
    // whole size, as a wrapped text cuts.
    std::string head;
    json::write_head(head, value, json::Style::Compact, kConfigHeadBytes, json::kAllLevels, kNumbers, &order);
    return head_form(head, compact, out.budget);
  }
  // The deepest indentation that fits: more levels never take fewer bytes or lines, so the
  // levels fit up to the first that does not (compact, 0 levels, is taken whether or not it
  // fits with the lines a pretty text may have: it is one line).
  std::size_t fitting = 0;
  while (fitting + 1 < kDeepestLevels && fits(levels.size(fitting + 1))) ++fitting;
  out.form = fitting == 0 ? ConfigText::Form::Compact : ConfigText::Form::Levels;
  out.levels = fitting;
  out.text.reserve(levels.size(fitting));
  json::write(out.text, value, json::Style::Pretty, fitting, kNumbers, &order);
  return out;
}

std::optional<ConfigText> head_if_over_budget(std::string_view text, std::size_t source_bytes) {
  const std::size_t budget = editor_budget(source_bytes);
  if (editor_cost(text.size(), line_count(text)) <= budget) return std::nullopt;
  return head_form(text, text.size(), budget);
}

EditorText editor_text(ConfigText text, EditorPart what) {
  EditorText out;
  if (!text.editable()) {
    const std::string whole = std::to_string(text.whole_bytes), budget = std::to_string(text.budget);
    switch (what) {
      case EditorPart::Config:
        out.refused = "custom_config is too large to edit as text: " + whole + " bytes written compact, over the editor's " +
                      budget + " bytes; a save sends it as loaded";
        break;
      case EditorPart::Field:
        // A container is cut by its size alone; a string because its input would take more
        // than the editor's budget.
        out.refused = text.container ? "a JSON value of " + whole + " bytes: edit it as raw json; a save sends it as loaded"
                                     : "too large to edit as text: " + whole + " bytes, over the editor's " + budget +
                                           " bytes with its lines; a save sends it as loaded";
        break;
      case EditorPart::Status:
        out.refused = "status is too large to edit as text: " + whole + " bytes, over the editor's " + budget +
                      " bytes with its lines; a save sends it as loaded";
        break;
    }
  }
  out.text = ui::edit::SharedText::with_index(std::move(text.text), std::move(text.index));
  return out;
}

ConfigText field_text(const json::RawValue& value) {
  const std::string_view sent = value.text();
  ConfigText out;
  out.form = ConfigText::Form::Compact;
  out.budget = editor_budget(sent.size());
  switch (value.kind()) {
    case json::Kind::Null: return out;
    case json::Kind::String: {
      // Checked when it was read: a string without escapes is its text as it stands, copied
      // without reading it again; one with escapes decoded once, into its place.
      const std::string_view body = sent.substr(1, sent.size() - 2);
      if (body.find('\\') == std::string_view::npos) {
        out.text.assign(body);
      } else {
        json::Reader r(sent);
        r.read_string(out.text);
      }
      break;
    }
    case json::Kind::Array:
    case json::Kind::Object:
      if (sent.size() >= kFieldContainerBytes) {
        // Shown as it was sent: its head costs no walk of the rest.
        out = head_form(sent, sent.size(), out.budget);
        out.container = true;
        return out;
      }
      // Written into room for the text sent, which the compact text never passes: grown by
      // doubling it would keep up to half as much again beside it, past what its budget counts.
      out.text.reserve(sent.size());
      json::write(out.text, value, json::Style::Compact, json::kAllLevels, kNumbers);
      break;
    default: json::write(out.text, value, json::Style::Compact, json::kAllLevels, kNumbers);
  }
  give_back_room(out.text);
  out.whole_bytes = out.text.size();
  return out;
}

// ---- the members' field texts

MemberTexts MemberTexts::of(const json::MemberIndex& members, std::size_t budget) {
  MemberTexts out;
  out.past_budget_ = "too large to edit with the other fields: all of them take at most " + std::to_string(budget) +
                     " bytes; a save sends it as loaded";
  const std::size_t n = members.size();
  out.ends_.reserve(n);
  std::size_t left = budget;
  // A text kept in the buffer; read-only ones are flagged.
  auto keep = [&](std::string_view text, bool read_only) {
    out.bytes_ += text;
    out.ends_.push_back(static_cast<uint32_t>(out.bytes_.size()) | (read_only ? kReadOnly : 0));
  };
  // The head of a text past the budget, read-only.
  auto keep_head = [&](std::string_view text, std::size_t size) {
    const std::string_view head = base::utf8_cut(text, kConfigHeadBytes);
    keep(head.size() < size ? std::string(base::trim_white_space_end(head)) + base::cut_mark(size) : std::string(text),
         true);
  };
  for (std::size_t rank = 0; rank < n; ++rank) {
    const json::RawValue value = members.value_of_rank(rank);
    if (value.kind() == json::Kind::String) {
      // A long string is measured before it is decoded: one past the budget has only its head
      // decoded (a string of megabytes of line feeds is never read whole into a text).
      const std::string_view sent = value.text();
      const StringMeasure m = measure_string(sent.substr(1, sent.size() - 2), kConfigHeadBytes);
      const bool own = m.bytes >= kOwnFieldBytes;
      const std::size_t cost = own ? editor_cost(m.bytes, m.lines) : m.bytes + sizeof(uint32_t);
      if (cost > left || out.bytes_.size() + std::min(m.bytes, kConfigHeadBytes) >= kReadOnly) {
        std::string part(sent.substr(0, 1 + m.head_end));
        part += '"';
        std::string head;
        json::Reader(part).read_string(head);
        keep_head(head, m.bytes);
        continue;
      }
    }
    ConfigText text = field_text(value);
    if (!text.editable()) {
      // Not editable in a field by itself: its head and why, a body of its own.
      out.ends_.push_back(static_cast<uint32_t>(out.bytes_.size()) | kReadOnly);
      out.own_.push_back(Own{rank, editor_text(std::move(text), EditorPart::Field)});
      continue;
    }
    const std::size_t size = text.text.size();
    const bool own = size >= kOwnFieldBytes;
    const std::size_t cost = own ? editor_cost(size, line_count(text.text)) : size + sizeof(uint32_t);
    // The buffer's offsets keep their top bit for the flag: a text that would pass it is read-only
    // as one past the budget (not reached: a reply is at most 10 MiB).
    const bool fits = cost <= left && out.bytes_.size() + std::min(size, kConfigHeadBytes) < kReadOnly;
    if (!fits) {
      // Past what the fields may take together: its head, read-only, and the member saved as
      // it was loaded.
      keep_head(text.text, size);
      continue;
    }
    left -= cost;
    if (!own) {
      keep(text.text, false);
      continue;
    }
    index_text(text);
    out.ends_.push_back(static_cast<uint32_t>(out.bytes_.size()));
    out.own_.push_back(Own{rank, editor_text(std::move(text), EditorPart::Field)});
  }
  out.bytes_.shrink_to_fit();
  return out;
}

MemberTexts::Field MemberTexts::at(std::size_t rank) const {
  const uint32_t end = ends_[rank] & ~kReadOnly;
  const uint32_t begin = rank == 0 ? 0 : ends_[rank - 1] & ~kReadOnly;
  Field f{std::string_view(bytes_).substr(begin, end - begin), nullptr, (ends_[rank] & kReadOnly) != 0};
  if (begin != end) return f;
  const auto it = std::lower_bound(own_.begin(), own_.end(), rank, [](const Own& o, std::size_t r) { return o.rank < r; });
  if (it != own_.end() && it->rank == rank) {
    f.text = it->text.text.view();
    f.own = &it->text;
  }
  return f;
}

// ---- the schema's fields

SchemaFields SchemaFields::of(const SchemaNode& schema) {
  SchemaFields out;
  if (!schema.properties) return out;
  out.properties_ = true;
  out.names_ = *schema.properties;
  out.types_.reserve(out.names_.size());
  bool nested = false;
  for (std::size_t i = 0; i < out.names_.size(); ++i) {
    // The type alone: the child's own properties are not made.
    const std::string type = effective_type(out.names_.type(i));
    nested = nested || type == "object" || type == "array";
    if (!nested) ++out.fields_;
    out.types_.push_back(type_of(type));
  }
  return out;
}

std::string effective_type(const std::optional<SchemaTypeVal>& type) {
  return type ? type->effective_type() : std::string("string");
}

std::string effective_type(const SchemaNode& property) { return effective_type(property.type); }

// ---- all of it

std::shared_ptr<const ui::edit::TextIndex> index_of(std::string_view text) {
  return std::make_shared<const ui::edit::TextIndex>(ui::edit::TextIndex::of(text));
}

void index_text(ConfigText& text) { text.index = index_of(text.text); }

MadeConfig made_config(const StrategyRuntimeConfig& config, std::shared_ptr<const ui::edit::TextIndex>* status_index) {
  MadeConfig out;
  out.loaded = config.custom_config ? *config.custom_config : empty_config();
  {
    // The objects out of order put in key order once, for every walk that prints the text and
    // for the member index; freed before the field texts are made.
    const json::KeyOrder order(out.loaded);
    ConfigText printed = config_text(out.loaded, order);
    out.members = json::MemberIndex(out.loaded, order);
    index_text(printed);
    out.printed = editor_text(std::move(printed), EditorPart::Config);
  }
  out.fields = MemberTexts::of(out.members, editor_budget(out.loaded.text().size()));
  if (auto head = head_if_over_budget(config.status, config.status.size())) {
    index_text(*head);
    out.status_head = editor_text(std::move(*head), EditorPart::Status);
  } else if (status_index != nullptr) {
    // The input's index too: a status of megabytes is read once here, not in the applying frame.
    *status_index = index_of(config.status);
  }
  return out;
}

}  // namespace quarndesk::api
