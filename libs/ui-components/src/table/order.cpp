// The table's row order: the filter's rows, sorted stably on one column. Each shown row's sort
// key (its cell read as a number, and its cell lower-cased) is made once per call rather than
// once per comparison; the comparison itself is the same function compare_cells uses.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/floats.h"
#include "table/cell_number.h"
#include "table/lower_text.h"
#include "table/lowered_cells.h"
#include "table/stable_sort.h"
#include "ui_components/table.h"
#include "ui_components/table_filter.h"

namespace ui_components::table {
namespace {

std::string_view cell_of(std::span<const Row> rows, size_t row, size_t column) {
  if (row >= rows.size() || column >= rows[row].size()) return {};
  return rows[row][column];
}

void fill_head(CellKey& k, std::string_view text) {
  for (size_t i = 0; i < 16; ++i) {
    const uint64_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    k.head[i / 8] = (k.head[i / 8] << 8) | byte;
  }
}

std::string_view lowered(const CellKey& k) { return {k.text, k.length}; }

// Less, equal or greater as -1, 0, 1: IEEE total order when both are numbers, else the
// lower-cased bytes (a proper prefix first).
int compare_keys(const CellKey& a, const CellKey& b) {
  if (a.is_number && b.is_number) {
    const int64_t ka = base::total_order_key(a.number);
    const int64_t kb = base::total_order_key(b.number);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
  }
  for (size_t i = 0; i < 2; ++i) {
    if (a.head[i] != b.head[i]) return a.head[i] < b.head[i] ? -1 : 1;
  }
  const int c = lowered(a).compare(lowered(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool goes_before(int r, bool ascending) { return ascending ? r < 0 : r > 0; }

// A cell's key with its lower-cased text in `buffer` when it is not its own lower case: the
// text pointer is set once the buffer has stopped growing (settle).
struct PendingKey {
  CellKey key;
  size_t offset = 0;
  bool in_buffer = false;
};

PendingKey pending_key(size_t row, std::string_view cell, std::string& buffer) {
  double number = 0;
  const bool is_number = read_cell_number(cell, number);
  if (is_own_lower(cell)) return {cell_key(row, cell, is_number, number), 0, false};
  PendingKey p;
  p.in_buffer = true;
  p.offset = buffer.size();
  append_lowered(buffer, cell);
  p.key = cell_key(row, std::string_view(buffer).substr(p.offset), is_number, number);
  return p;
}

void settle(PendingKey& p, const std::string& buffer) {
  if (p.in_buffer) p.key.text = buffer.data() + p.offset;
}

}  // namespace

CellKey cell_key(size_t row, std::string_view lowered, bool is_number, double number) {
  CellKey k;
  k.row = row;
  k.is_number = is_number;
  k.number = number;
  k.text = lowered.data();
  k.length = lowered.size();
  fill_head(k, lowered);
  return k;
}

void sort_keys(std::vector<CellKey>& keys, bool ascending, std::vector<size_t>& shown) {
  // The merge buffer keeps its capacity from one call to the next on the UI thread.
  thread_local std::vector<CellKey> scratch;
  stable_sort(
      keys, [ascending](const CellKey& a, const CellKey& b) { return goes_before(compare_keys(a, b), ascending); },
      scratch);
  for (size_t i = 0; i < keys.size(); ++i) shown[i] = keys[i].row;
}

bool compare_cells(std::span<const Row> rows, size_t column, bool ascending, size_t a, size_t b) {
  std::string buffer;
  PendingKey ka = pending_key(a, cell_of(rows, a, column), buffer);
  PendingKey kb = pending_key(b, cell_of(rows, b, column), buffer);
  settle(ka, buffer);
  settle(kb, buffer);
  return goes_before(compare_keys(ka.key, kb.key), ascending);
}

namespace {

// Sorts the shown rows stably on the texts `cell` gives for a row (each valid through the sort).
template <class CellOf>
void sort_by(std::vector<size_t>& shown, bool ascending, CellOf cell) {
  if (shown.size() < 2) return;
  // The keys and the lowered texts keep their capacity from one call to the next on the UI
  // thread (nothing else carries over).
  thread_local std::string buffer;
  thread_local std::vector<PendingKey> pending;
  thread_local std::vector<CellKey> keys;
  buffer.clear();
  pending.clear();
  pending.reserve(shown.size());
  for (const size_t row : shown) pending.push_back(pending_key(row, cell(row), buffer));
  keys.clear();
  keys.reserve(pending.size());
  for (auto& p : pending) {
    settle(p, buffer);
    keys.push_back(p.key);
  }
  sort_keys(keys, ascending, shown);
}

}  // namespace

std::vector<size_t> filter_rows(const TableConfig& config, const TableState& state, std::span<const Row> rows) {
  std::vector<size_t> shown = apply_filter(state.filter, config.columns, rows);
  if (!state.sort) return shown;
  const size_t column = state.sort->first;
  sort_by(shown, state.sort->second, [&](size_t row) { return cell_of(rows, row, column); });
  return shown;
}

}  // namespace ui_components::table
