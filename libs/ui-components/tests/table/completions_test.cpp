#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_components/table.h"

namespace ui_components::table {
namespace {

using Rows = std::vector<Row>;
using Completions = std::vector<Completion>;

TableConfig suggesting(std::vector<std::string> titles) {
  std::vector<TableColumn> columns;
  for (auto& t : titles) columns.push_back({std::move(t), ColumnWidth::flex(1)});
  return {std::move(columns), "t", Suggestions::On, RowPress::SelectsFirst};
}

TEST(TableCompletions, ColumnNamesAndValues) {
  const TableConfig config = suggesting({"date", "symbol", "kind", "State"});
  const Rows rows = {{"d1", "TCS", "buy", "open"},  {"d2", "INFY", "Buy", "done"}, {"d3", "SBIN", "BUYBACK", ""},
                     {"d4", "X", "bu", "open"},     {"d5", "Y", "sell", "Open"},   {"d6"},
                     {"d7", "Z", "buyer", "held"}};
  const struct {
    const char* filter;
    Completions expected;
  } cases[] = {
      // The first spelling of buy is kept, bu equals the typed value, BUYBACK keeps its case.
      {"kind:bu", {{"buy", "kind:buy"}, {"BUYBACK", "kind:BUYBACK"}, {"buyer", "kind:buyer"}}},
      // The field as typed ("!" and separator) stays; distinct non-empty values in data order.
      {"state!=", {{"open", "state!=open"}, {"done", "state!=done"}, {"held", "state!=held"}}},
      {"STATE=O", {{"open", "STATE=open"}}},                 // field and value ignore case
      {"side:q price>=1", {}},                                  // field "price>" names no column
      {"sym", {{"symbol:", "symbol:"}}},
      {"symbol", {}},                                           // equal to a title
      {"S", {{"symbol:", "symbol:"}, {"State:", "State:"}}},    // titles as written, in column order
      {"kind:buy ", {}},                                        // the last token is empty
      {"tcs  ki", {{"kind:", "tcs  kind:"}}},                   // the prefix is kept as typed
      {"tcs\xE3\x80\x80ki", {{"kind:", "tcs\xE3\x80\x80kind:"}}},  // U+3000 is white space
      {"kind:zzz", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_completions(config, c.filter, rows), c.expected) << c.filter;
}

TEST(TableCompletions, OnlyWithSuggestAtMostFiveAndTheFirst2000Rows) {
  TableConfig config = suggesting({"v"});
  Rows rows;
  for (int i = 0; i < 8; ++i) rows.push_back({std::string(1, 'a').append(std::to_string(i))});
  EXPECT_EQ(filter_completions(config, "v:a", rows).size(), 5u);
  config.suggest = Suggestions::Off;
  EXPECT_TRUE(filter_completions(config, "v:a", rows).empty());

  config.suggest = Suggestions::On;
  Rows many(kCompletionRowsScanned, Row{"x"});
  many.push_back({"xy"});  // row 2000: not looked at
  EXPECT_TRUE(filter_completions(config, "v:x", many).empty());
  many[kCompletionRowsScanned - 1] = {"xz"};
  EXPECT_EQ(filter_completions(config, "v:x", many), (Completions{{"xz", "v:xz"}}));
}

TEST(TableCompletions, ListWidthCountsCharacters) {
  EXPECT_EQ(completion_list_width(Completions{}), 26.0f);
  EXPECT_EQ(completion_list_width(Completions{{"abcd", ""}, {std::string(20, 'x'), ""}}), 30.0f);
  // 17 characters in 18 bytes: é is one character.
  EXPECT_EQ(completion_list_width(Completions{{"\xC3\xA9" + std::string(16, 'x'), ""}}), 27.0f);
}

}  // namespace
}  // namespace ui_components::table
