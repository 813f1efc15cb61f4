// The table's row order: the filter's rows, sorted stably on one column.
//
// Each shown row's sort key is made once per sort rather than once per comparison: 16 bytes, its
// cell's number (in IEEE total order) or the first 11 bytes of its lower-cased text with the
// text's length, and its row. Most comparisons end on the key; texts that agree in it (or a
// number against a text) are compared whole, read in place from the column.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/fatal.h"
#include "base/floats.h"
#include "table/cell_number.h"
#include "table/column_texts.h"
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

// Less, equal or greater as -1, 0, 1.
template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The comparison of two cells: IEEE total order when both read as numbers, else the lower-cased
// bytes (a proper prefix first). a_number and b_number are the cells read as numbers.
int compare_texts(std::string_view a_lowered, std::string_view b_lowered) {
  const int c = a_lowered.compare(b_lowered);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool goes_before(int r, bool ascending) { return ascending ? r < 0 : r > 0; }

// What one row sorts by.
//   hi:  a number: its total-order key, as an unsigned number in the same order; a text: its
//        first 8 lower-cased bytes, big-endian, zero-padded
//   mid: a text: its bytes 8 to 10, big-endian, and in the lowest byte its length, or kLong for
//        every text longer than kHeadBytes (so keys that agree in hi and mid hold equal texts
//        unless both are long)
//   row: the data row; kNumber set when the cell reads as a number
struct SortKey {
  uint64_t hi = 0;
  uint32_t mid = 0;
  uint32_t row = 0;
};
static_assert(sizeof(SortKey) == 16);

constexpr size_t kHeadBytes = 11;
constexpr uint32_t kLong = kHeadBytes + 1;
constexpr uint32_t kNumber = uint32_t{1} << 31;
// Rows are numbered in 31 bits beside the number flag.
constexpr size_t kMaxRows = kNumber;

SortKey text_key(uint32_t row, std::string_view lowered) {
  unsigned char head[kHeadBytes] = {};
  if (!lowered.empty()) std::memcpy(head, lowered.data(), std::min(lowered.size(), kHeadBytes));
  SortKey k;
  for (size_t i = 0; i < 8; ++i) k.hi = (k.hi << 8) | head[i];
  for (size_t i = 8; i < kHeadBytes; ++i) k.mid = (k.mid << 8) | head[i];
  k.mid = (k.mid << 8) | static_cast<uint32_t>(std::min<size_t>(lowered.size(), kLong));
  k.row = row;
  return k;
}

SortKey number_key(uint32_t row, double number) {
  SortKey k;
  // Flipping the sign bit turns the signed total order into the unsigned one.
  k.hi = static_cast<uint64_t>(base::total_order_key(number)) ^ (uint64_t{1} << 63);
  k.row = row | kNumber;
  return k;
}

// Compares keys, and the whole texts where the keys do not decide.
class KeyOrder {
 public:
  KeyOrder(const ColumnTexts& column, const TableRows& rows) : column_(column), rows_(rows) {}

  int compare(const SortKey& a, const SortKey& b) {
    const bool an = (a.row & kNumber) != 0, bn = (b.row & kNumber) != 0;
    if (an && bn) return three_way(a.hi, b.hi);
    if (!an && !bn) {
      if (a.hi != b.hi) return three_way(a.hi, b.hi);
      if (a.mid != b.mid) return three_way(a.mid, b.mid);
      if ((a.mid & 0xFF) < kLong) return 0;  // both whole in their keys, and equal
    }
    return compare_texts(column_.lowered(rows_, a.row & ~kNumber, a_),
                         column_.lowered(rows_, b.row & ~kNumber, b_));
  }

 private:
  const ColumnTexts& column_;
  const TableRows& rows_;
  std::string a_, b_;
};

}  // namespace

void sort_rows(std::vector<uint32_t>& shown, const ColumnTexts& column, const TableRows& rows, bool ascending) {
  if (shown.size() < 2) return;
  if (rows.size() > kMaxRows) base::fatal("internal error: a table of 2^31 rows or more");
  std::vector<SortKey> keys;
  keys.reserve(shown.size());
  {
    ColumnTexts::Cursor cursor(column, rows);
    for (const uint32_t row : shown) {
      const std::string_view lowered = cursor.lowered(row);
      double number = 0;
      keys.push_back(read_cell_number(lowered, number) ? number_key(row, number) : text_key(row, lowered));
    }
  }
  KeyOrder order(column, rows);
  {
    std::vector<SortKey> scratch;
    stable_sort(
        keys, [&](const SortKey& a, const SortKey& b) { return goes_before(order.compare(a, b), ascending); },
        scratch);
  }
  for (size_t i = 0; i < keys.size(); ++i) shown[i] = keys[i].row & ~kNumber;
}

bool compare_cells(std::span<const Row> rows, size_t column, bool ascending, size_t a, size_t b) {
  const std::string_view ta = cell_of(rows, a, column), tb = cell_of(rows, b, column);
  double na = 0, nb = 0;
  int r = 0;
  if (read_cell_number(ta, na) && read_cell_number(tb, nb)) {
    r = three_way(base::total_order_key(na), base::total_order_key(nb));
  } else {
    std::string la, lb;
    append_lowered(la, ta);
    append_lowered(lb, tb);
    r = compare_texts(la, lb);
  }
  return goes_before(r, ascending);
}

std::vector<size_t> filter_rows(const TableConfig& config, const TableState& state, std::span<const Row> rows) {
  std::vector<size_t> shown = apply_filter(state.filter, config.columns, rows);
  if (!state.sort || shown.size() < 2) return shown;
  if (rows.size() > kMaxRows) base::fatal("internal error: a table of 2^31 rows or more");
  const TextRows texts(rows);
  const ColumnTexts column(texts, state.sort->first);
  std::vector<uint32_t> order(shown.begin(), shown.end());
  sort_rows(order, column, texts, state.sort->second);
  std::copy(order.begin(), order.end(), shown.begin());
  return shown;
}

}  // namespace ui_components::table
