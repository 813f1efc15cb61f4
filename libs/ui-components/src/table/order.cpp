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

// Lowers the ASCII capitals of p[0, n); false (and nothing certain) when a byte beyond ASCII
// comes, which the full lower-casing must take.
bool lower_ascii_in_place(char* p, size_t n) {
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

// The lower-cased texts of the list's rows, one after another in list order: each cell read
// once, in the rows' order, and lowered once (ASCII 8 bytes at a time), so that what the sort
// reads again is at hand in one block rather than behind the rows' own pointers. The room is
// given, sized before the cells are read; texts that outgrow it (the cells looked at promised too
// little, or a few letters beyond ASCII are longer in lower case) move to room of their own.
class ListTexts {
 public:
  // `ends` holds a place for every text; `bytes` holds `room` bytes.
  ListTexts(uint32_t* ends, char* bytes, size_t room) : ends_(ends), bytes_(bytes), room_(room) {}

  // Appends the text of the next place: `text` lowered already, or as the cell is.
  // False when the texts come to 4 GiB: they are then not kept.
  bool append(std::string_view text, bool lowered) {
    if (!fits(text.size())) return false;
    char* at = bytes_ + size_;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    if (!lowered && !lower_ascii_in_place(at, text.size())) {
      lowered_.clear();
      append_lowered(lowered_, text);
      if (!fits(lowered_.size())) return false;
      std::memcpy(bytes_ + size_, lowered_.data(), lowered_.size());
      text = lowered_;
    }
    size_ += text.size();
    ends_[count_++] = static_cast<uint32_t>(size_);
    return true;
  }

  std::string_view operator[](size_t place) const {
    const uint32_t begin = place == 0 ? 0 : ends_[place - 1];
    return {bytes_ + begin, ends_[place] - begin};
  }

 private:
  // Whether `more` bytes fit after the texts, moved to more room if need be; false past 4 GiB.
  bool fits(size_t more) {
    if (more <= room_ - size_) return true;
    const size_t need = size_ + more;
    if (need > std::numeric_limits<uint32_t>::max()) return false;
    const size_t room = std::max(need, room_ + room_ / 2);
    auto moved = std::make_unique_for_overwrite<char[]>(room);
    if (size_ > 0) std::memcpy(moved.get(), bytes_, size_);
    moved_ = std::move(moved);
    bytes_ = moved_.get();
    room_ = room;
    return true;
  }

  uint32_t* ends_;  // place p's text ends at ends_[p]
  char* bytes_;
  size_t room_;
  size_t size_ = 0;
  size_t count_ = 0;
  std::unique_ptr<char[]> moved_;  // the texts once they outgrew the room given
  std::string lowered_;            // a text beyond ASCII, lowered before it is put with the others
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
  TextOrder(std::span<DigitKey> keys, std::span<DigitKey> scratch, const ListTexts& texts, uint64_t flip)
      : keys_(keys), scratch_(scratch), texts_(texts), flip_(flip) {}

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
    sort_digits(keys_.subspan(first, end - first), scratch_);
    return true;
  }

  std::span<DigitKey> keys_;
  std::span<DigitKey> scratch_;  // as many keys
  const ListTexts& texts_;
  uint64_t flip_;
};

// What a look at a column's cells before the sort finds: whether they are all the same text (then
// every order keeps the list's), whether the first reads as a number, and about how many bytes
// their texts take, so that the sort takes the room it needs at once. A few hundred cells spread
// over the list are read, and all of them only when those are all the same.
struct CellsRead {
  bool all_same = false;
  bool first_number = false;
  size_t text_bytes = 0;
};

constexpr size_t kCellsLookedAt = 256;
// A cell looked at promises no more than this for each cell: one long note among short ones
// does not make room for thousands more.
constexpr size_t kLongestLookedAt = 1024;

CellsRead read_cells(std::span<const uint32_t> shown, const ColumnTexts& column, const TableRows& rows) {
  const size_t n = shown.size();
  const size_t step = std::max<size_t>(1, n / kCellsLookedAt);
  ColumnTexts::Cursor cursor(column, rows);
  bool lowered = false;
  // Compared with the others only where the texts given back stay valid.
  const std::string_view first = cursor.copy_or_text(shown[0], lowered);
  double number = 0;
  CellsRead read{.all_same = column.kept(), .first_number = read_cell_number(first, number)};
  size_t looked_at = 0, bytes = 0, promised = 0;
  for (size_t p = 0; p < n; p += step) {
    const std::string_view text = p == 0 ? first : cursor.copy_or_text(shown[p], lowered);
    bytes += text.size();
    promised += std::min(text.size(), kLongestLookedAt);
    ++looked_at;
    read.all_same = read.all_same && text == first;
  }
  if (step == 1) {
    // Every cell was looked at: the room is what they take.
    read.text_bytes = bytes;
    return read;
  }
  if (read.all_same) {
    ColumnTexts::Cursor all(column, rows);
    for (size_t p = 1; p < n && read.all_same; ++p) read.all_same = all.copy_or_text(shown[p], lowered) == first;
    if (read.all_same) return read;
  }
  // Room for an eighth more than the cells looked at promise (texts that outgrow it move to more),
  // and no more than texts may be kept.
  const size_t all = promised / looked_at * n + promised % looked_at * n / looked_at;
  read.text_bytes = std::min<size_t>(all + all / 8, std::numeric_limits<uint32_t>::max());
  return read;
}

}  // namespace

void sort_rows(std::vector<uint32_t>& shown, const ColumnTexts& column, const TableRows& rows, bool ascending) {
  const size_t n = shown.size();
  if (n < 2) return;
  if (rows.size() > kMaxRows || n > kMaxRows) base::fatal("internal error: a table of 2^31 rows or more");
  const CellsRead read = read_cells(shown, column, rows);
  // Every order keeps the list's.
  if (read.all_same) return;
  const bool numbers = read.first_number;
  // A column of texts keeps them while it is sorted, unless they come to 4 GiB.
  const bool texts_kept = !numbers && read.text_bytes <= std::numeric_limits<uint32_t>::max();
  // The keys, the radix sort's scratch and the texts in one block: sorts one after another of a
  // long list take it again where the last one let it go, where several pieces of it would leave
  // the heap's top larger than it keeps, so that each sort took fresh pages from the system.
  const size_t key_bytes = 2 * n * sizeof(DigitKey);
  const size_t ends_bytes = texts_kept ? n * sizeof(uint32_t) : 0;
  auto block = std::make_unique_for_overwrite<unsigned char[]>(key_bytes + ends_bytes + (texts_kept ? read.text_bytes : 0));
  const std::span<DigitKey> keys(reinterpret_cast<DigitKey*>(block.get()), n);
  const std::span<DigitKey> scratch(keys.data() + n, n);
  std::optional<ListTexts> texts;
  if (texts_kept) {
    unsigned char* const ends = block.get() + key_bytes;
    texts.emplace(reinterpret_cast<uint32_t*>(ends), reinterpret_cast<char*>(ends + ends_bytes), read.text_bytes);
  }
  // Descending: every digit inverted, so the keys sort ascending still and ties keep list order.
  const uint64_t flip = ascending ? 0 : ~uint64_t{0};
  // Compared pairwise: a column that mixes numbers and texts, or whose texts are too many to keep.
  bool pairwise = !numbers && !texts_kept;
  {
    ColumnTexts::Cursor cursor(column, rows);
    for (size_t p = 0; p < n && !pairwise; ++p) {
      bool lowered = false;
      const std::string_view text = cursor.copy_or_text(shown[p], lowered);
      double number = 0;
      uint64_t digit = 0;
      if (read_cell_number(text, number)) {
        digit = number_digit(number);
        pairwise = !numbers;
      } else if (numbers) {
        pairwise = true;
      } else {
        pairwise = !texts->append(text, lowered);
        if (!pairwise) digit = chunk_at((*texts)[p], 0);
      }
      keys[p] = DigitKey::of(digit ^ flip, static_cast<uint32_t>(p));
    }
  }
  if (pairwise) {
    texts.reset();
    block.reset();
    if (column.copies() == LowerCopies::Changed) {
      sort_pairwise(shown, column, rows, ascending);
    } else {
      // The pairwise comparisons read texts again and again: lowered once.
      sort_pairwise(shown, ColumnTexts(rows, column.column()), rows, ascending);
    }
    return;
  }
  if (texts) {
    TextOrder(keys, scratch, *texts, flip).sort();
  } else {
    sort_digits(keys, scratch);
  }
  for (DigitKey& k : keys) k.place = shown[k.place];
  for (size_t i = 0; i < n; ++i) shown[i] = keys[i].place;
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
