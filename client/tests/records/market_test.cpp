/*
 * Reads JSON texts into the market records and holds each to a clean read or to one exact error
 * text. Every test runs its cases through check_table, where an empty expected error means the
 * text must read, then uses read_ok to look at the values that came out. Object and array forms
 * are both tried, since they treat absent values differently.
 */
#include <gtest/gtest.h>

#include "api/records.h"
#include "check.h"
#include "json/write.h"

namespace {

using namespace quarndesk::api;
using records_test::Case;
using records_test::check_table;
using records_test::read_ok;

// Left without its closing brace so that a case can add its own fields; adding only the brace
// gives the case with lot_size missing.
const std::string kSymbolHead = R"({"trading_symbol":"X","symbol":"x","exchange":"NSE","instrument":"EQ")";

// tick_size may be left out but not be null, and lot_size refuses 25.0 though it is whole. An
// array may end early only where the next field has a default: after five elements, place 5
// (tick_size, counting from 0) falls back but place 6 cannot, so the error says 6. Three elements
// stop at place 3.
TEST(SymbolMeta, Table) {
  const Case cases[] = {
      {"without tick_size", kSymbolHead + R"(,"lot_size":1})", ""},
      {"tick_size null", kSymbolHead + R"(,"lot_size":1,"tick_size":null})", "invalid type: null, expected f64"},
      {"lot_size missing", kSymbolHead + "}", "missing field `lot_size`"},
      {"lot_size 25.0", kSymbolHead + R"(,"lot_size":25.0})", "invalid type: floating point `25.0`, expected i64"},
      {"capital T key is extra", R"({"Trading_symbol":"X","symbol":"x","exchange":"NSE","instrument":"EQ","lot_size":1})", "missing field `trading_symbol`"},
      {"array of five", R"(["X","x","NSE","EQ",1])", "invalid length 6, expected struct SymbolMeta with 11 elements"},
      {"array of three", R"(["X","x","NSE"])", "invalid length 3, expected struct SymbolMeta with 11 elements"},
      {"array of eleven with nulls", R"(["X","x","NSE","EQ",1,0.05,null,null,null,null,null])", ""},
  };
  check_table<SymbolMeta>(cases);
  auto s = read_ok<SymbolMeta>(kSymbolHead + R"(,"lot_size":50,"lp":101.5})");
  EXPECT_EQ(s.tick_size, 0.0);
  EXPECT_EQ(s.lot_size, 50);
  EXPECT_EQ(s.lp, 101.5);
  EXPECT_TRUE(read_ok<std::vector<SymbolMeta>>("[]").empty());
}

// vwap may be absent from an object, but in an array it holds a place ahead of volume and must be
// written as null.
TEST(Sample, Table) {
  const std::string ok = R"({"timestamp":1,"trading_symbol":"X","open":1,"high":2,"low":0.5,"close":1.5,"volume":10})";
  const Case cases[] = {
      {"integer prices", ok, ""},
      {"negative volume", R"({"timestamp":1,"trading_symbol":"X","open":1,"high":2,"low":0.5,"close":1.5,"volume":-1})", "invalid value: integer `-1`, expected u64"},
      {"array with null vwap", R"([1,"X",1,2,0.5,1.5,null,10])", ""},
      {"array of seven", R"([1,"X",1,2,0.5,1.5,null])", "invalid length 7, expected struct Sample with 8 elements"},
  };
  check_table<Sample>(cases);
  auto s = read_ok<Sample>(ok);
  EXPECT_EQ(s.open, 1.0);
  EXPECT_EQ(s.vwap, std::nullopt);
  EXPECT_EQ(s.volume, 10u);
  // The page text gives no limit, which reads as 0 and is no error.
  auto page = read_ok<json::DataPage<Sample>>("{\"data\":[" + ok + "," + ok + "],\"total\":2,\"page\":1}");
  EXPECT_EQ(page.data.size(), 2u);
  EXPECT_EQ(page.limit, 0);
}

// volume is signed here, unlike in Sample, and comes before vwap in the array form, so swapping
// the two puts 1.5 where an integer must be.
TEST(DaySummary, Table) {
  const Case cases[] = {
      {"negative volume reads", R"({"date":"d","open":1,"high":1,"low":1,"close":1,"volume":-1,"vwap":1})", ""},
      {"vwap missing", R"({"date":"d","open":1,"high":1,"low":1,"close":1,"volume":1})", "missing field `vwap`"},
      {"vwap null", R"({"date":"d","open":1,"high":1,"low":1,"close":1,"volume":1,"vwap":null})", "invalid type: null, expected f64"},
      {"array volume before vwap", R"(["d",1,1,1,1,-5,1.5])", ""},
      {"array vwap given as volume", R"(["d",1,1,1,1,1.5,5])", "invalid type: floating point `1.5`, expected i64"},
  };
  check_table<DaySummary>(cases);
  EXPECT_EQ(read_ok<DaySummary>(R"(["d",1,1,1,1,-5,1.5])").volume, -5);
}

// data may be left out of both forms and then reads as JSON null.
TEST(LiveData, Table) {
  const Case cases[] = {
      {"object without data", R"({"exists":false,"trading_symbol":"X"})", ""},
      {"array of two", R"([true,"X"])", ""},
      {"array of one", "[true]", "invalid length 1, expected struct LiveData with 3 elements"},
  };
  check_table<LiveData>(cases);
  auto l = read_ok<LiveData>(R"([true,"X"])");
  EXPECT_TRUE(l.exists);
  EXPECT_TRUE(l.data.is_null());
  auto m = read_ok<LiveData>(R"({"exists":true,"trading_symbol":"X","data":{"lp":12.5}})");
  EXPECT_EQ(last_traded_price(m), 12.5);
}

// A null type still counts as given, so a second one is a duplicate.
TEST(Webpage, Table) {
  const Case cases[] = {
      {"details null", R"({"url":"u","title":"t","details":null})", ""},
      {"type twice", R"({"url":"u","title":"t","type":null,"type":"news"})", "duplicate field `type`"},
      {"array of six", R"(["u","t",null,null,null,null])", ""},
      {"array of five", R"(["u","t",null,null,null])", "invalid length 5, expected struct Webpage with 6 elements"},
  };
  check_table<Webpage>(cases);
  auto w = read_ok<Webpage>(R"({"url":"u","title":"t","details":null})");
  EXPECT_EQ(w.details, std::nullopt);
  EXPECT_EQ(w.type, std::nullopt);
  // An empty object is not null: details is present and keeps its JSON text.
  auto e = read_ok<Webpage>(R"({"url":"u","title":"t","details":{}})");
  ASSERT_TRUE(e.details.has_value());
  EXPECT_EQ(e.details->text(), "{}");
  // One bad element fails the whole list.
  EXPECT_EQ(records_test::message_of<json::DataTotal<Webpage>>(
                R"({"data":[{"url":"u","title":"t"},{"url":"u"}],"total":2})"),
            "missing field `title`");
}

}  // namespace
