// The shown order, the completions and the window's texts of a table, kept between frames in
// the table state's memo while the rows' version, the columns, the filter text and the order
// stay the same. Rows are read only as far as the filter, the sort or the window needs them,
// and then once per version: a column the filter or the sort reads is read once (ColumnTexts:
// cells held by the rows read in place, made cells kept, lower-cased copies only of the cells
// that need one), so typing in the filter or turning the sort around reads and lowers no cell
// again; a row of the window is kept cut to what its text elements keep. The order is 4 bytes a
// shown row, and none while every row shows in data order.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/text.h"
#include "table/column_texts.h"
#include "table/completion_cells.h"
#include "table/lowered_cells.h"
#include "table/memo.h"
#include "ui/element/node.h"
#include "ui_components/table.h"

namespace ui_components::table {

struct TableMemoEntry {
  // What everything below was made from.
  RowsVersion version;
  size_t count = 0;
  std::vector<std::string> titles;

  // The columns read so far (null: not yet), each read once.
  std::vector<std::unique_ptr<ColumnTexts>> columns;

  // The rows of the window (and of windows shortly before), each cell cut to what a text
  // element keeps.
  std::unordered_map<size_t, std::vector<std::string>> kept;

  // The shown order for this filter and sort.
  std::shared_ptr<const ShownOrder> shown;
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

std::shared_ptr<TableMemoEntry> new_entry(const TableConfig& config, const TableRows& rows, RowsVersion version) {
  auto entry = std::make_shared<TableMemoEntry>();
  entry->version = version;
  entry->count = rows.size();
  entry->titles.reserve(config.columns.size());
  for (const TableColumn& c : config.columns) entry->titles.push_back(c.title);
  entry->columns.resize(config.columns.size());
  return entry;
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
  // The old entry goes first: a table of many rows never holds two of them at once.
  entry.reset();
  entry = new_entry(config, rows, *version);
  return entry.get();
}

// Column k of the entry, read from the rows the first time it is needed.
const ColumnTexts& column_of(TableMemoEntry& e, const TableRows& rows, size_t k) {
  std::unique_ptr<ColumnTexts>& slot = e.columns[k];
  if (!slot) slot = std::make_unique<ColumnTexts>(rows, k);
  return *slot;
}

// The entry's columns as the filter reads them; every column is read before the filter runs.
// Rows come in ascending order, so each column is walked with a cursor.
class EntryCells final : public LoweredCells {
 public:
  EntryCells(TableMemoEntry& e, const TableRows& rows) : count_(rows.size()) {
    cursors_.reserve(e.columns.size());
    for (size_t k = 0; k < e.columns.size(); ++k) cursors_.emplace_back(column_of(e, rows, k), rows);
  }
  size_t row_count() const override { return count_; }
  size_t cell_count(size_t) override { return cursors_.size(); }
  std::string_view cell(size_t row, size_t column) override {
    return column < cursors_.size() ? cursors_[column].lowered(row) : std::string_view();
  }

 private:
  size_t count_;
  std::vector<ColumnTexts::Cursor> cursors_;
};

// The entry's columns as the completions read them, each read when first asked for.
class EntryValues final : public CompletionCells {
 public:
  EntryValues(TableMemoEntry& e, const TableRows& rows) : e_(e), rows_(rows) {}
  size_t row_count() const override { return rows_.size(); }
  bool value(size_t column, size_t row, std::string_view& lowered, std::string_view& text) override {
    if (column >= e_.columns.size()) return false;
    const ColumnTexts& c = column_of(e_, rows_, column);
    text = c.text(rows_, row, text_scratch_);
    if (text.empty() || text.size() > kMaxCompletionBytes) return false;
    lowered = c.lowered(rows_, row, lowered_scratch_);
    return true;
  }

 private:
  TableMemoEntry& e_;
  const TableRows& rows_;
  std::string text_scratch_, lowered_scratch_;
};

ShownOrder as_order(const std::vector<size_t>& rows) {
  std::vector<uint32_t> out;
  out.reserve(rows.size());
  for (const size_t r : rows) out.push_back(static_cast<uint32_t>(r));
  return ShownOrder(std::move(out));
}

ShownOrder order(const TableConfig& config, const TableState& state, const TableRows& rows, TableMemoEntry& e) {
  const bool filtered = !base::trim_white_space(state.filter).empty();
  // A column beyond the columns reads "" in every row: all keys equal, the order stays.
  const bool sorted = state.sort && state.sort->first < e.columns.size();
  if (const auto held = rows.texts(); held && (filtered || sorted)) return as_order(filter_rows(config, state, *held));
  if (!filtered && (!sorted || rows.size() < 2)) return ShownOrder::all(rows.size());
  if (rows.size() > std::numeric_limits<uint32_t>::max() / 2) base::fatal("internal error: a table of 2^31 rows or more");
  std::vector<uint32_t> shown;
  if (filtered) {
    // The filter reads every cell.
    EntryCells cells(e, rows);
    filter_lowered(state.filter, config.columns, cells, shown);
    shown.shrink_to_fit();
  } else {
    shown.resize(rows.size());
    std::iota(shown.begin(), shown.end(), uint32_t{0});
  }
  if (sorted) sort_rows(shown, column_of(e, rows, state.sort->first), rows, state.sort->second);
  return ShownOrder(std::move(shown));
}

// Rows kept beyond the window before the ones out of it are let go: scrolling back a little
// reads nothing again.
constexpr size_t kKeptBeyondWindow = 64;

}  // namespace

std::shared_ptr<const ShownOrder> shown_rows(const TableConfig& config, const TableState& state, const TableRows& rows) {
  TableMemoEntry* e = entry_for(config, state, rows);
  if (e && e->shown && e->shown_filter == state.filter && e->shown_sort == state.sort) return e->shown;
  if (!e) {
    // Rows without a version are read afresh for this call only.
    const std::shared_ptr<TableMemoEntry> once = new_entry(config, rows, RowsVersion{});
    return std::make_shared<const ShownOrder>(order(config, state, rows, *once));
  }
  // The order before goes first: a table of many rows never holds two of them at once.
  e->shown.reset();
  auto shown = std::make_shared<const ShownOrder>(order(config, state, rows, *e));
  e->shown = shown;
  e->shown_filter = state.filter;
  e->shown_sort = state.sort;
  return shown;
}

std::shared_ptr<const std::vector<Completion>> state_completions(const TableConfig& config, const TableState& state,
                                                                 const TableRows& rows) {
  static const auto kNone = std::make_shared<const std::vector<Completion>>();
  if (config.suggest == Suggestions::Off || state.filter.empty()) return kNone;
  TableMemoEntry* e = entry_for(config, state, rows);
  if (!e) return std::make_shared<const std::vector<Completion>>(filter_completions(config, state.filter, rows));
  if (e->completions && e->completions_filter == state.filter) return e->completions;
  // The columns the filter read serve the completions as well.
  EntryValues values(*e, rows);
  auto completions = std::make_shared<const std::vector<Completion>>(completions_from(config, state.filter, values));
  e->completions = completions;
  e->completions_filter = state.filter;
  return completions;
}

WindowCells::WindowCells(const TableConfig& config, const TableState& state, const TableRows& rows,
                         const ShownOrder& shown, RowWindow window)
    : rows_(rows), entry_(entry_for(config, state, rows)) {
  if (!entry_) return;
  auto& kept = entry_->kept;
  const size_t end = std::min(window.end, shown.size());
  const size_t first = std::min(window.first, end);
  if (kept.size() > (end - first) + kKeptBeyondWindow) {
    std::unordered_map<size_t, std::vector<std::string>> still;
    for (size_t p = first; p < end; ++p) {
      if (auto it = kept.find(shown[p]); it != kept.end()) still.insert(std::move(*it));
    }
    kept = std::move(still);
  }
  std::string scratch;
  const size_t columns = config.columns.size();
  for (size_t p = first; p < end; ++p) {
    const size_t r = shown[p];
    if (r >= rows.size() || kept.contains(r)) continue;
    std::vector<std::string> cells;
    cells.reserve(columns);
    for (size_t k = 0; k < columns; ++k) {
      cells.emplace_back(rows.cell_head(r, k, kCellHeadBytes, scratch));
    }
    kept.emplace(r, std::move(cells));
  }
}

std::string_view WindowCells::cell(size_t row, size_t column, std::string& scratch) const {
  if (entry_) {
    if (auto it = entry_->kept.find(row); it != entry_->kept.end()) {
      return column < it->second.size() ? std::string_view(it->second[column]) : std::string_view();
    }
  }
  return rows_.cell(row, column, scratch);
}

}  // namespace ui_components::table
