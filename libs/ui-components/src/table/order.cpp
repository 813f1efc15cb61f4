// The table's row order: the filter's rows, sorted stably on one column.
//
// Each shown row's sort key is made once per sort rather than once per comparison: 16 bytes, its
// cell's number (in IEEE total order) or the first 11 bytes of its lower-cased text with the
// text's length, and its place in the list. A column of texts only, or of numbers only, is a
// strict weak order, which has one stable order: its keys are sorted first, and each run of texts
// whose keys agree and that are longer than a key holds is then sorted on the rest of its texts,
// each text found once and its rest put in its key. A column that mixes numbers and texts is not
// transitive, so its order is what the merge sort makes of the pairwise answers: its keys are
// compared, and the whole texts read from the column where they do not decide.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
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
//   hi:    a number: its total-order key, as an unsigned number in the same order; a text: its
//          first 8 lower-cased bytes, big-endian, zero-padded
//   mid:   a text: its bytes 8 to 10, big-endian, and in the lowest byte its length, or kLong for
//          every text longer than kHeadBytes (so keys that agree in hi and mid hold equal texts
//          unless both are long)
//   place: the row's place in the list sorted; kNumber set when the cell reads as a number
// While the ties of a column of texts are settled (settle_ties), the keys of a run of ties hold
// the next bytes of their texts in turn, and at last in hi where the rest of the text starts and
// in mid the rest's length.
struct SortKey {
  uint64_t hi = 0;
  uint32_t mid = 0;
  uint32_t place = 0;
};
static_assert(sizeof(SortKey) == 16);
static_assert(sizeof(uintptr_t) <= sizeof(uint64_t));

constexpr size_t kHeadBytes = 11;
constexpr uint32_t kLong = kHeadBytes + 1;
constexpr uint32_t kFlag = uint32_t{1} << 31;
constexpr uint32_t kNumber = kFlag;      // beside a place while the keys are made and compared pairwise
constexpr uint32_t kGroupStart = kFlag;  // beside a place while ties are settled (for_each_group)
constexpr uint32_t kPlaceBits = kFlag - 1;
// Places are numbered in 31 bits beside the flag.
constexpr size_t kMaxRows = kFlag;

size_t place_of(const SortKey& k) { return k.place & kPlaceBits; }

SortKey text_key(uint32_t place, std::string_view lowered) {
  unsigned char head[kHeadBytes] = {};
  if (!lowered.empty()) std::memcpy(head, lowered.data(), std::min(lowered.size(), kHeadBytes));
  SortKey k;
  for (size_t i = 0; i < 8; ++i) k.hi = (k.hi << 8) | head[i];
  for (size_t i = 8; i < kHeadBytes; ++i) k.mid = (k.mid << 8) | head[i];
  k.mid = (k.mid << 8) | static_cast<uint32_t>(std::min<size_t>(lowered.size(), kLong));
  k.place = place;
  return k;
}

SortKey number_key(uint32_t place, double number) {
  SortKey k;
  // Flipping the sign bit turns the signed total order into the unsigned one.
  k.hi = static_cast<uint64_t>(base::total_order_key(number)) ^ (uint64_t{1} << 63);
  k.place = place | kNumber;
  return k;
}

// A column of texts only or numbers only: keys in the order of hi, then mid.
bool key_less(const SortKey& a, const SortKey& b) { return a.hi != b.hi ? a.hi < b.hi : a.mid < b.mid; }
bool same_key(const SortKey& a, const SortKey& b) { return a.hi == b.hi && a.mid == b.mid; }
bool is_long(const SortKey& k) { return (k.mid & 0xFF) == kLong; }

// The rest of a text past its head, in a key of a run of ties.
std::string_view rest_of(const SortKey& k) {
  return {reinterpret_cast<const char*>(static_cast<uintptr_t>(k.hi)), k.mid};
}

// Less, equal or greater as -1, 0, 1 of two texts' bytes (a proper prefix first), as
// string_view::compare gives them: the first bytes 8 at a time in place (ties are mostly short
// rests alike in their first bytes), a long remainder by memcmp.
int compare_rests(std::string_view a, std::string_view b) {
  constexpr size_t kInPlace = 32;
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= n && i < kInPlace; i += 8) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x == y) continue;
    if constexpr (std::endian::native == std::endian::little) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
    }
    return x < y ? -1 : 1;
  }
  if (i < kInPlace) {
    for (; i < n; ++i) {
      const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return three_way(a.size(), b.size());
  }
  return compare_texts(a.substr(i), b.substr(i));
}

// The groups of keys, in order: a group starts at a key marked kGroupStart and holds the keys
// after it up to the next mark. Calls each(first, end) for every group.
template <class Each>
void for_each_group(std::span<SortKey> keys, Each each) {
  for (size_t first = 0, end = 0; first < keys.size(); first = end) {
    end = first + 1;
    while (end < keys.size() && (keys[end].place & kGroupStart) == 0) ++end;
    each(first, end);
  }
}

// A group of ties that its keys do not settle: more than one text, alike in what the keys hold
// and longer.
bool unsettled(std::span<const SortKey> keys, size_t first, size_t end) {
  return end - first > 1 && is_long(keys[first]);
}

// Marks the start of every run of keys that agree, in each group from `first` to `end`.
void split_group(std::span<SortKey> keys, size_t first, size_t end) {
  for (size_t k = first + 1; k < end; ++k) {
    if (!same_key(keys[k - 1], keys[k])) keys[k].place |= kGroupStart;
  }
}

// Sorts keys on hi and mid, or on the rests they point at (in_place).
void sort_keys(std::span<SortKey> run, bool in_place, bool ascending, std::vector<SortKey>& scratch) {
  if (in_place) {
    if (ascending) {
      stable_sort(
          run, [](const SortKey& a, const SortKey& b) { return compare_rests(rest_of(a), rest_of(b)) < 0; }, scratch);
    } else {
      stable_sort(
          run, [](const SortKey& a, const SortKey& b) { return compare_rests(rest_of(a), rest_of(b)) > 0; }, scratch);
    }
  } else if (ascending) {
    stable_sort(run, [](const SortKey& a, const SortKey& b) { return key_less(a, b); }, scratch);
  } else {
    stable_sort(run, [](const SortKey& a, const SortKey& b) { return key_less(b, a); }, scratch);
  }
}

// How many times the ties are given the next 11 bytes of their texts as keys before the rest is
// compared in place: keys compare fastest, and a text is found again for each of them, so texts
// alike for long (the same long cell in many rows) are compared in place soon.
constexpr size_t kTieKeyRounds = 2;

// Sorts the runs of texts that agree in their keys and are longer than a key holds (the keys
// sorted already) on the rest of their lower-cased texts: in rounds, each giving the texts of
// such runs the next kHeadBytes as their keys and sorting each run on them, then the rest
// compared in place (hi: where it starts, mid: its length). Each round finds each such text once,
// walking the list in its first order (the rows ascending, as the column's cursor reads
// fastest). The column's texts must stay where they are (ColumnTexts::kept) and every rest be
// shorter than 4 GiB. `scratch` is the merge buffer.
void settle_ties(std::vector<SortKey>& keys, const std::vector<uint32_t>& shown, const ColumnTexts& column,
                 const TableRows& rows, bool ascending, std::vector<SortKey>& scratch) {
  keys[0].place |= kGroupStart;
  split_group(keys, 0, keys.size());
  for (size_t round = 0; round <= kTieKeyRounds; ++round) {
    const bool in_place = round == kTieKeyRounds;
    const size_t offset = kHeadBytes * (round + 1);
    // The merge buffer goes before the places are taken: the sort never holds more than it did.
    std::vector<SortKey>().swap(scratch);
    {
      constexpr uint32_t kSettled = std::numeric_limits<uint32_t>::max();
      // For each place in the list, where its key now stands when its group is unsettled.
      std::vector<uint32_t> where(keys.size(), kSettled);
      bool found = false;
      for_each_group(keys, [&](size_t first, size_t end) {
        if (!unsettled(keys, first, end)) {
          // Settled: each key a group of its own from now on.
          for (size_t k = first + 1; k < end; ++k) keys[k].place |= kGroupStart;
          return;
        }
        found = true;
        for (size_t k = first; k < end; ++k) where[place_of(keys[k])] = static_cast<uint32_t>(k);
      });
      if (!found) return;
      ColumnTexts::Cursor cursor(column, rows);
      for (size_t p = 0; p < where.size(); ++p) {
        if (where[p] == kSettled) continue;
        const std::string_view rest = cursor.lowered(shown[p]).substr(offset);
        SortKey& k = keys[where[p]];
        if (in_place) {
          k.hi = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(rest.data()));
          k.mid = static_cast<uint32_t>(rest.size());
        } else {
          k = text_key(k.place, rest);
        }
      }
    }
    for_each_group(keys, [&](size_t first, size_t end) {
      // Every group of more than one key is one whose texts were found this round.
      if (end - first == 1) return;
      // The mark stays with the group's first place, not with the key that stood there.
      keys[first].place &= ~kGroupStart;
      sort_keys(std::span<SortKey>(keys.data() + first, end - first), in_place, ascending, scratch);
      keys[first].place |= kGroupStart;
      if (!in_place) split_group(keys, first, end);
    });
  }
}

// A column that mixes numbers and texts: keys compared pairwise, and the whole texts where the
// keys do not decide.
class PairwiseOrder {
 public:
  PairwiseOrder(const ColumnTexts& column, const TableRows& rows, const std::vector<uint32_t>& shown)
      : column_(column), rows_(rows), shown_(shown) {}

  int compare(const SortKey& a, const SortKey& b) {
    const bool an = (a.place & kNumber) != 0, bn = (b.place & kNumber) != 0;
    if (an && bn) return three_way(a.hi, b.hi);
    if (!an && !bn) {
      if (a.hi != b.hi) return three_way(a.hi, b.hi);
      if (a.mid != b.mid) return three_way(a.mid, b.mid);
      if ((a.mid & 0xFF) < kLong) return 0;  // both whole in their keys, and equal
    }
    return compare_texts(column_.lowered(rows_, shown_[place_of(a)], a_),
                         column_.lowered(rows_, shown_[place_of(b)], b_));
  }

 private:
  const ColumnTexts& column_;
  const TableRows& rows_;
  const std::vector<uint32_t>& shown_;
  std::string a_, b_;
};

}  // namespace

void sort_rows(std::vector<uint32_t>& shown, const ColumnTexts& column, const TableRows& rows, bool ascending) {
  if (shown.size() < 2) return;
  if (rows.size() > kMaxRows || shown.size() > kMaxRows) base::fatal("internal error: a table of 2^31 rows or more");
  std::vector<SortKey> keys;
  keys.reserve(shown.size());
  size_t numbers = 0;
  // Whether the ties of a column of texts can be settled on their rests, in place.
  bool rests_fit = column.kept();
  {
    ColumnTexts::Cursor cursor(column, rows);
    for (size_t p = 0; p < shown.size(); ++p) {
      const std::string_view lowered = cursor.lowered(shown[p]);
      const auto place = static_cast<uint32_t>(p);
      double number = 0;
      if (read_cell_number(lowered, number)) {
        keys.push_back(number_key(place, number));
        ++numbers;
      } else {
        keys.push_back(text_key(place, lowered));
        if (lowered.size() - std::min(lowered.size(), kHeadBytes) > std::numeric_limits<uint32_t>::max()) {
          rests_fit = false;
        }
      }
    }
  }
  {
    std::vector<SortKey> scratch;
    const bool mixed = numbers != 0 && numbers != keys.size();
    if (mixed || (numbers == 0 && !rests_fit)) {
      PairwiseOrder order(column, rows, shown);
      stable_sort(
          keys, [&](const SortKey& a, const SortKey& b) { return goes_before(order.compare(a, b), ascending); },
          scratch);
    } else {
      sort_keys(std::span<SortKey>(keys), false, ascending, scratch);
      if (numbers == 0) settle_ties(keys, shown, column, rows, ascending, scratch);
    }
  }
  for (SortKey& k : keys) k.place = shown[place_of(k)];
  for (size_t i = 0; i < keys.size(); ++i) shown[i] = keys[i].place;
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
