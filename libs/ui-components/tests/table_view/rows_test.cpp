// Rows read on demand: the view turns only the rows of its window into text, and orders the
// rows again only when their version, the filter text or the order changed. What it draws is
// what the same rows held as texts draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../ui/tests/support/lower_harness.h"
#include "ui/runtime/theme.h"
#include "ui_components/table_records.h"
#include "ui_components/table_view.h"

namespace ui_components::table {
namespace {

using ui::element::Arena;

struct Trade {
  int day = 0;
  std::string symbol;
  double price = 0;
};

// Counts the cells it is asked for, by row.
int reads = 0;
std::vector<int> reads_of_row;

std::string counted(std::string text, int day) {
  ++reads;
  if (day >= 0 && static_cast<size_t>(day) < reads_of_row.size()) ++reads_of_row[static_cast<size_t>(day)];
  return text;
}

const RecordTable<Trade>& trades_table() {
  static const RecordTable<Trade> kTable(
      "trades",
      {{"day", ColumnWidth::fixed(6), [](const Trade& t) { return counted(std::to_string(t.day), t.day); }},
       {"symbol", ColumnWidth::fixed(8), [](const Trade& t) { return counted(t.symbol, t.day); }},
       {"price", ColumnWidth::flex(1), [](const Trade& t) { return counted(std::to_string(t.price), t.day); }}},
      Suggestions::On);
  return kTable;
}

std::vector<Trade> trades(int n) {
  const char* symbols[] = {"ACME", "bolt", "Core", "DUSK", "edge"};
  std::vector<Trade> out;
  for (int i = 0; i < n; ++i) out.push_back({i, symbols[(i * 7) % 5], static_cast<double>((i * 37) % 101) / 4});
  return out;
}

void reset_counts(size_t rows) {
  reads = 0;
  reads_of_row.assign(rows, 0);
}

// One frame's tree of the table over the records, built and dropped.
void build(const TableState& s, const std::vector<Trade>& list, uint64_t version) {
  Arena a;
  const TableElement root = view(trades_table().config(), ViewContext{a, false}, ui::runtime::dark_theme(), s,
                                 trades_table().rows(list, version));
  (void)root;
}

TEST(TableRowsOnDemand, OnlyTheWindowIsReadWhileNothingChanges) {
  const auto list = trades(10000);
  TableState s;
  reset_counts(list.size());
  build(s, list, 1);
  EXPECT_EQ(reads, 64 * 3) << "the 64 rows of the first window, three cells each";
  for (size_t r = 64; r < list.size(); ++r) ASSERT_EQ(reads_of_row[r], 0) << r;

  s.scroll = ScrollGeometry{0, 5000.5f, 80, 10000, 80, 20};
  reset_counts(list.size());
  build(s, list, 1);
  EXPECT_EQ(reads, 21 * 3);  // rows 5000 to 5020
  EXPECT_EQ(reads_of_row[5000], 3);
  EXPECT_EQ(reads_of_row[4999], 0);
}

// The order and the completions, as the view asks for them every frame.
void order_and_completions(const TableState& s, const std::vector<Trade>& list, uint64_t version) {
  const auto rows = trades_table().rows(list, version);
  (void)shown_rows(trades_table().config(), s, rows);
  (void)state_completions(trades_table().config(), s, rows);
}

TEST(TableRowsOnDemand, FilterAndSortReadEachColumnOncePerVersion) {
  const auto list = trades(2000);
  TableState s;
  order_and_completions(s, list, 7);

  // A sort reads its column of every row once; the same order again, or turned around, reads
  // nothing.
  update(s, SortBy{2});
  reset_counts(list.size());
  order_and_completions(s, list, 7);
  EXPECT_EQ(reads, 2000);
  reset_counts(list.size());
  order_and_completions(s, list, 7);
  EXPECT_EQ(reads, 0) << "the same order again";
  update(s, SortBy{2});  // descending: the column is kept
  reset_counts(list.size());
  order_and_completions(s, list, 7);
  EXPECT_EQ(reads, 0);

  // The filter reads the columns not read yet (its completions read those texts too); typing on
  // filters the texts already read.
  update(s, FilterText{"symbol:d"});  // DUSK and edge: 800 rows
  reset_counts(list.size());
  order_and_completions(s, list, 7);
  EXPECT_EQ(reads, 2000 * 2) << "the two other columns once";
  reset_counts(list.size());
  update(s, FilterText{"symbol:du"});
  order_and_completions(s, list, 7);
  EXPECT_EQ(reads, 0) << "no second pass over the cells";

  // New records: read again.
  reset_counts(list.size());
  order_and_completions(s, list, 8);
  EXPECT_EQ(reads, 2000 * 3);
}

TEST(TableRowsOnDemand, TheWindowsRowsAreReadOncePerVersion) {
  const auto list = trades(10000);
  TableState s;
  build(s, list, 1);
  reset_counts(list.size());
  build(s, list, 1);
  EXPECT_EQ(reads, 0) << "the same window again";

  s.scroll = ScrollGeometry{0, 5000.5f, 80, 10000, 80, 20};
  reset_counts(list.size());
  build(s, list, 1);
  EXPECT_EQ(reads, 21 * 3) << "rows 5000 to 5020, new to the window";
  s.scroll = ScrollGeometry{0, 0, 80, 10000, 80, 20};
  reset_counts(list.size());
  build(s, list, 1);
  EXPECT_EQ(reads, 0) << "back at the top: those rows are still kept";

  // A new filter shows other rows in the window; rows already read are not read again.
  update(s, FilterText{"symbol:edge"});
  build(s, list, 1);
  reset_counts(list.size());
  update(s, FilterText{"symbol:edg"});
  build(s, list, 1);
  EXPECT_EQ(reads, 0);

  // New records: the window is read again.
  reset_counts(list.size());
  s.filter.clear();
  build(s, list, 2);
  EXPECT_EQ(reads, 21 * 3);
}

// What the view draws over records read on demand is what it draws over the same rows held as
// texts, whatever the filter, the order and the selection.
TEST(TableRowsOnDemand, DrawsWhatTheTextsDraw) {
  const auto list = trades(300);
  std::vector<Row> texts;
  for (const Trade& t : list) texts.push_back(trades_table().cells(t));
  struct Case {
    const char* filter;
    std::optional<std::pair<size_t, bool>> sort;
    std::optional<size_t> selected;
    float offset;
  };
  const Case cases[] = {{"", std::nullopt, std::nullopt, 0},  {"", {{1, true}}, 3, 0},
                        {"", {{2, false}}, 9, 40},            {"symbol:co", std::nullopt, 1, 0},
                        {"price>10 sym", {{0, false}}, 2, 0}, {"sym", std::nullopt, std::nullopt, 0},
                        {"symbol:b", {{2, true}}, 0, 5.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    TableState s;
    s.filter = c.filter;
    s.sort = c.sort;
    s.selected = c.selected;
    s.follow = true;
    if (c.offset > 0) s.scroll = ScrollGeometry{0, c.offset, 60, 300, 60, 20};
    ui::test::LowerHarness by_texts, by_records;
    for (int frame = 0; frame < 2; ++frame) {  // the second frame meets the memo
      by_texts.frame(
          [&](Arena& a) {
            return view(trades_table().config(), ViewContext{a, false}, ui::runtime::dark_theme(), s, texts)
                .map([](TableMsg) { return ui::test::TestMsg{}; });
          },
          60, 24);
      by_records.frame(
          [&](Arena& a) {
            return view(trades_table().config(), ViewContext{a, false}, ui::runtime::dark_theme(), s,
                        trades_table().rows(list, 42))
                .map([](TableMsg) { return ui::test::TestMsg{}; });
          },
          60, 24);
      EXPECT_EQ(by_records.grid(), by_texts.grid()) << frame;
      EXPECT_EQ(by_records.scene.commands.size(), by_texts.scene.commands.size()) << frame;
    }
  }
}

// A cell a megabyte long, kept for the window cut to what its text element keeps, draws what
// the whole text draws, in ASCII and in two-byte characters (the cut falls inside one).
TEST(TableRowsOnDemand, ALongCellDrawsWhatItsWholeTextDraws) {
  auto list = trades(100);
  list[2].symbol = std::string(1 << 20, 'W') + "tail";
  list[5].symbol = "x";
  for (int i = 0; i < (1 << 19); ++i) list[5].symbol += "\xC3\xA9";
  std::vector<Row> texts;
  for (const Trade& t : list) texts.push_back(trades_table().cells(t));
  for (const bool sorted : {false, true}) {
    TableState s;
    if (sorted) s.sort = {{1, false}};
    ui::test::LowerHarness by_texts, by_records;
    for (int frame = 0; frame < 2; ++frame) {
      by_texts.frame(
          [&](Arena& a) {
            return view(trades_table().config(), ViewContext{a, false}, ui::runtime::dark_theme(), s, texts)
                .map([](TableMsg) { return ui::test::TestMsg{}; });
          },
          60, 24);
      by_records.frame(
          [&](Arena& a) {
            return view(trades_table().config(), ViewContext{a, false}, ui::runtime::dark_theme(), s,
                        trades_table().rows(list, 5))
                .map([](TableMsg) { return ui::test::TestMsg{}; });
          },
          60, 24);
      EXPECT_EQ(by_records.grid(), by_texts.grid()) << sorted << frame;
      EXPECT_EQ(by_records.scene.commands.size(), by_texts.scene.commands.size()) << sorted << frame;
    }
  }
}

TEST(TableRowsOnDemand, TheMemoIsNoPartOfTheState) {
  const auto list = trades(100);
  TableState s;
  s.sort = {{1, true}};
  build(s, list, 3);
  ASSERT_TRUE(s.memo.entry);
  TableState copy = s;
  EXPECT_FALSE(copy.memo.entry) << "a copy starts without one";
  EXPECT_EQ(copy, s);
  // Another table's rows (other columns or other records) never meet this memo's order.
  const auto shown = shown_rows(trades_table().config(), s, trades_table().rows(list, 3));
  const auto fewer = shown_rows(trades_table().config(), s, trades_table().rows(std::span(list).first(10), 3));
  EXPECT_EQ(shown->size(), 100u);
  EXPECT_EQ(fewer->size(), 10u);
}

}  // namespace
}  // namespace ui_components::table
