#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/digit_sort.h"
#include "table/stable_sort.h"
#include "ui_components/table.h"

namespace ui_components::table {
namespace {

using Rows = std::vector<Row>;

TEST(TableCompareCells, NumbersInTotalOrderElseLowerCasedBytes) {
  const struct {
    const char* a;
    const char* b;
    bool a_first_ascending;
    bool b_first_ascending;
  } cases[] = {
      {"9", "10", true, false},          // numbers, not bytes
      {"999", "1e3", true, false},       // exponent form reads as a number
      {" 5", "5", true, false},          // untrimmed: a leading space makes it text
      {"-0", "0", true, false},          // total order: -0 before +0
      {"inf", "nan", true, false},       // NaN after +infinity
      {"-nan", "-inf", true, false},     // a negative NaN before everything
      {"NaN", "nan", false, false},      // the same number
      {"1.50", "1.5", false, false},     // the same number, other text
      {"b", "B", false, false},          // equal after lower-casing
      {"\xC3\x84pfel", "\xC3\xA4pfel", false, false},  // Äpfel, äpfel
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82", false, false},  // ΣΑΣ lowers to σας (final sigma)
      {"i", "\xC4\xB0", true, false},    // İ lowers to i + U+0307: a proper prefix goes first
      {"", "a", true, false},            // the empty text first
      {"abc", "abd", true, false},
      {"ab", "abc", true, false},
      {"10", "1a", true, false},         // mixed: text order
      {"1a", "2", true, false},
      {"1,000", "2", true, false},       // digit grouping is not a number
  };
  for (const auto& c : cases) {
    const Rows rows = {{c.a}, {c.b}};
    EXPECT_EQ(compare_cells(rows, 0, true, 0, 1), c.a_first_ascending) << c.a << " | " << c.b;
    EXPECT_EQ(compare_cells(rows, 0, true, 1, 0), c.b_first_ascending) << c.b << " | " << c.a;
    // Descending is "greater goes first": the same question with the rows swapped.
    EXPECT_EQ(compare_cells(rows, 0, false, 1, 0), c.a_first_ascending) << c.a << " | " << c.b;
    EXPECT_EQ(compare_cells(rows, 0, false, 0, 1), c.b_first_ascending) << c.b << " | " << c.a;
  }
}

TEST(TableCompareCells, MissingRowsAndCellsReadAsEmpty) {
  const Rows rows = {{"x", "a"}, {"y"}};
  EXPECT_TRUE(compare_cells(rows, 1, true, 1, 0));    // short row before "a"
  EXPECT_TRUE(compare_cells(rows, 1, false, 0, 1));   // and after it descending
  EXPECT_TRUE(compare_cells(rows, 0, true, 99, 0));   // a row beyond the data is empty too
  EXPECT_FALSE(compare_cells(rows, 7, true, 0, 1));   // both beyond: equal
  EXPECT_FALSE(compare_cells(rows, 7, false, 0, 1));
}

TableState sorted_on(size_t column, bool ascending, std::string filter = {}) {
  TableState s;
  s.sort = std::make_pair(column, ascending);
  s.filter = std::move(filter);
  return s;
}

TEST(TableFilterRows, SortsStablyWithTiesInDataOrderBothWays) {
  const TableConfig config{.columns = {{"name", {}}, {"qty", {}}}, .name = "t"};
  const Rows rows = {{"b", "10"}, {"B", "9"}, {"a", "9.5"}, {"c"}, {"b", "9"}};
  const struct {
    TableState state;
    std::vector<size_t> expected;
  } cases[] = {
      {TableState{}, {0, 1, 2, 3, 4}},                    // no sort: data order
      {sorted_on(1, true), {3, 1, 4, 2, 0}},              // short row (empty) first, then 9, 9, 9.5, 10
      {sorted_on(1, false), {0, 2, 1, 4, 3}},             // ties (9, 9) still in data order
      {sorted_on(0, true), {2, 0, 1, 4, 3}},              // a, then b, B, b as stored, then c
      {sorted_on(0, false), {3, 0, 1, 4, 2}},             // descending is not ascending reversed
      {sorted_on(1, true, "name:b"), {1, 4, 0}},          // the filter's rows, then sorted
      {sorted_on(5, true), {0, 1, 2, 3, 4}},              // a column no row has: all equal
  };
  for (const auto& c : cases) EXPECT_EQ(filter_rows(config, c.state, rows), c.expected);
}

TEST(TableFilterRows, EmptyAndSingleRowTables) {
  const TableConfig config{.columns = {{"name", {}}}, .name = "t"};
  EXPECT_TRUE(filter_rows(config, sorted_on(0, true), Rows{}).empty());
  EXPECT_EQ(filter_rows(config, sorted_on(0, false), Rows{{"a"}}), std::vector<size_t>{0});
}

// A column drawn from a small pool of numbers and texts, so there are ties, numbers, texts and
// mixed (non-transitive) comparisons.
Rows random_column(std::mt19937& rng, size_t n, bool numbers_only) {
  static const char* pool[] = {"1", "2", "10", "9.5", "-0", "0", "nan", "-inf", "1e3",  // numbers
                               "1a", "b", "B", "", " 5", "\xC3\x84", "\xC3\xA4", "z"};  // texts
  std::uniform_int_distribution<size_t> pick(0, numbers_only ? 8 : std::size(pool) - 1);
  Rows rows(n);
  for (auto& r : rows) {
    if (rng() % 11 != 0) r.push_back(pool[pick(rng)]);  // some rows have no cell at all
  }
  return rows;
}

TEST(TableFilterRows, LongListsSortLikeAStableSortWhenTheColumnIsOrdered) {
  // A column of numbers only is totally ordered, so the result must be the unique stable order.
  std::mt19937 rng(7);
  const TableConfig config{.columns = {{"v", {}}}, .name = "t"};
  for (const size_t n : {19u, 20u, 21u, 22u, 41u, 64u, 500u, 3000u}) {
    Rows rows = random_column(rng, n, true);
    for (auto& r : rows) {
      if (r.empty()) r.push_back("5");  // an empty cell would compare as text
    }
    for (const bool ascending : {true, false}) {
      std::vector<size_t> expected(n);
      std::iota(expected.begin(), expected.end(), 0);
      std::stable_sort(expected.begin(), expected.end(),
                       [&](size_t a, size_t b) { return compare_cells(rows, 0, ascending, a, b); });
      EXPECT_EQ(filter_rows(config, sorted_on(0, ascending), rows), expected) << n << " " << ascending;
    }
  }
}

bool is_permutation_of_iota(std::vector<size_t> v, size_t n) {
  if (v.size() != n) return false;
  std::sort(v.begin(), v.end());
  for (size_t i = 0; i < n; ++i) {
    if (v[i] != i) return false;
  }
  return true;
}

TEST(TableFilterRows, MixedColumnsAlwaysGiveAPermutation) {
  std::mt19937 rng(11);
  const TableConfig config{.columns = {{"v", {}}}, .name = "t"};
  for (int round = 0; round < 200; ++round) {
    const size_t n = rng() % 300;
    const Rows rows = random_column(rng, n, false);
    const bool ascending = rng() % 2 == 0;
    const auto shown = filter_rows(config, sorted_on(0, ascending), rows);
    ASSERT_TRUE(is_permutation_of_iota(shown, n)) << "round " << round << " n " << n;
  }
}

TEST(TableStableSort, AnyAnswerFromTheComparatorGivesAPermutation) {
  // Coin-flip answers: no order at all, not even a consistent one. Under the sanitizers this
  // also shows that no read or write leaves the range.
  std::mt19937 rng(3);
  for (size_t n = 0; n < 130; ++n) {
    for (int round = 0; round < 4; ++round) {
      std::vector<size_t> v(n);
      std::iota(v.begin(), v.end(), 0);
      stable_sort(v, [&](size_t, size_t) { return rng() % 2 == 0; });
      ASSERT_TRUE(is_permutation_of_iota(v, n)) << n;
    }
  }
  std::vector<size_t> v(5000);
  std::iota(v.begin(), v.end(), 0);
  stable_sort(v, [](size_t, size_t) { return true; });  // "always before"
  EXPECT_TRUE(is_permutation_of_iota(v, 5000));
}

TEST(TableStableSort, MatchesTheStandardStableSortOnAStrictWeakOrder) {
  std::mt19937 rng(5);
  for (const size_t n : {0u, 1u, 2u, 20u, 21u, 40u, 41u, 333u, 4096u}) {
    std::vector<std::pair<int, size_t>> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = {static_cast<int>(rng() % 7), i};
    auto expected = v;
    const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(expected.begin(), expected.end(), by_key);
    stable_sort(v, by_key);
    EXPECT_EQ(v, expected) << n;
  }
}

// Digits that share some of their bytes (passes the radix sort skips) and repeat (ties that must
// keep their order), in lists on either side of where the sort changes its method.
TEST(TableDigitSort, MatchesTheStandardStableSort) {
  std::mt19937_64 rng(13);
  for (const size_t n : {size_t{0}, size_t{2}, size_t{20}, size_t{21}, size_t{200}, kRadixSortMin - 1, kRadixSortMin, size_t{5000}}) {
    for (const uint64_t varies : {~uint64_t{0}, uint64_t{0xFF00FF0000000000}, uint64_t{0x0F}, uint64_t{0}}) {
      std::vector<DigitKey> keys(n);
      const uint64_t shared = rng();
      for (size_t i = 0; i < n; ++i) {
        uint64_t few = 0;  // each byte mostly 0, else one of four values
        for (int b = 0; b < 8; ++b) few |= (rng() % 8 == 0 ? rng() % 5 : 0) << (8 * b);
        keys[i] = DigitKey::of((shared & ~varies) | (few & varies), static_cast<uint32_t>(i));
      }
      auto expected = keys;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const DigitKey& a, const DigitKey& b) { return a.digit() < b.digit(); });
      std::vector<DigitKey> scratch(n);
      sort_digits(keys, scratch);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(keys[i].digit(), expected[i].digit()) << n << " " << varies << " at " << i;
        ASSERT_EQ(keys[i].place, expected[i].place) << n << " " << varies << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace ui_components::table
