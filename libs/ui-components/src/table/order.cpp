// The table's row order: the filter's rows, sorted stably on one column. Each shown row's sort
// key (its cell read as a number, and its cell lower-cased) is made once per call rather than
// once per comparison; the comparison itself is the same function compare_cells uses.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/floats.h"
#include "base/lower.h"
#include "table/cell_number.h"
#include "table/order.h"
#include "table/stable_sort.h"
#include "ui_components/table.h"
#include "ui_components/table_filter.h"

namespace ui_components::table {
namespace {

std::string_view cell_of(std::span<const Row> rows, size_t row, size_t column) {
  if (row >= rows.size() || column >= rows[row].size()) return {};
  return rows[row][column];
}

// What one cell sorts by. The lower-cased text is either the cell itself (ASCII without
// capitals, the common case) or a stretch of the call's text buffer. Its first 16 bytes also
// sit in the key as two big-endian words (zero-padded), so most comparisons end without
// following the pointer: padded prefixes that differ order the texts the way the bytes do.
struct CellKey {
  size_t row = 0;
  double number = 0;
  uint64_t head[2] = {0, 0};
  const char* text = nullptr;
  size_t length = 0;
  size_t offset = 0;  // into the buffer when in_buffer
  bool is_number = false;
  bool in_buffer = false;
};

void fill_head(CellKey& k, std::string_view text) {
  for (size_t i = 0; i < 16; ++i) {
    const uint64_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    k.head[i / 8] = (k.head[i / 8] << 8) | byte;
  }
}

// Reads the number and lowers the text of one cell; a lowered copy goes to the end of buffer.
CellKey make_key(size_t row, std::string_view cell, std::string& buffer) {
  CellKey k;
  k.row = row;
  k.is_number = read_cell_number(cell, k.number);
  bool plain = true;  // ASCII without capitals: already its own lower case
  for (const char c : cell) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z')) {
      plain = false;
      break;
    }
  }
  if (plain) {
    k.text = cell.data();
    k.length = cell.size();
    fill_head(k, cell);
    return k;
  }
  k.in_buffer = true;
  k.offset = buffer.size();
  base::append_lower(buffer, cell);
  k.length = buffer.size() - k.offset;
  fill_head(k, std::string_view(buffer).substr(k.offset));
  return k;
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

// Points the keys kept in the buffer at their text once the buffer has stopped growing.
void settle(CellKey& k, const std::string& buffer) {
  if (k.in_buffer) k.text = buffer.data() + k.offset;
}

}  // namespace

bool compare_cells(std::span<const Row> rows, size_t column, bool ascending, size_t a, size_t b) {
  std::string buffer;
  CellKey ka = make_key(a, cell_of(rows, a, column), buffer);
  CellKey kb = make_key(b, cell_of(rows, b, column), buffer);
  settle(ka, buffer);
  settle(kb, buffer);
  return goes_before(compare_keys(ka, kb), ascending);
}

namespace {

// Sorts the shown rows stably on the texts `cell` gives for a row (each valid through the sort).
template <class CellOf>
void sort_by(std::vector<size_t>& shown, bool ascending, CellOf cell) {
  if (shown.size() < 2) return;
  // The keys, the merge buffer and the lowered texts keep their capacity from one call to the
  // next on the UI thread (nothing else carries over).
  thread_local std::string buffer;
  thread_local std::vector<CellKey> keys;
  thread_local std::vector<CellKey> scratch;
  buffer.clear();
  keys.clear();
  keys.reserve(shown.size());
  for (const size_t row : shown) keys.push_back(make_key(row, cell(row), buffer));
  for (auto& k : keys) settle(k, buffer);

  const bool up = ascending;
  stable_sort(
      keys, [up](const CellKey& a, const CellKey& b) { return goes_before(compare_keys(a, b), up); }, scratch);
  for (size_t i = 0; i < keys.size(); ++i) shown[i] = keys[i].row;
}

}  // namespace

std::vector<size_t> filter_rows(const TableConfig& config, const TableState& state, std::span<const Row> rows) {
  std::vector<size_t> shown = apply_filter(state.filter, config.columns, rows);
  if (!state.sort) return shown;
  const size_t column = state.sort->first;
  sort_by(shown, state.sort->second, [&](size_t row) { return cell_of(rows, row, column); });
  return shown;
}

void sort_on_column(std::vector<size_t>& shown, bool ascending, std::span<const std::string> column) {
  sort_by(shown, ascending,
          [&](size_t row) { return row < column.size() ? std::string_view(column[row]) : std::string_view(); });
}

}  // namespace ui_components::table
