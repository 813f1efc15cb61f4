#include "api/config_text.h"

#include <algorithm>
#include <cstring>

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
  std::size_t lines = 1;
  for (const char* at = text.data(), *end = at + text.size();
       (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
    ++lines;
  }
  return lines;
}

}  // namespace

std::size_t editor_cost(std::size_t bytes, std::size_t lines) {
  return bytes + ui::edit::TextIndex::held_bytes(bytes, lines);
}

const json::RawValue& empty_config() {
  static const json::RawValue kEmpty = json::RawValue::from_text("{}").value();
  return kEmpty;
}

ConfigText config_text(const json::RawValue& value) {
  ConfigText out;
  out.budget = editor_budget(value.text().size());
  const std::size_t compact = json::written_size(value, json::Style::Compact, json::kAllLevels, kNumbers);
  out.whole_bytes = compact;
  auto fits = [&](std::size_t pretty) { return editor_cost(pretty, most_lines(pretty, compact)) <= out.budget; };

  const std::size_t pretty = json::written_size(value, json::Style::Pretty, json::kAllLevels, kNumbers);
  if (fits(pretty)) {
    out.text.reserve(pretty);
    json::write(out.text, value, json::Style::Pretty, json::kAllLevels, kNumbers);
    return out;
  }
  if (editor_cost(compact, 1) > out.budget) {
    // Not even one line of it fits: the head only, cut on a character and marked with the
    // whole size, as a wrapped text cuts.
    std::string head;
    json::write_head(head, value, json::Style::Compact, kConfigHeadBytes, json::kAllLevels, kNumbers);
    return head_form(head, compact, out.budget);
  }
  // The deepest indentation that fits: more levels never take fewer bytes or lines, so a
  // bisection over the levels finds it (compact, 0 levels, fits; all of them do not).
  std::size_t lo = 0, hi = kDeepestLevels;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (fits(json::written_size(value, json::Style::Pretty, mid, kNumbers)) ? lo : hi) = mid;
  }
  out.form = lo == 0 ? ConfigText::Form::Compact : ConfigText::Form::Levels;
  out.levels = lo;
  out.text.reserve(json::written_size(value, json::Style::Pretty, lo, kNumbers));
  json::write(out.text, value, json::Style::Pretty, lo, kNumbers);
  return out;
}

std::optional<ConfigText> head_if_over_budget(std::string_view text, std::size_t source_bytes) {
  const std::size_t budget = editor_budget(source_bytes);
  if (editor_cost(text.size(), line_count(text)) <= budget) return std::nullopt;
  return head_form(text, text.size(), budget);
}

ConfigText field_text(const json::RawValue& value) {
  const std::string_view sent = value.text();
  ConfigText out;
  out.form = ConfigText::Form::Compact;
  out.budget = editor_budget(sent.size());
  switch (value.kind()) {
    case json::Kind::Null: return out;
    case json::Kind::String: {
      json::Reader r(sent);
      r.read_string(out.text);
      if (auto head = head_if_over_budget(out.text, sent.size())) return std::move(*head);
      break;
    }
    case json::Kind::Array:
    case json::Kind::Object:
      if (sent.size() >= kPreparedFieldBytes) {
        // Shown as it was sent: its head costs no walk of the rest.
        out = head_form(sent, sent.size(), out.budget);
        out.container = true;
        return out;
      }
      json::write(out.text, value, json::Style::Compact, json::kAllLevels, kNumbers);
      break;
    default: json::write(out.text, value, json::Style::Compact, json::kAllLevels, kNumbers);
  }
  out.whole_bytes = out.text.size();
  return out;
}

std::vector<PreparedField> prepared_fields(const json::RawValue& config) {
  std::vector<PreparedField> out;
  if (!config.is_object()) return out;
  const char* const base = config.text().data();
  json::for_each_member(config, [&](std::string_view, const json::RawValue& value) {
    const std::string_view text = value.text();
    if (text.size() < kPreparedFieldBytes) return;
    out.push_back(PreparedField{static_cast<std::size_t>(text.data() - base), text.size(), field_text(value)});
  });
  return out;
}

std::shared_ptr<const ui::edit::TextIndex> index_of(std::string_view text) {
  return std::make_shared<const ui::edit::TextIndex>(ui::edit::TextIndex::of(text));
}

void index_text(ConfigText& text) { text.index.made = index_of(text.text); }

namespace {
const void* first_name(const SchemaNode& schema) {
  return schema.properties && !schema.properties->empty() ? &schema.properties->begin()->first : nullptr;
}
std::size_t property_count(const SchemaNode& schema) { return schema.properties ? schema.properties->size() : 0; }
}  // namespace

std::string effective_type(const SchemaNode& property) {
  return property.type ? property.type->effective_type() : std::string("string");
}

bool FieldNames::made_from(const SchemaNode& schema) const {
  return count != 0 && of == first_name(schema) && count == property_count(schema);
}

FieldNames field_names(const SchemaNode& schema) {
  FieldNames out;
  out.of = first_name(schema);
  out.count = property_count(schema);
  if (!schema.properties) return out;
  out.all = true;
  for (const auto& [name, property] : *schema.properties) {
    const std::string type = effective_type(property);
    if (type == "object" || type == "array") {
      out.all = false;
      break;
    }
    out.names.emplace_back(name);
  }
  return out;
}

}  // namespace quarndesk::api
