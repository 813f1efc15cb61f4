// Completions of the filter text's last token: a column name, or a value of the named column.
// A value longer than kMaxCompletionBytes is not offered: the list shows its label whole and
// taking it makes the filter text, so a multi-megabyte cell would be copied into the list, the
// input's messages and the filter every frame.
#include <algorithm>
#include <string>
#include <vector>

#include "base/lower.h"
#include "base/text.h"
#include "base/utf8.h"
#include "table/completion_cells.h"
#include "table/lower_text.h"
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

std::vector<Completion> column_values(std::span<const TableColumn> columns, CompletionCells& cells,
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
  std::vector<std::string> seen;  // lower-cased texts already offered (each at most a few KiB)
  const size_t scanned = std::min(cells.row_count(), kCompletionRowsScanned);
  for (size_t r = 0; r < scanned && out.size() < kMaxCompletions; ++r) {
    std::string_view lowered, cell;
    if (!cells.value(k, r, lowered, cell)) continue;
    if (lowered.size() <= typed.size() || !lowered.starts_with(typed)) continue;
    if (std::find(seen.begin(), seen.end(), lowered) != seen.end()) continue;
    seen.emplace_back(lowered);
    std::string text(prefix);
    text.append(token.substr(0, sep + 1));  // the field as typed, "!" and separator included
    text.append(cell);
    out.push_back({std::string(cell), std::move(text)});
  }
  return out;
}

// The rows read as they are, each value lowered as it is reached.
class RowCells final : public CompletionCells {
 public:
  explicit RowCells(const TableRows& rows) : rows_(rows) {}
  size_t row_count() const override { return rows_.size(); }
  bool value(size_t column, size_t row, std::string_view& lowered, std::string_view& text) override {
    text = rows_.cell(row, column, scratch_);
    if (text.empty() || text.size() > kMaxCompletionBytes) return false;
    lowered_.clear();
    append_lowered(lowered_, text);
    lowered = lowered_;
    return true;
  }

 private:
  const TableRows& rows_;
  std::string scratch_;
  std::string lowered_;
};

}  // namespace

std::vector<Completion> filter_completions(const TableConfig& config, std::string_view filter, std::span<const Row> rows) {
  return filter_completions(config, filter, TextRows(rows));
}

std::vector<Completion> filter_completions(const TableConfig& config, std::string_view filter, const TableRows& rows) {
  RowCells cells(rows);
  return completions_from(config, filter, cells);
}

std::vector<Completion> completions_from(const TableConfig& config, std::string_view filter, CompletionCells& cells) {
  if (config.suggest == Suggestions::Off || filter.empty()) return {};
  const size_t start = token_start(filter);
  const std::string_view prefix = filter.substr(0, start);
  const std::string_view token = filter.substr(start);
  if (token.empty()) return {};
  const size_t sep = token.find_first_of("=:");
  if (sep == std::string_view::npos) return column_names(config.columns, prefix, token);
  return column_values(config.columns, cells, prefix, token, sep);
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
