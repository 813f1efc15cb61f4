// The filter keeps the same rows whether the cells are short or a megabyte long: every operator
// reads the whole cell, ignoring letter case through multi-byte text, over rows held as texts
// and over records read through the view's memo alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui_components/table.h"
#include "ui_components/table_filter.h"
#include "ui_components/table_records.h"

namespace ui_components::table {
namespace {

// Words in mixed case with accented letters, at least `bytes` long: each word once in order,
// then words at random (ending in a letter).
std::string filler(size_t bytes) {
  static constexpr const char* kWords[] = {"Quarterly", "margin", "ERROR", "r\xC3\xA9" "equilibrage", "\xC3\x89" "cart",
                                           "momentum"};
  std::string out;
  uint32_t x = 7;
  for (size_t i = 0; i < 6 || out.size() < bytes; ++i) {
    x = x * 1664525u + 1013904223u;
    if (!out.empty()) out += ' ';
    out += kWords[i < 6 ? i : (x >> 8) % 6];
  }
  return out;
}

const std::vector<TableColumn> kColumns = {{"Code", ColumnWidth::fixed(6)}, {"Note", ColumnWidth::flex(1)}};

// A phrase longer than the short-text search handles inline.
const std::string kPhrase =
    "the whole of this phrase sits at the very end of the first long note and nowhere else at all";

// Rows 0 and 2 hold `bytes` of filler; row 0 ends with marked words (a capital dotted I, Greek
// capitals, a bracket) and the phrase, row 4 is a number as long (1 and zeros).
std::vector<Row> rows_with(size_t bytes) {
  return {
      {"AAA", filler(bytes) + " \xC4\xB0stanbul \xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3 (EndMark) " + kPhrase},
      {"bbb", "short endmark"},
      {"ccc", filler(bytes + 7) + " nothing"},
      {"ddd", "x"},
      {"eee", std::string(1, '1').append(bytes, '0')},
  };
}

// The same rows as records read through column readers, with a version, as a page passes them.
const RecordTable<Row>& record_table() {
  static const RecordTable<Row> kTable("long", {{"Code", ColumnWidth::fixed(6), [](const Row& r) { return r[0]; }},
                                               {"Note", ColumnWidth::flex(1), [](const Row& r) { return r[1]; }}});
  return kTable;
}

TEST(FilterOnLongCells, KeepsWhatItKeepsOnShortCells) {
  using V = std::vector<size_t>;
  const struct {
    std::string filter;
    V rows;
  } cases[] = {
      {"note:endmark", {0, 1}},
      {"ENDMARK", {0, 1}},
      {"note:quarterly", {0, 2}},                      // at the start of the long cells
      {"note:\xC4\xB0STANBUL", {0}},                   // İ lowers to i and a combining dot
      {"note:istanbul", {}},                           // which a plain i does not match
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3", {0}},  // ΣΟΦΟΣ: its last sigma is final in both
      {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82", {0}},  // σοφος
      {"\xC3\xA9" "cart r\xC3\xA9" "equilibrage", {0, 2}},
      {"note:\"" + kPhrase + "\"", {0}},
      {"note=x", {3}},
      {"note!=x", {0, 1, 2, 4}},
      {"note<r", {0, 2, 4}},        // text order: "quarterly..." and the digits before "r"
      {"note<a", {4}},
      {"note>2", {0, 1, 2, 3, 4}},  // the long number is read whole (1e60, or infinity): above 2
      {"note<2", {}},               // as text "100..." would sort before "2"
      {"note NOT LIKE endmark", {2, 3, 4}},
      {"note IN (endmark, zz)", {0, 1}},
      {"not endmark", {2, 3, 4}},
      {"quarterly endmark", {0}},
      {"nothing or x", {2, 3}},
      {"(endmark", {0}},  // does not parse: searched for whole
      {"code:a note:quarterly", {0}},
  };
  const std::vector<Row> short_rows = rows_with(60);
  const std::vector<Row> long_rows = rows_with(1 << 20);
  const TableConfig& config = record_table().config();
  TableState s;  // one memo for every case: the rows are read once
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.substr(0, 60));
    EXPECT_EQ(apply_filter(c.filter, kColumns, short_rows), c.rows) << "short";
    EXPECT_EQ(apply_filter(c.filter, kColumns, long_rows), c.rows) << "long, held";
    s.filter = c.filter;
    EXPECT_EQ(*shown_rows(config, s, record_table().rows(long_rows, 1)), c.rows) << "long, records";
  }
}

// Typing on reads the kept texts: the memo's results stay those of the held texts.
TEST(FilterOnLongCells, TypingOnOverTheMemoMatchesTheHeldTexts) {
  const std::vector<Row> rows = rows_with(1 << 20);
  const TableConfig& config = record_table().config();
  TableState s;
  std::string typed;
  for (const char c : std::string("note:quarterly m")) {
    typed += c;
    s.filter = typed;
    EXPECT_EQ(*shown_rows(config, s, record_table().rows(rows, 9)), apply_filter(typed, kColumns, rows)) << typed;
  }
}

// A needle that the inline search would compare at every one of its first letter's places:
// the search stays linear (this would take minutes otherwise).
TEST(FilterOnLongCells, RepetitiveTextAndNeedleStayLinear) {
  const std::string text(1 << 20, 'a');
  const std::string needle = std::string(4096, 'a') + "b";
  EXPECT_FALSE(contains(text, needle));
  EXPECT_TRUE(contains(text + needle, needle));
  const std::vector<Row> rows = {{"x", text}, {"y", text + "b"}};
  EXPECT_EQ(apply_filter("note:" + needle, kColumns, rows), (std::vector<size_t>{1}));
}

// The search finds the needle wherever a plain search does, over texts of few letters (where
// the needle's first byte is everywhere and the linear search takes over) and long ones.
TEST(FilterOnLongCells, ContainsFindsWhatAPlainSearchFinds) {
  uint32_t x = 88172645u;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  auto word = [&](size_t length, char letters) {
    std::string out;
    for (size_t i = 0; i < length; ++i) out += static_cast<char>('a' + next() % static_cast<uint32_t>(letters));
    return out;
  };
  for (int i = 0; i < 20000; ++i) {
    const char letters = static_cast<char>(1 + next() % 3);
    const std::string text = word(next() % (i < 19000 ? 200 : 20000), letters);
    const std::string needle = next() % 4 == 0 && !text.empty() ? text.substr(next() % text.size(), next() % 40)
                                                                : word(next() % 14, letters);
    ASSERT_EQ(contains(text, needle), text.find(needle) != std::string::npos) << text << " / " << needle;
  }
}

}  // namespace
}  // namespace ui_components::table
