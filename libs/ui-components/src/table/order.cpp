// The table's row order: the filter's rows, sorted stably on one column.
//
// A column of numbers only, or of texts only, is a strict weak order, which has one stable order:
// each shown row gets a 12-byte key, its cell's number (in IEEE total order) or the first 7 bytes
// of its lower-cased text, and its place in the list, and the keys are sorted on them without a
// comparison of two cells (digit_sort.h); texts alike in their first bytes are then sorted on
// their next ones, run by run (TextOrder). A column that mixes numbers and texts is not
// transitive, so its order is what the merge sort makes of the pairwise answers: 16-byte keys
// are compared, and the whole texts read from the column where they do not decide.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/floats.h"
#include "table/cell_number.h"
#include "table/column_texts.h"
#include "table/digit_sort.h"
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

// What one row sorts by in a column that mixes numbers and texts, compared pairwise.
//   hi:  a number: its digit (number_digit); a text: its first 8 lower-cased bytes, big-endian,
//        zero-padded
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

// A number's digit: its total-order key as an unsigned number in the same order (the sign bit
// flipped).
uint64_t number_digit(double number) {
  return static_cast<uint64_t>(base::total_order_key(number)) ^ (uint64_t{1} << 63);
}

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
  k.hi = number_digit(number);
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

// A column that mixes numbers and texts: its 16-byte keys merge-sorted on what KeyOrder
// answers.
void sort_pairwise(std::vector<uint32_t>& shown, const ColumnTexts& column, const TableRows& rows, bool ascending) {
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

// The lower-cased texts of the list's rows, one after another in list order: each cell read
// once, in the rows' order, and lowered once (ASCII 8 bytes at a time), so that what the sort
// reads again is at hand in one block rather than behind the rows' own pointers.
class ListTexts {
 public:
  explicit ListTexts(size_t places) : ends_(std::make_unique_for_overwrite<uint32_t[]>(places)) {}

  // Appends the text of the next place: `text` lowered already, or as the cell is.
  // False when the texts come to 4 GiB: they are then not kept.
  bool append(std::string_view text, bool lowered) {
    const size_t at = bytes_.size();
    bytes_.append(text);
    if (!lowered && !lower_ascii_in_place(at)) {
      bytes_.resize(at);
      append_lowered(bytes_, text);
    }
    if (bytes_.size() > std::numeric_limits<uint32_t>::max()) return false;
    ends_[count_++] = static_cast<uint32_t>(bytes_.size());
    return true;
  }

  std::string_view operator[](size_t place) const {
    const uint32_t begin = place == 0 ? 0 : ends_[place - 1];
    return {bytes_.data() + begin, ends_[place] - begin};
  }

 private:
  // Lowers the ASCII capitals from `at` on; false (and nothing certain) when a byte beyond ASCII
  // comes, which the full lower-casing must take.
  bool lower_ascii_in_place(size_t at) {
    char* p = bytes_.data() + at;
    const size_t n = bytes_.size() - at;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080) != 0) return false;
      word = lower_ascii_word(word);
      std::memcpy(p + i, &word, 8);
    }
    for (; i < n; ++i) {
      if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
      p[i] = static_cast<char>(lower_ascii_word(static_cast<unsigned char>(p[i])));
    }
    return true;
  }

  size_t count_ = 0;
  std::string bytes_;
  std::unique_ptr<uint32_t[]> ends_;  // place p's text ends at ends_[p]
};

// A column of texts only is sorted on its lower-cased texts 7 bytes at a time, most significant
// first. A chunk of a text is a digit: its 7 bytes from an offset (zero past the text's end),
// big-endian in the digit's top 7 bytes, and in its lowest byte how many of them the text has (0
// to 7), or kGoesOn when it has more after them. Digits then compare as the texts do from that
// offset: a byte that differs decides; where one text ends, its smaller count puts it first, even
// before a zero byte of the other.
constexpr size_t kChunkBytes = 7;
constexpr uint64_t kGoesOn = kChunkBytes + 1;

uint64_t chunk_at(std::string_view text, size_t offset) {
  const size_t left = offset < text.size() ? text.size() - offset : 0;
  uint64_t word = 0;
  if (left >= 8) {
    std::memcpy(&word, text.data() + offset, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  } else {
    for (size_t i = 0; i < left; ++i) word |= uint64_t{static_cast<unsigned char>(text[offset + i])} << (56 - 8 * i);
  }
  return (word & ~uint64_t{0xFF}) | std::min<uint64_t>(left, kGoesOn);
}

// How many bytes from the start two texts have alike, counting no further than `most` (no more
// than either text has).
size_t alike_length(std::string_view a, std::string_view b, size_t most) {
  size_t i = 0;
  for (; i + 8 <= most; i += 8) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    const uint64_t differ = x ^ y;
    if (differ == 0) continue;
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
    return i + static_cast<size_t>(bits) / 8;
  }
  while (i < most && a[i] == b[i]) ++i;
  return i;
}

// Sorts the keys of a column of texts, which hold the first chunks of their texts, in list order.
// The keys are sorted on their chunks; then each run of keys whose chunks agree and whose texts
// go on is sorted on the texts' next chunks, each run and the runs within it in turn, depth first
// (a run's texts were just read, and are read again while still at hand). A run's keys stay in
// list order wherever their texts agree, so equal texts keep it (the sort is stable). A run whose
// next chunks all agree and go on skips what all its texts have alike, found as the chunks are
// read: a long prefix shared by many rows costs one more read of each.
class TextOrder {
 public:
  TextOrder(std::span<DigitKey> keys, const ListTexts& texts, uint64_t flip) : keys_(keys), texts_(texts), flip_(flip) {}

  void sort() {
    // A run beside the place of the next run in it to look at, and the offset of its next chunks.
    struct Run {
      size_t first, end, next, offset;
    };
    std::vector<Run> runs;
    size_t offset = 0, shared = 0;
    // The first chunks are in the keys; read again, with what the texts share, only if all agree.
    bool alike = all_alike(0, keys_.size());
    if (alike && goes_on(keys_[0].digit())) alike = read_chunks(0, keys_.size(), offset, shared);
    if (!order_run(0, keys_.size(), offset, alike, shared)) return;
    runs.push_back({0, keys_.size(), 0, offset + kChunkBytes});
    while (!runs.empty()) {
      Run& run = runs.back();
      if (run.next == run.end) {
        runs.pop_back();
        continue;
      }
      const size_t first = run.next;
      const uint64_t digit = keys_[first].digit();
      size_t end = first + 1;
      while (end < run.end && keys_[end].digit() == digit) ++end;
      run.next = end;
      if (end - first < 2 || !goes_on(digit)) continue;
      offset = run.offset;
      alike = read_chunks(first, end, offset, shared);
      if (order_run(first, end, offset, alike, shared)) runs.push_back({first, end, first, offset + kChunkBytes});
    }
  }

 private:
  bool goes_on(uint64_t digit) const { return ((digit ^ flip_) & 0xFF) == kGoesOn; }

  bool all_alike(size_t first, size_t end) const {
    const uint64_t digit = keys_[first].digit();
    for (size_t k = first + 1; k < end; ++k) {
      if (keys_[k].digit() != digit) return false;
    }
    return true;
  }

  // Gives each key of [first, end) the chunk of its text at `offset`; whether all came out alike,
  // and then in `shared` how many bytes from `offset` all the texts have alike (as many as each
  // has at least), found as they are read.
  bool read_chunks(size_t first, size_t end, size_t offset, size_t& shared) {
    const std::string_view a = texts_[keys_[first].place];
    const uint64_t a_digit = chunk_at(a, offset) ^ flip_;
    keys_[first].set_digit(a_digit);
    const bool a_goes_on = goes_on(a_digit);
    shared = a.size() - std::min(a.size(), offset);
    bool alike = true;
    for (size_t k = first + 1; k < end; ++k) {
      const std::string_view b = texts_[keys_[k].place];
      const uint64_t digit = chunk_at(b, offset) ^ flip_;
      keys_[k].set_digit(digit);
      if (!alike) continue;
      alike = digit == a_digit;
      // Alike and going on: both have more than a chunk from `offset`, and agree in it.
      if (alike && a_goes_on && shared > kChunkBytes) {
        const size_t from = offset + kChunkBytes;
        shared = kChunkBytes + alike_length(a.substr(from), b.substr(from), std::min(shared, b.size() - offset) - kChunkBytes);
      }
    }
    return alike;
  }

  // Orders the keys of [first, end), which hold the chunks of their texts at `offset` (`alike`:
  // all the same, and the texts have `shared` bytes alike from `offset`). False when that settles
  // them: their texts are all equal. Else they are sorted, and `offset` is where the chunks they
  // hold start.
  bool order_run(size_t first, size_t end, size_t& offset, bool alike, size_t shared) {
    while (alike) {
      if (!goes_on(keys_[first].digit())) return false;
      // Past what they have alike (a chunk at least) a text differs from the first or ends.
      offset += shared;
      alike = read_chunks(first, end, offset, shared);
    }
    if (end - first > kInsertionSortMax && !scratch_) {
      scratch_ = std::make_unique_for_overwrite<DigitKey[]>(keys_.size());
    }
    sort_digits(keys_.subspan(first, end - first), std::span<DigitKey>(scratch_.get(), scratch_ ? end - first : 0));
    return true;
  }

  std::span<DigitKey> keys_;
  const ListTexts& texts_;
  uint64_t flip_;
  std::unique_ptr<DigitKey[]> scratch_;  // made when a run first needs it, as long as the list
};

}  // namespace

void sort_rows(std::vector<uint32_t>& shown, const ColumnTexts& column, const TableRows& rows, bool ascending) {
  const size_t n = shown.size();
  if (n < 2) return;
  if (rows.size() > kMaxRows || n > kMaxRows) base::fatal("internal error: a table of 2^31 rows or more");
  // Descending: every digit inverted, so the keys sort ascending still and ties keep list order.
  const uint64_t flip = ascending ? 0 : ~uint64_t{0};
  auto keys = std::make_unique_for_overwrite<DigitKey[]>(n);
  std::optional<ListTexts> texts;
  bool numbers = false;
  bool pairwise = false;
  {
    ColumnTexts::Cursor cursor(column, rows);
    for (size_t p = 0; p < n && !pairwise; ++p) {
      bool lowered = false;
      const std::string_view text = cursor.copy_or_text(shown[p], lowered);
      double number = 0;
      uint64_t digit = 0;
      // Compared pairwise: a column that mixes numbers and texts, or whose texts are too many
      // to keep.
      if (read_cell_number(text, number)) {
        digit = number_digit(number);
        numbers = true;
        pairwise = texts.has_value();
      } else if (numbers) {
        pairwise = true;
      } else {
        if (!texts) texts.emplace(n);
        pairwise = !texts->append(text, lowered);
        if (!pairwise) digit = chunk_at((*texts)[p], 0);
      }
      keys[p] = DigitKey::of(digit ^ flip, static_cast<uint32_t>(p));
    }
  }
  if (pairwise) {
    keys.reset();
    texts.reset();
    if (column.copies() == LowerCopies::Changed) {
      sort_pairwise(shown, column, rows, ascending);
    } else {
      // The pairwise comparisons read texts again and again: lowered once.
      sort_pairwise(shown, ColumnTexts(rows, column.column()), rows, ascending);
    }
    return;
  }
  const std::span<DigitKey> all(keys.get(), n);
  if (texts) {
    TextOrder(all, *texts, flip).sort();
  } else {
    const auto scratch = std::make_unique_for_overwrite<DigitKey[]>(n);
    sort_digits(all, std::span<DigitKey>(scratch.get(), n));
  }
  for (DigitKey& k : all) k.place = shown[k.place];
  for (size_t i = 0; i < n; ++i) shown[i] = all[i].place;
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
  // Read in place; the sort lowers each cell once as it reads it.
  const ColumnTexts column(texts, state.sort->first, LowerCopies::None);
  std::vector<uint32_t> order(shown.begin(), shown.end());
  sort_rows(order, column, texts, state.sort->second);
  std::copy(order.begin(), order.end(), shown.begin());
  return shown;
}

}  // namespace ui_components::table
