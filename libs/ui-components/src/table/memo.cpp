// The shown order, the completions and the window's texts of a table, kept between frames in
// the table state's memo while the rows' version, the columns, the filter text and the order
// stay the same. Rows are read only as far as the filter, the sort or the window needs them,
// and then once per version: a column the filter or the sort reads is kept lower-cased (with
// each cell's number), so typing in the filter or turning the sort around reads, copies and
// lowers no cell again; a row of the window is kept cut to what its text elements keep.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/text.h"
#include "table/cell_number.h"
#include "table/completion_cells.h"
#include "table/lower_text.h"
#include "table/lowered_cells.h"
#include "table/memo.h"
#include "ui/element/node.h"
#include "ui_components/table.h"

namespace ui_components::table {
namespace {

// Texts written one after another into blocks that never move, so a view of a text stays valid
// as long as the store. Blocks start small and double up to 1 MiB; a longer text gets a block
// of its own size.
class TextStore {
 public:
  // Runs write(out), which appends at most `most` bytes to out, and returns what it appended.
  template <class Write>
  std::string_view add(size_t most, Write write) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < most) {
      const size_t last = blocks_.empty() ? 0 : blocks_.back().capacity();
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(most, std::clamp<size_t>(last * 2, kFirstBlock, kLargestBlock)));
    }
    std::string& block = blocks_.back();
    const char* before = block.data();
    const size_t at = block.size();
    write(block);
    if (block.data() != before) base::fatal("internal error: a table text outgrew its block");
    return std::string_view(block).substr(at);
  }

 private:
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = size_t{1} << 20;
  std::vector<std::string> blocks_;
};

// Lower-casing lengthens a text by half at most (U+0130 and a few other two-byte letters
// become three bytes).
size_t lowered_bound(size_t bytes) { return bytes + bytes / 2 + 4; }

}  // namespace

// One column of every row as the filter, the sort and the completions read it.
struct ColumnTexts {
  std::vector<std::string_view> lowered;
  std::vector<uint8_t> is_number;
  std::vector<double> number;
  // With `with_texts`: the cells a completion may offer, as they are ("" for the others).
  bool with_texts = false;
  std::vector<std::string_view> offered;
  TextStore store;
};

struct TableMemoEntry {
  // What everything below was made from.
  RowsVersion version;
  size_t count = 0;
  std::vector<std::string> titles;

  // The columns read so far (null: not yet), each made once.
  std::vector<std::unique_ptr<ColumnTexts>> columns;

  // The rows of the window (and of windows shortly before), each cell cut to what a text
  // element keeps.
  std::unordered_map<size_t, std::vector<std::string>> kept;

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
  entry->columns.resize(config.columns.size());
  return entry.get();
}

// Column k of the entry, read from the rows the first time it is needed; with `with_texts` the
// cells a completion may offer are kept as they are too (only where lower-casing changed them:
// elsewhere the lower-cased text is the cell).
const ColumnTexts& column_of(TableMemoEntry& e, const TableRows& rows, size_t k, bool with_texts) {
  std::unique_ptr<ColumnTexts>& slot = e.columns[k];
  if (slot && (slot->with_texts || !with_texts)) return *slot;
  slot = std::make_unique<ColumnTexts>();
  ColumnTexts& c = *slot;
  c.with_texts = with_texts;
  const size_t n = rows.size();
  c.lowered.reserve(n);
  c.is_number.reserve(n);
  c.number.reserve(n);
  if (with_texts) c.offered.reserve(n);
  std::string scratch;
  for (size_t r = 0; r < n; ++r) {
    const std::string_view text = rows.cell(r, k, scratch);
    double number = 0;
    c.is_number.push_back(read_cell_number(text, number) ? 1 : 0);
    c.number.push_back(number);
    const std::string_view lowered =
        c.store.add(lowered_bound(text.size()), [&](std::string& out) { append_lowered(out, text); });
    c.lowered.push_back(lowered);
    if (!with_texts) continue;
    if (text.empty() || text.size() > kMaxCompletionBytes) {
      c.offered.emplace_back();
    } else {
      c.offered.push_back(lowered == text ? lowered
                                          : c.store.add(text.size(), [&](std::string& out) { out.append(text); }));
    }
  }
  return c;
}

// Tables that offer completions keep the texts they may offer with the columns they read.
bool keeps_texts(const TableConfig& config) { return config.suggest == Suggestions::On; }

// The entry's columns as the filter reads them; every column is read before the filter runs.
class EntryCells final : public LoweredCells {
 public:
  EntryCells(const TableConfig& config, TableMemoEntry& e, const TableRows& rows) : count_(rows.size()) {
    for (size_t k = 0; k < e.columns.size(); ++k) columns_.push_back(&column_of(e, rows, k, keeps_texts(config)));
  }
  size_t row_count() const override { return count_; }
  size_t cell_count(size_t) override { return columns_.size(); }
  std::string_view cell(size_t row, size_t column) override {
    return column < columns_.size() ? columns_[column]->lowered[row] : std::string_view();
  }
  bool number(size_t row, size_t column, double& out) override {
    if (column >= columns_.size() || !columns_[column]->is_number[row]) return false;
    out = columns_[column]->number[row];
    return true;
  }

 private:
  size_t count_;
  std::vector<const ColumnTexts*> columns_;
};

// The entry's columns as the completions read them, each read when first asked for.
class EntryValues final : public CompletionCells {
 public:
  EntryValues(TableMemoEntry& e, const TableRows& rows) : e_(e), rows_(rows) {}
  size_t row_count() const override { return rows_.size(); }
  bool value(size_t column, size_t row, std::string_view& lowered, std::string_view& text) override {
    if (column >= e_.columns.size()) return false;
    const ColumnTexts& c = column_of(e_, rows_, column, true);
    if (c.offered[row].empty()) return false;
    lowered = c.lowered[row];
    text = c.offered[row];
    return true;
  }

 private:
  TableMemoEntry& e_;
  const TableRows& rows_;
};

std::vector<Row> all_texts(const TableRows& rows, size_t columns) {
  std::vector<Row> out(rows.size());
  std::string scratch;
  for (size_t r = 0; r < out.size(); ++r) {
    out[r].reserve(columns);
    for (size_t c = 0; c < columns; ++c) out[r].emplace_back(rows.cell(r, c, scratch));
  }
  return out;
}

// Rows without a version, read again on every call: with a filter every cell, else the sort
// column.
std::vector<size_t> order_unversioned(const TableConfig& config, const TableState& state, const TableRows& rows) {
  if (!base::trim_white_space(state.filter).empty()) {
    return filter_rows(config, state, all_texts(rows, config.columns.size()));
  }
  std::vector<size_t> shown(rows.size());
  std::iota(shown.begin(), shown.end(), size_t{0});
  if (!state.sort || shown.size() < 2) return shown;
  const auto [column, ascending] = *state.sort;
  std::vector<Row> texts(rows.size());
  std::string scratch;
  for (size_t r = 0; r < texts.size(); ++r) texts[r].emplace_back(rows.cell(r, column, scratch));
  TableConfig one{{TableColumn{}}, config.name, config.suggest, config.row_press};
  TableState by_first;
  by_first.sort = std::make_pair(size_t{0}, ascending);
  return filter_rows(one, by_first, texts);
}

std::vector<size_t> order(const TableConfig& config, const TableState& state, const TableRows& rows,
                          TableMemoEntry* e) {
  if (const auto held = rows.texts()) return filter_rows(config, state, *held);
  if (!e) return order_unversioned(config, state, rows);
  std::vector<size_t> shown;
  if (!base::trim_white_space(state.filter).empty()) {
    // The filter reads every cell.
    EntryCells cells(config, *e, rows);
    shown = filter_lowered(state.filter, config.columns, cells);
  } else {
    shown.resize(rows.size());
    std::iota(shown.begin(), shown.end(), size_t{0});
  }
  // A column beyond the columns reads "" in every row: all keys equal, the order stays.
  if (!state.sort || shown.size() < 2 || state.sort->first >= e->columns.size()) return shown;
  const auto [column, ascending] = *state.sort;
  const ColumnTexts& c = column_of(*e, rows, column, keeps_texts(config));
  // The keys keep their capacity from one call to the next on the UI thread.
  thread_local std::vector<CellKey> keys;
  keys.clear();
  keys.reserve(shown.size());
  for (const size_t r : shown) keys.push_back(cell_key(r, c.lowered[r], c.is_number[r] != 0, c.number[r]));
  sort_keys(keys, ascending, shown);
  return shown;
}

// Rows kept beyond the window before the ones out of it are let go: scrolling back a little
// reads nothing again.
constexpr size_t kKeptBeyondWindow = 64;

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
                         std::span<const size_t> shown, RowWindow window)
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
