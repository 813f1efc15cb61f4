// Sorting and completing over megabyte-long cells gives what the same cells short give: the
// sort compares whole lower-cased texts (long texts that differ only at their end, or only in
// letter case), and completions pass over values too long to offer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_components/table.h"
#include "ui_components/table_records.h"

namespace ui_components::table {
namespace {

using V = std::vector<size_t>;

std::string stem(size_t bytes) {
  std::string out = "quarterly ";
  while (out.size() < bytes) out += "Margin \xC3\x89" "cart ";
  return out;
}

// Column 1's cells, a stem of `bytes` bytes ending in different letters, beside short texts and
// numbers.
std::vector<Row> rows_with(size_t bytes) {
  const std::string l = stem(bytes);
  return {
      {"0", l + "b"},  {"1", l + "A"}, {"2", l + "a"}, {"3", "m"},  {"4", l},
      {"5", ""},       {"6", "10"},    {"7", "9"},     {"8", l + "\xCE\xA3\xCE\x91"},  // ΣΑ
  };
}

const RecordTable<Row>& record_table() {
  static const RecordTable<Row> kTable("long", {{"n", ColumnWidth::fixed(3), [](const Row& r) { return r[0]; }},
                                               {"note", ColumnWidth::flex(1), [](const Row& r) { return r[1]; }}},
                                       Suggestions::On);
  return kTable;
}

TEST(SortOnLongCells, OrdersAsTheSameCellsShort) {
  // "" first; 9 before 10 as numbers; "m" before the stem; the stem before its longer forms; A
  // and a equal (data order kept both ways); σα after b.
  const V ascending = {5, 7, 6, 3, 4, 1, 2, 0, 8};
  const V descending = {8, 0, 1, 2, 4, 3, 6, 7, 5};
  for (const size_t bytes : {size_t{20}, size_t{1} << 20}) {
    SCOPED_TRACE(bytes);
    const std::vector<Row> rows = rows_with(bytes);
    for (const bool up : {true, false}) {
      TableState s;
      s.sort = std::make_pair(size_t{1}, up);
      const V& expected = up ? ascending : descending;
      EXPECT_EQ(filter_rows(record_table().config(), s, rows), expected) << "held, " << up;
      EXPECT_EQ(*shown_rows(record_table().config(), s, record_table().rows(rows, 1)), expected) << "records, " << up;
      for (size_t i = 0; i + 1 < expected.size(); ++i) {
        EXPECT_FALSE(compare_cells(rows, 1, up, expected[i + 1], expected[i])) << i;
      }
    }
    // Turned around over the kept column, then filtered and sorted together.
    TableState s;
    s.sort = std::make_pair(size_t{1}, true);
    const auto records = record_table().rows(rows, 2);
    EXPECT_EQ(*shown_rows(record_table().config(), s, records), ascending);
    s.sort->second = false;
    EXPECT_EQ(*shown_rows(record_table().config(), s, records), descending);
    s.filter = "note:quarterly";
    EXPECT_EQ(*shown_rows(record_table().config(), s, records), (V{8, 0, 1, 2, 4}));
    EXPECT_EQ(filter_rows(record_table().config(), s, rows), (V{8, 0, 1, 2, 4}));
  }
}

TEST(CompletionsOnLongCells, ValuesTooLongToOfferArePassedOver) {
  const std::string at_most(kMaxCompletionBytes - 3, 'y');
  const std::vector<Row> rows = {
      {"0", "bu" + std::string(1 << 20, 'x')},  // a megabyte
      {"1", "BUYER"},
      {"2", "bu" + std::string(kMaxCompletionBytes - 1, 'z')},  // one byte too long
      {"3", "bu" + at_most + "Y"},                               // just short enough
      {"4", "buyer"},                                           // buyer already offered
  };
  const std::vector<Completion> expected = {{"BUYER", "note:BUYER"}, {"bu" + at_most + "Y", "note:bu" + at_most + "Y"}};
  EXPECT_EQ(filter_completions(record_table().config(), "note:bu", rows), expected) << "held";
  TableState s;
  s.filter = "note:bu";
  EXPECT_EQ(*state_completions(record_table().config(), s, record_table().rows(rows, 1)), expected) << "records";
  s.filter = "note:quarterly bu";  // the filter read the columns first
  (void)shown_rows(record_table().config(), s, record_table().rows(rows, 1));
  s.filter = "note:bu";
  EXPECT_EQ(*state_completions(record_table().config(), s, record_table().rows(rows, 1)), expected) << "after the filter";
}

}  // namespace
}  // namespace ui_components::table
