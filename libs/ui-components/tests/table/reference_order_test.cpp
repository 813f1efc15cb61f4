// The shown order against a reference worked out here from the rule itself: the filter keeps what
// it keeps, and the sort is the table's stable merge sort (table/stable_sort.h) under the plain
// comparison of two cells (numbers in IEEE total order when both read whole as numbers, else the
// lower-cased texts byte by byte), each cell read and lower-cased again at every comparison.
// Columns hold what makes the order's keys work: texts alike in their first 7, 11 or 14 bytes or
// for hundreds and different after, texts that end where a key's bytes do and texts with zero
// bytes, capitals and letters beyond ASCII, numbers beside texts. Rows are read held as texts, through column readers that make
// their cells, and through readers that hold them; every way gives the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/floats.h"
#include "base/lower.h"
#include "base/numtext.h"
#include "table/column_texts.h"
#include "table/stable_sort.h"
#include "ui_components/table.h"
#include "ui_components/table_filter.h"
#include "ui_components/table_records.h"

namespace ui_components::table {
namespace {

using Rows = std::vector<Row>;

// The rule, read off the cells at each comparison.
int reference_compare(const std::string& a, const std::string& b) {
  const auto na = base::parse_f64(a), nb = base::parse_f64(b);
  if (na && nb) {
    const auto ka = base::total_order_key(*na), kb = base::total_order_key(*nb);
    return ka < kb ? -1 : (kb < ka ? 1 : 0);
  }
  const int c = base::to_lower(a).compare(base::to_lower(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string cell(const Rows& rows, size_t row, size_t column) {
  return column < rows[row].size() ? rows[row][column] : std::string();
}

std::vector<size_t> reference_order(const TableConfig& config, const Rows& rows, const TableState& state) {
  std::vector<size_t> shown = apply_filter(state.filter, config.columns, rows);
  if (!state.sort) return shown;
  const size_t column = state.sort->first;
  const bool ascending = state.sort->second;
  stable_sort(shown, [&](size_t a, size_t b) {
    const int r = reference_compare(cell(rows, a, column), cell(rows, b, column));
    return ascending ? r < 0 : r > 0;
  });
  return shown;
}

// Cells that meet at the edges of a key: one stem of exactly 11 bytes and one of 20, each
// followed by different endings; zero bytes; capitals and non-ASCII letters that lower-case to
// the same texts; numbers in several spellings; empty cells.
std::string random_cell(std::mt19937& rng, bool numbers) {
  static const std::vector<std::string> stems = {"",        "a",           "eleven-char",  "ELEVEN-CHAR",
                                                 "twelve-chars", "twenty bytes of stem", "Twenty Bytes Of Stem",
                                                 std::string("ab\0c", 4), "\xC3\x89t\xC3\xA9",  // Été
                                                 "\xC3\xA9t\xC3\xA9"};
  static const std::vector<std::string> endings = {"", "a", "B", "b", "zz", std::string(1, '\0'), "\xCE\xA3"};
  static const std::vector<std::string> number_cells = {"0", "-0", "10", "9", "9.5", "1e3", "999", "-inf", "NaN",
                                                        "nan", "1.50", "1.5", "00012", "3"};
  if (numbers && rng() % 3 != 0) return number_cells[rng() % number_cells.size()];
  return stems[rng() % stems.size()] + endings[rng() % endings.size()];
}

Rows random_rows(std::mt19937& rng, size_t n, bool numbers) {
  Rows rows(n);
  for (Row& r : rows) {
    const size_t cells = rng() % 7 == 0 ? rng() % 2 : 2;  // some rows short
    for (size_t c = 0; c < cells; ++c) r.push_back(random_cell(rng, numbers));
  }
  return rows;
}

const TableConfig& config() {
  static const TableConfig c{.columns = {{"a", ColumnWidth::flex(1)}, {"b", ColumnWidth::flex(1)}}, .name = "t"};
  return c;
}

// The same rows through column readers: cells made on demand, or held by the records.
std::string made_cell(const Row& r, size_t k) { return k < r.size() ? r[k] : std::string(); }
std::string_view held_cell(const Row& r, size_t k) { return k < r.size() ? std::string_view(r[k]) : std::string_view(); }

const RecordTable<Row>& made_table() {
  static const RecordTable<Row> kTable("t", {{"a", ColumnWidth::flex(1), [](const Row& r) { return made_cell(r, 0); }},
                                             {"b", ColumnWidth::flex(1), [](const Row& r) { return made_cell(r, 1); }}});
  return kTable;
}

const RecordTable<Row>& held_table() {
  static const RecordTable<Row> kTable(
      "t", {{"a", ColumnWidth::flex(1), [](const Row& r) -> std::string_view { return held_cell(r, 0); }},
            {"b", ColumnWidth::flex(1), [](const Row& r) -> std::string_view { return held_cell(r, 1); }}});
  return kTable;
}

// The order of a column of texts only: its cells lower-cased, byte by byte, ties in data order.
std::vector<size_t> lowered_order(const Rows& rows, bool ascending) {
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const std::string la = base::to_lower(cell(rows, a, 0)), lb = base::to_lower(cell(rows, b, 0));
    return ascending ? la < lb : lb < la;
  });
  return order;
}

// The shown order of the rows read held as texts, through a reader that makes its cells and one
// that holds them (under `version`).
void expect_order(const Rows& rows, const TableState& s, const std::vector<size_t>& expected, uint64_t version) {
  EXPECT_EQ(filter_rows(config(), s, rows), expected) << "held texts";
  EXPECT_EQ(*shown_rows(made_table().config(), s, made_table().rows(rows, version)), expected) << "made";
  EXPECT_EQ(*shown_rows(held_table().config(), s, held_table().rows(rows, version)), expected) << "held";
}

TEST(TableOrderReference, EveryWayOfReadingRowsGivesTheReferenceOrder) {
  std::mt19937 rng(17);
  const char* filters[] = {"", "a", "b:eleven", "twenty", "a>5", "ÉTÉ", "b!=a", "(unparsed"};
  uint64_t version = 0;
  for (const size_t n : {0u, 1u, 2u, 19u, 20u, 21u, 64u, 777u}) {
    for (const bool numbers : {false, true}) {
      const Rows rows = random_rows(rng, n, numbers);
      for (const char* filter : filters) {
        for (int sort = -1; sort < 4; ++sort) {
          TableState s;
          s.filter = filter;
          if (sort >= 0) s.sort = std::make_pair(static_cast<size_t>(sort / 2), sort % 2 == 0);
          SCOPED_TRACE(::testing::Message() << "n " << n << " numbers " << numbers << " filter '" << filter
                                            << "' sort " << sort);
          const std::vector<size_t> expected = reference_order(config(), rows, s);
          EXPECT_EQ(filter_rows(config(), s, rows), expected) << "held texts";
          EXPECT_EQ(*shown_rows(made_table().config(), s, made_table().rows(rows, ++version)), expected) << "made";
          EXPECT_EQ(*shown_rows(held_table().config(), s, held_table().rows(rows, ++version)), expected) << "held";
        }
      }
    }
  }
}

// A column of texts only has one stable order: the lower-cased texts byte by byte, ties in data
// order, in both directions. Cells that lower-case alike from different texts (ß and SS do not;
// İ gives i and a combining dot), that agree in their first 11 or 12 bytes or in a long prefix
// and differ after it, that differ only in case, empty ones and missing ones, in runs of ties
// next to each other; against std::stable_sort of the cells lower-cased.
TEST(TableOrderReference, TextColumnsOrderAsAPlainStableSortOfTheirLowerCasedCells) {
  const std::string prefix = "strategies/momentum/nifty 50/intraday/";
  const std::vector<std::string> cells = {
      "", "a", "A", "Stra\xC3\x9F" "e", "STRASSE", "strasse", "stra\xC3\x9F" "e",  // Straße
      "\xC4\xB0stanbul", "i\xCC\x87stanbul", "istanbul", "ISTANBUL",              // İstanbul, i + U+0307
      "\xC3\x89" "clair", "\xC3\xA9" "clair", "\xC3\x89" "CLAIR", "eclair",         // Éclair
      "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC\xE8\xA8\xBC\xE5\x88\xB8\xE5\x8F\x96\xE5\xBC\x95",  // 東京, 東京証券取引
      "\xCE\xA3\xCE\x91\xCE\xA3 \xCE\x9A\xCE\x91\xCE\x99", "\xCF\x83\xCE\xB1\xCF\x82 \xCE\xBA\xCE\xB1\xCE\xB9",  // ΣΑΣ ΚΑΙ, σας και
      "abcdefghijk", "abcdefghijkl", "ABCDEFGHIJKL", "abcdefghijkL", "abcdefghijka", "abcdefghijklm",
      std::string("abcdefghijk\0", 12), std::string("abcdefghijk\0\0", 13), "Abcdefghijk\xC3\x89",
      prefix, prefix + "v1", "STRATEGIES/Momentum/NIFTY 50/intraday/v1", prefix + "v10", prefix + "v2",
      prefix + "V2", prefix + "v1\xC3\x89", "Stop-Loss Hit", "STOP-LOSS HIT", "stop-loss hit", "12 apples"};
  std::mt19937 rng(31);
  for (const size_t n : {2u, 21u, 100u, 1000u}) {
    Rows rows(n);
    for (Row& r : rows) {
      if (rng() % 13 != 0) r.push_back(cells[rng() % cells.size()]);  // some rows have no cell
    }
    for (const bool ascending : {true, false}) {
      const std::vector<size_t> expected = lowered_order(rows, ascending);
      TableState s;
      s.sort = std::make_pair(size_t{0}, ascending);
      SCOPED_TRACE(::testing::Message() << "n " << n << " ascending " << ascending);
      expect_order(rows, s, expected, 2000 + n);
      // Filtered first: the rows the sort gets are not all of them.
      s.filter = "a";
      std::vector<size_t> kept = apply_filter(s.filter, config().columns, rows);
      std::vector<size_t> expected_kept;
      for (const size_t r : expected) {
        if (std::binary_search(kept.begin(), kept.end(), r)) expected_kept.push_back(r);
      }
      EXPECT_EQ(filter_rows(config(), s, rows), expected_kept) << "held texts, filtered";
      EXPECT_EQ(*shown_rows(made_table().config(), s, made_table().rows(rows, 3000 + n)), expected_kept)
          << "made, filtered";
    }
  }
}

// Texts built from a shared stem and what follows it, so that many rows agree for long and part
// where the sort reads a text in pieces of 7 bytes: stems of 6, 7, 8, 13, 14 and 15 bytes, one
// of 40 and one of 300, in capitals or not; then nothing, a zero byte, letters that lower-case
// alike, letters beyond ASCII (É, ß, İ, Σ at a word's end), and endings of several lengths. Runs
// of rows alike in their stems are hundreds long, so each is ordered the way a long list is.
TEST(TableOrderReference, TextsAlikeForLongOrderAsTheirLowerCasedBytes) {
  const std::string path = "strategies/momentum/nifty 50/intraday/v";  // 40 bytes
  const std::string page = std::string(300, 'q');
  const std::vector<std::string> stems = {"",        "abcdef",         "abcdefg",        "ABCDEFGH",
                                          "abcdefghijklm", "ABCDEFGHIJKLMN", "abcdefghijklmno", path,
                                          "STRATEGIES/Momentum/NIFTY 50/intraday/v", page,
                                          std::string(300, 'Q')};
  const std::vector<std::string> middles = {"", std::string(1, '\0'), std::string(2, '\0'), "a", "A", "\xC3\x89",
                                            "\xC3\xA9", "\xC3\x9F", "ss", "\xC4\xB0", "i", "\xCE\xA3", " \xCE\xA3"};
  const std::vector<std::string> endings = {"", "1", "10", "2", "1234567", "12345678", "123456789012345", "z"};
  std::mt19937 rng(41);
  for (const size_t n : {3000u, 257u}) {
    Rows rows(n);
    for (Row& r : rows) {
      if (rng() % 29 == 0) continue;  // no cell
      std::string text = stems[rng() % stems.size()] + middles[rng() % middles.size()] + endings[rng() % endings.size()];
      if (base::parse_f64(text)) text.insert(0, "#");  // a column of texts only
      r.push_back(std::move(text));
    }
    for (const bool ascending : {true, false}) {
      TableState s;
      s.sort = std::make_pair(size_t{0}, ascending);
      SCOPED_TRACE(::testing::Message() << "n " << n << " ascending " << ascending);
      expect_order(rows, s, lowered_order(rows, ascending), 4000 + n);
    }
  }
}

// Every row the same long text, or long texts that differ only at their ends (a capital and a
// small letter alike): what they share is skipped as a whole, and ties keep data order.
TEST(TableOrderReference, LongTextsAlikeToTheirEndsKeepDataOrder) {
  const std::string long_text(20000, 'x');
  const char* ends[] = {"", "b", "A", "a"};
  Rows rows(300);
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = {long_text + ends[r % 4 == 0 ? 0 : r % 3 + 1]};
  // "" first, then "a" and "A" as they come, then "b".
  std::vector<size_t> expected;
  for (const std::string end : {"", "a", "b"}) {
    for (size_t r = 0; r < rows.size(); ++r) {
      if (base::to_lower(rows[r][0].substr(long_text.size())) == end) expected.push_back(r);
    }
  }
  TableState s;
  s.sort = std::make_pair(size_t{0}, true);
  EXPECT_EQ(filter_rows(config(), s, rows), expected);
  EXPECT_EQ(*shown_rows(made_table().config(), s, made_table().rows(rows, 5000)), expected) << "made";
  s.sort = std::make_pair(size_t{0}, false);
  std::vector<size_t> descending;
  for (const std::string end : {"b", "a", ""}) {
    for (const size_t r : expected) {
      if (base::to_lower(rows[r][0].substr(long_text.size())) == end) descending.push_back(r);
    }
  }
  EXPECT_EQ(filter_rows(config(), s, rows), descending);
}

// Before it sorts, the sort looks at a few hundred cells spread over a long list (how much room
// the texts need, whether all are the same). Lists where those mislead: every cell the same but
// one the look may pass over; every cell the same (texts, numbers); texts that grow when
// lower-cased (each İ a byte more); a few texts far longer than the rest.
TEST(TableOrderReference, WhatTheSortLooksAtFirstNeverChangesTheOrder) {
  std::mt19937 rng(53);
  const std::string dotted_i = "\xC4\xB0";  // İ: "i" and a combining dot in lower case
  struct Case {
    std::string name;
    Rows rows;
  };
  std::vector<Case> cases;
  for (const size_t odd : {1u, 2u, 500u, 998u, 999u}) {
    Rows rows(1000, Row{"x"});
    rows[odd][0] = "a";
    cases.push_back({"one of 1000 differs: " + std::to_string(odd), std::move(rows)});
  }
  cases.push_back({"all the same text", Rows(1000, Row{"Same Text"})});
  cases.push_back({"all the same number", Rows(1000, Row{"0.5"})});
  for (const size_t n : {300u, 3000u}) {
    Rows rows(n);
    for (Row& r : rows) {
      std::string text;
      for (size_t k = rng() % 12; k > 0; --k) text += rng() % 4 == 0 ? "i" : dotted_i;
      r.push_back(text + static_cast<char>('a' + rng() % 3));
    }
    cases.push_back({"lower case longer, " + std::to_string(n), std::move(rows)});
  }
  {
    Rows rows(3000);
    for (Row& r : rows) {
      const std::string end(1, static_cast<char>('a' + rng() % 26));
      r.push_back(rng() % 100 == 0 ? std::string(20000, 'L') + end : "short " + end);
    }
    cases.push_back({"a few texts far longer", std::move(rows)});
  }
  uint64_t version = 6000;
  for (const Case& c : cases) {
    for (const bool ascending : {true, false}) {
      TableState s;
      s.sort = std::make_pair(size_t{0}, ascending);
      SCOPED_TRACE(::testing::Message() << c.name << ", ascending " << ascending);
      expect_order(c.rows, s, reference_order(config(), c.rows, s), ++version);
    }
  }
}

// A column that holds numbers and texts is not a strict weak order: the order is what the merge
// sort makes of the pairwise answers, which the keys must give exactly as the cells do.
TEST(TableOrderReference, MixedColumnsOrderAsTheirPairwiseAnswersSay) {
  std::mt19937 rng(23);
  for (int round = 0; round < 60; ++round) {
    const size_t n = 1 + rng() % 400;
    Rows rows(n);
    static const std::vector<std::string> mixed = {"2", "10", "1a", "1A", "9", "-1", "1e1", "b", "B", "", "inf",
                                                   "Infinity", "1,000", " 5", "5"};
    for (Row& r : rows) r = {mixed[rng() % mixed.size()], mixed[rng() % mixed.size()]};
    for (const bool ascending : {true, false}) {
      TableState s;
      s.sort = std::make_pair(size_t{1}, ascending);
      const std::vector<size_t> expected = reference_order(config(), rows, s);
      ASSERT_EQ(filter_rows(config(), s, rows), expected) << round;
      ASSERT_EQ(*shown_rows(made_table().config(), s, made_table().rows(rows, 1000 + round)), expected) << round;
    }
  }
}

// Without a filter or a sort the order holds no list, however many rows there are; a sort holds
// 4 bytes a row.
TEST(TableOrderReference, AnUnorderedTableHoldsNoList) {
  const Rows rows(100000, Row{"x", "y"});
  TableState s;
  const auto all = shown_rows(held_table().config(), s, held_table().rows(rows, 1));
  EXPECT_TRUE(all->is_all());
  EXPECT_EQ(all->size(), rows.size());
  EXPECT_EQ(all->held_bytes(), 0u);
  EXPECT_EQ((*all)[4321], 4321u);
  s.sort = std::make_pair(size_t{0}, false);
  const auto sorted = shown_rows(held_table().config(), s, held_table().rows(rows, 1));
  EXPECT_FALSE(sorted->is_all());
  EXPECT_LE(sorted->held_bytes(), rows.size() * 4);
  EXPECT_EQ((*sorted)[4321], 4321u) << "equal keys keep data order";
}

// What a column keeps beside the rows: nothing for held texts that are their own lower case,
// the texts (and 4 bytes a row) for made ones, and a lower-cased copy only of the cells that
// need one; a column read for one sort of held texts keeps nothing and lowers a cell when asked.
TEST(TableColumnTexts, KeepCopiesOnlyOfWhatLowerCasingChanges) {
  Rows rows(1000, Row{"plain text", "x"});
  rows[10][0] = "With Capitals";
  rows[20][0] = "\xC3\x89t\xC3\xA9";  // Été
  const auto held = held_table().rows(rows, 1);
  const ColumnTexts held_column(held, 0);
  EXPECT_LE(held_column.held_bytes(), 2 * 64u) << "two lower-cased copies and their places";
  const auto made = made_table().rows(rows, 1);
  const ColumnTexts made_column(made, 0);
  EXPECT_LE(made_column.held_bytes(), rows.size() * (4 + 10) + 2 * 64u);
  const ColumnTexts uncopied_column(held, 0, LowerCopies::None);
  EXPECT_LE(uncopied_column.held_bytes(), 2 * sizeof(std::string)) << "two empty strings";
  for (const ColumnTexts* c : {&held_column, &made_column, &uncopied_column}) {
    const TableRows& r = c == &made_column ? static_cast<const TableRows&>(made) : held;
    std::string a, b;
    EXPECT_EQ(c->lowered(r, 10, a), "with capitals");
    EXPECT_EQ(c->text(r, 10, b), "With Capitals");
    EXPECT_EQ(c->lowered(r, 20, a), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(c->lowered(r, 999, a), "plain text");
    // A cursor reads the same in any order of rows.
    ColumnTexts::Cursor cursor(*c, r);
    for (const size_t row : {0u, 10u, 20u, 10u, 5u, 20u, 999u}) {
      EXPECT_EQ(cursor.lowered(row), c->lowered(r, row, a)) << row;
    }
  }
}

// A cursor finds the lower-cased copies of rows read in any order: next to each other, far
// ahead, back; a copy or the text as it is, never a text that still needs lowering unless the
// column keeps no copies.
TEST(TableColumnTexts, ACursorFindsCopiesWhereverTheRowsJump) {
  Rows rows(3000);
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = {(r % 3 == 0 ? "Row " : "row ") + std::to_string(r)};
  const auto held = held_table().rows(rows, 1);
  const ColumnTexts column(held, 0);
  std::vector<size_t> order;
  for (size_t r = 0; r < 40; ++r) order.push_back(r);            // one after another
  for (size_t r = 40; r < 3000; r += 97) order.push_back(r);     // far apart
  for (const size_t r : {2999u, 3u, 2998u, 0u, 1500u, 1501u}) order.push_back(r);  // back and ahead
  ColumnTexts::Cursor cursor(column, held);
  for (const size_t r : order) {
    bool lowered = false;
    const std::string_view text = cursor.copy_or_text(r, lowered);
    EXPECT_EQ(text, "row " + std::to_string(r)) << r;
    EXPECT_EQ(lowered, r % 3 == 0) << r;
  }
  const ColumnTexts uncopied(held, 0, LowerCopies::None);
  ColumnTexts::Cursor plain(uncopied, held);
  for (const size_t r : order) {
    bool lowered = true;
    EXPECT_EQ(plain.copy_or_text(r, lowered), rows[r][0]) << r;
    EXPECT_FALSE(lowered);
    EXPECT_EQ(plain.lowered(r), "row " + std::to_string(r)) << r;
  }
}

}  // namespace
}  // namespace ui_components::table
