// Completions of the filter text's last token: a column name, or a value of the named column.
#include <algorithm>
#include <string>
#include <vector>

#include "base/lower.h"
#include "base/text.h"
#include "base/utf8.h"
#include "ui_components/table.h"

namespace ui_components::table {
namespace {

// Byte offset just after the last white-space character (0 when there is none).
size_t token_start(std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const base::Utf8Step st = base::utf8_next(text, i);
    i += st.length;
    if (st.valid && base::is_white_space(st.scalar)) start = i;
  }
  return start;
}

std::vector<Completion> column_names(std::span<const TableColumn> columns, std::string_view prefix,
                                     std::string_view token) {
  std::vector<Completion> out;
  const std::string typed = base::to_lower(token);
  for (const auto& c : columns) {
    if (out.size() == kMaxCompletions) break;
    const std::string title = base::to_lower(c.title);
    if (title.size() > typed.size() && title.starts_with(typed)) {
      out.push_back({c.title + ":", std::string(prefix) + c.title + ":"});
    }
  }
  return out;
}

std::vector<Completion> column_values(std::span<const TableColumn> columns, const TableRows& rows,
                                      std::string_view prefix, std::string_view token, size_t sep) {
  std::string_view field_text = token.substr(0, sep);
  while (!field_text.empty() && field_text.back() == '!') field_text.remove_suffix(1);
  const std::string field = base::to_lower(field_text);
  const std::string typed = base::to_lower(token.substr(sep + 1));
  const auto column = std::find_if(columns.begin(), columns.end(),
                                   [&](const TableColumn& c) { return base::to_lower(c.title) == field; });
  if (column == columns.end()) return {};
  const size_t k = static_cast<size_t>(column - columns.begin());

  std::vector<Completion> out;
  std::vector<std::string> seen;  // lower-cased texts already offered
  std::string lowered;
  std::string scratch;
  const size_t scanned = std::min(rows.size(), kCompletionRowsScanned);
  for (size_t r = 0; r < scanned && out.size() < kMaxCompletions; ++r) {
    const std::string_view cell = rows.cell(r, k, scratch);
    if (cell.empty()) continue;
    lowered.clear();
    base::append_lower(lowered, cell);
    if (lowered.size() <= typed.size() || !lowered.starts_with(typed)) continue;
    if (std::find(seen.begin(), seen.end(), lowered) != seen.end()) continue;
    seen.push_back(lowered);
    std::string text(prefix);
    text.append(token.substr(0, sep + 1));  // the field as typed, "!" and separator included
    text.append(cell);
    out.push_back({std::string(cell), std::move(text)});
  }
  return out;
}

}  // namespace

std::vector<Completion> filter_completions(const TableConfig& config, std::string_view filter, std::span<const Row> rows) {
  return filter_completions(config, filter, TextRows(rows));
}

std::vector<Completion> filter_completions(const TableConfig& config, std::string_view filter, const TableRows& rows) {
  if (config.suggest == Suggestions::Off || filter.empty()) return {};
  const size_t start = token_start(filter);
  const std::string_view prefix = filter.substr(0, start);
  const std::string_view token = filter.substr(start);
  if (token.empty()) return {};
  const size_t sep = token.find_first_of("=:");
  if (sep == std::string_view::npos) return column_names(config.columns, prefix, token);
  return column_values(config.columns, rows, prefix, token, sep);
}

size_t longest_label(std::span<const Completion> completions) {
  size_t longest = 0;
  for (const auto& c : completions) longest = std::max(longest, base::utf8_count(c.label));
  return longest;
}

float completion_list_width(std::span<const Completion> completions) {
  return static_cast<float>(std::max<size_t>(longest_label(completions), 16) + 10);
}

}  // namespace ui_components::table
