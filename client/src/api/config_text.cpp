#include "api/config_text.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "json/reader.h"
#include "ui/edit/text_index.h"

namespace quarndesk::api {
namespace {

// Containers open at most this deep in a value the reader accepted: pretty to this many levels
// is pretty all the way down.
constexpr std::size_t kDeepestLevels = json::Reader::kDepthBudget - 1;

// The most lines a text pretty to some levels can have, from its size and the compact size:
// every line break adds a line feed and its indent to the compact text, at least three bytes
// ("\n" and two spaces) but for the closing line of the value itself (one byte).
std::size_t most_lines(std::size_t pretty_bytes, std::size_t compact_bytes) {
  return (pretty_bytes - std::min(pretty_bytes, compact_bytes)) / 3 + 2;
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
  const std::size_t compact = json::written_size(value, json::Style::Compact);
  out.whole_bytes = compact;
  auto fits = [&](std::size_t pretty) { return editor_cost(pretty, most_lines(pretty, compact)) <= out.budget; };

  const std::size_t pretty = json::written_size(value, json::Style::Pretty);
  if (fits(pretty)) {
    out.text.reserve(pretty);
    json::write(out.text, value, json::Style::Pretty);
    return out;
  }
  if (editor_cost(compact, 1) > out.budget) {
    // Not even one line of it fits: the head only, cut on a character and marked with the
    // whole size, as a wrapped text cuts.
    std::string head;
    json::write_head(head, value, json::Style::Compact, kConfigHeadBytes);
    out.form = ConfigText::Form::Head;
    out.text = base::trim_white_space_end(base::utf8_cut(head, kConfigHeadBytes));
    out.text += base::cut_mark(compact);
    return out;
  }
  // The deepest indentation that fits: more levels never take fewer bytes or lines, so a
  // bisection over the levels finds it (compact, 0 levels, fits; all of them do not).
  std::size_t lo = 0, hi = kDeepestLevels;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (fits(json::written_size(value, json::Style::Pretty, mid)) ? lo : hi) = mid;
  }
  out.form = lo == 0 ? ConfigText::Form::Compact : ConfigText::Form::Levels;
  out.levels = lo;
  out.text.reserve(json::written_size(value, json::Style::Pretty, lo));
  json::write(out.text, value, json::Style::Pretty, lo);
  return out;
}

}  // namespace quarndesk::api
