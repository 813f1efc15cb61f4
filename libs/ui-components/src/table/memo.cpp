// The shown order and the completions of a table, kept between frames in the table state's memo
// while the rows' version, the columns, the filter text and the order stay the same. Rows are
// turned into texts only as far as the filter or the sort needs them, and then once per version.
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "table/order.h"
#include "ui_components/table.h"

namespace ui_components::table {

struct TableMemoEntry {
  // What everything below was made from.
  RowsVersion version;
  size_t count = 0;
  std::vector<std::string> titles;

  // Every cell of every row, once the filter needed them.
  std::vector<Row> texts;
  bool have_texts = false;
  // One column's cells, once a sort without the filter needed them.
  std::optional<size_t> column;
  std::vector<std::string> column_texts;

  // The shown order for this filter and sort.
  std::shared_ptr<const std::vector<size_t>> shown;
  std::string shown_filter;
  std::optional<std::pair<size_t, bool>> shown_sort;

  // The completions for this filter.
  std::shared_ptr<const std::vector<Completion>> completions;
  std::string completions_filter;
};

namespace {

bool same_titles(const std::vector<std::string>& titles, const std::vector<TableColumn>& columns) {
  if (titles.size() != columns.size()) return false;
  for (size_t i = 0; i < titles.size(); ++i) {
    if (titles[i] != columns[i].title) return false;
  }
  return true;
}

// The state's memo entry for these rows and columns, emptied first when it was made from
// others; none for rows without a version.
TableMemoEntry* entry_for(const TableConfig& config, const TableState& state, const TableRows& rows) {
  const std::optional<RowsVersion> version = rows.version();
  if (!version) return nullptr;
  std::shared_ptr<TableMemoEntry>& entry = state.memo.entry;
  if (entry && entry->version == *version && entry->count == rows.size() &&
      same_titles(entry->titles, config.columns)) {
    return entry.get();
  }
  entry = std::make_shared<TableMemoEntry>();
  entry->version = *version;
  entry->count = rows.size();
  entry->titles.reserve(config.columns.size());
  for (const TableColumn& c : config.columns) entry->titles.push_back(c.title);
  return entry.get();
}

std::vector<Row> all_texts(const TableRows& rows, size_t columns) {
  std::vector<Row> out(rows.size());
  std::string scratch;
  for (size_t r = 0; r < out.size(); ++r) {
    out[r].reserve(columns);
    for (size_t c = 0; c < columns; ++c) out[r].emplace_back(rows.cell(r, c, scratch));
  }
  return out;
}

std::vector<std::string> column_texts(const TableRows& rows, size_t column) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  std::string scratch;
  for (size_t r = 0; r < rows.size(); ++r) out.emplace_back(rows.cell(r, column, scratch));
  return out;
}

std::vector<size_t> order(const TableConfig& config, const TableState& state, const TableRows& rows,
                          TableMemoEntry* e) {
  if (const auto held = rows.texts()) return filter_rows(config, state, *held);
  if (!base::trim_white_space(state.filter).empty()) {
    // The filter reads every cell.
    if (!e) return filter_rows(config, state, all_texts(rows, config.columns.size()));
    if (!e->have_texts) {
      e->texts = all_texts(rows, config.columns.size());
      e->have_texts = true;
    }
    return filter_rows(config, state, e->texts);
  }
  std::vector<size_t> shown(rows.size());
  std::iota(shown.begin(), shown.end(), size_t{0});
  if (!state.sort || shown.size() < 2) return shown;
  // Without a filter only the sort column is read.
  const auto [column, ascending] = *state.sort;
  if (!e) {
    sort_on_column(shown, ascending, column_texts(rows, column));
    return shown;
  }
  if (e->column != column) {
    e->column_texts = column_texts(rows, column);
    e->column = column;
  }
  sort_on_column(shown, ascending, e->column_texts);
  return shown;
}

}  // namespace

std::shared_ptr<const std::vector<size_t>> shown_rows(const TableConfig& config, const TableState& state,
                                                     const TableRows& rows) {
  TableMemoEntry* e = entry_for(config, state, rows);
  if (e && e->shown && e->shown_filter == state.filter && e->shown_sort == state.sort) return e->shown;
  auto shown = std::make_shared<const std::vector<size_t>>(order(config, state, rows, e));
  if (e) {
    e->shown = shown;
    e->shown_filter = state.filter;
    e->shown_sort = state.sort;
  }
  return shown;
}

std::shared_ptr<const std::vector<Completion>> state_completions(const TableConfig& config, const TableState& state,
                                                                 const TableRows& rows) {
  static const auto kNone = std::make_shared<const std::vector<Completion>>();
  if (config.suggest == Suggestions::Off || state.filter.empty()) return kNone;
  TableMemoEntry* e = entry_for(config, state, rows);
  if (e && e->completions && e->completions_filter == state.filter) return e->completions;
  // The texts the filter read serve the completions as well.
  auto completions = std::make_shared<const std::vector<Completion>>(
      e && e->have_texts ? filter_completions(config, state.filter, TextRows(e->texts))
                         : filter_completions(config, state.filter, rows));
  if (e) {
    e->completions = completions;
    e->completions_filter = state.filter;
  }
  return completions;
}

}  // namespace ui_components::table
