/*
 * Runs filter strings through apply_filter over small hand-made tables and compares the indices of
 * the kept rows, in row order. The first test is a table of queries over one shared set of rows,
 * and the next ones cover empty input, column binding, Unicode case and very deep or long queries.
 * The last test builds a BoundFilter by hand from parsed conditions and terms, then runs it as a
 * predicate, so the parts are also checked apart from apply_filter.
 */
#include "ui_components/table_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_query/parse.h"

namespace {

using namespace ui_components::table;

// The order here gives the column indices that bound conditions carry: Side is 1, which FlatFilter
// checks below.
const std::vector<TableColumn> kColumns = {
    {"Symbol", ColumnWidth::flex(1)}, {"Side", ColumnWidth::fixed(6)}, {"Price", ColumnWidth::fixed(10)}};

// Row numbers are the comments; "short" rows lack cells.
const std::vector<Row> kRows = {
    {"ABC", "buy", "9.5"},          // 0
    {"abcd", "BUY", "10"},          // 1
    {"XYZ", "Buy", "11"},           // 2
    {"xab", "buy-limit", "abc"},    // 3
    {"DEF", "sell", "1000"},        // 4
    {"abc def", "sell", "NaN"},     // 5
    {"short"},                      // 6
    {},                             // 7
    {"(abc", "sell", "1"},          // 8
    {"a%", "buy,sell", "2"},        // 9
};

std::vector<size_t> keep(const std::string& filter) { return apply_filter(filter, kColumns, kRows); }

TEST(ApplyFilter, KeepsTheRowsTheQuerySays) {
  struct Case { const char* name; const char* filter; std::vector<size_t> rows; };
  // Expected rows are indices into kRows, so inserting or reordering a row there shifts these
  // lists. For "price>10", 11 and 1000 pass as numbers, "abc" passes as text because letters sort
  // after digits, and NaN and the missing cells fail.
  const Case cases[] = {
      {"empty keeps all", "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"blank keeps all", "   ", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"field contains, any case", "symbol:abc", {0, 1, 5, 8}},
      {"field and value in capitals", "SYMBOL:ABC", {0, 1, 5, 8}},
      {"quoted value with spaces around the colon", "Symbol : 'ABC'", {0, 1, 5, 8}},
      {"equality ignores case, not prefixes", "side=buy", {0, 1, 2}},
      {"not equal includes short rows", "side!=buy", {3, 4, 5, 6, 7, 8, 9}},
      {"numeric where both are numbers, text order otherwise", "price>10", {2, 3, 4}},
      {"exponent compared as a number; a word sorts after digits", "price>=1e3", {3, 4}},
      {"NaN cell compares false as a number; empty cells sort first", "price<100000", {0, 1, 2, 4, 6, 7, 8, 9}},
      {"unknown field is dropped", "qty:1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"unknown field dropped, word still applies", "qty:1 def", {4, 5}},
      {"two words may sit in different cells", "abc sell", {5, 8}},
      {"like without wildcards", "symbol LIKE a%", {9}},
      {"missing value ignores the comparison", "symbol:", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"operator without value", "price >=", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"unparsable text searched whole", "(abc", {8}},
      {"unparsable text keeps inner spaces", "(abc def", {}},
      {"a row without cells fails any word", "x", {2, 3}},
      // Disjunction and negation evaluate the tree.
      {"or is a disjunction", "abc or def", {0, 1, 3, 4, 5, 8}},
      {"double bar is a disjunction", "xyz || def", {2, 4, 5}},
      {"bang negates a word", "!abc", {2, 4, 6, 7, 9}},
      {"not negates a comparison", "not side:buy", {4, 5, 6, 7, 8}},
      {"not like", "symbol NOT LIKE ab", {2, 4, 6, 7, 9}},
      {"in matches any item", "side IN (buy, sell)", {0, 1, 2, 3, 4, 5, 8, 9}},
      {"not in matches no item", "side NOT IN (buy, sell)", {6, 7}},
      {"empty in list keeps nothing", "side IN ()", {}},
      {"dropped comparison leaves the other side of or", "qty:1 or xyz", {2}},
      {"dropped comparison under not stays dropped", "not qty:1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"grouping", "(xyz or def) side:sell", {4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(keep(c.filter), c.rows) << c.name << ": " << c.filter;
}

TEST(ApplyFilter, NoRowsGiveNothing) {
  // With no rows even a negation, which would match a row lacking the word, has nothing to keep.
  EXPECT_TRUE(apply_filter("abc or !x", kColumns, {}).empty());
  EXPECT_TRUE(apply_filter("", kColumns, {}).empty());
}

TEST(ApplyFilter, BindsTheFirstTitleUnderAsciiFolding) {
  const std::vector<TableColumn> cols = {{"Name", {}}, {"name", {}}, {"\xC3\x89tat", {}}};
  const std::vector<Row> rows = {{"x", "y", "open"}, {"y", "x", "OPEN"}};
  // Both titles fold to "name". Row 1 has its x in the second column only, so binding that column
  // instead, or both, would change the result.
  EXPECT_EQ(apply_filter("name:x", cols, rows), (std::vector<size_t>{0}));
  // A title with a non-ASCII capital never binds: the field is lower-cased first.
  EXPECT_EQ(apply_filter("\xC3\x89tat:open", cols, rows), (std::vector<size_t>{0, 1}));
}

TEST(ApplyFilter, UnicodeLowerCasingOfCellsAndWords) {
  const std::vector<Row> rows = {{"\xC3\x89T\xC3\x89"}, {"\xC3\xA9t\xC3\xA9"}, {"ete"}};
  // Case folds beyond ASCII but accents stay: both spellings of the accented word match, while the
  // plain "ete" in row 2 does not.
  EXPECT_EQ(apply_filter("\xC3\xA9T\xC3\x89", kColumns, rows), (std::vector<size_t>{0, 1}));
}

TEST(ApplyFilter, DeepOrLongPastedTextNeverCrashes) {
  // Row 0 holds exactly the text that is searched for, so a whole-text search finds it and row 1
  // shows that the filter was not simply dropped.
  std::vector<Row> rows = {{std::string(300, '(') + "a"}, {"b"}};
  // Too deep for the parser: searched whole instead.
  EXPECT_EQ(apply_filter(std::string(300, '(') + "a", kColumns, rows), (std::vector<size_t>{0}));
  // The chain has 3001 operands joined by "or", all the same word. Only row 1 contains a b, so the
  // long disjunction must really be evaluated.
  std::string chain;
  for (int i = 0; i < 3000; ++i) chain += "b or ";
  EXPECT_EQ(apply_filter(chain + "b", kColumns, rows), (std::vector<size_t>{1}));
}

// The steps of a conjunctive filter taken one at a time: parse, bind field names to column
// indices, lower-case the words, then turn the result into a row predicate.
TEST(FlatFilter, ConjunctiveBuildingBlocks) {
  auto parsed = filter_query::parse_filter("Side=BUY price>9 abc");
  ASSERT_TRUE(parsed.ok());
  BoundFilter f;
  f.conditions = resolve_filter_columns(parsed->conditions, kColumns);
  ASSERT_EQ(f.conditions.size(), 2u);
  // The bound condition holds the column index in place of the name, and its value is already
  // lower-cased from BUY.
  EXPECT_EQ(f.conditions[0], (ColumnCondition{"=", 1, "buy"}));
  lowercase_strings_into(parsed->terms, f.terms);
  // Side=buy leaves rows 0, 1 and 2, price>9 keeps all three (9.5, 10, 11), and the word abc then
  // removes row 2.
  EXPECT_EQ(matching_rows(query_predicate(f), kRows), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(matching_rows(text_predicate("def"), kRows), (std::vector<size_t>{4, 5}));
  // A filter without conditions or terms accepts even a row without cells.
  EXPECT_TRUE(row_matches(BoundFilter{}, {}));
  EXPECT_TRUE(contains("abc", ""));
  EXPECT_FALSE(contains("", "a"));
  std::vector<std::string> words = {"A\xC3\x89", "b"};
  lowercase_strings(words);
  EXPECT_EQ(words, (std::vector<std::string>{"a\xC3\xA9", "b"}));
}

}  // namespace
