// Lists held compactly (api::RecordList): a reply read as one gives back exactly the records the
// same reply read as a std::vector gives (every field, numbers to the bit, absent and present
// optional fields, JSON values as sent), and fails with the same error where that one fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/records.h"
#include "check.h"
#include "json/raw.h"

namespace {

using namespace quarndesk::api;
using records_test::message_of;

// Equal fields: numbers by their bits (-0.0 is not 0.0), JSON values by their text.
template <class M>
bool same_field(const M& a, const M& b) {
  if constexpr (std::is_same_v<M, double>) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  } else if constexpr (std::is_same_v<M, std::optional<double>>) {
    return a.has_value() == b.has_value() && (!a || same_field(*a, *b));
  } else if constexpr (std::is_same_v<M, json::RawValue>) {
    return a.text() == b.text();
  } else if constexpr (std::is_same_v<M, std::optional<json::RawValue>>) {
    return a.has_value() == b.has_value() && (!a || a->text() == b->text());
  } else if constexpr (std::is_same_v<M, ShownValue>) {
    return a.value.text() == b.value.text() && a.text == b.text;
  } else {
    return a == b;
  }
}

template <class R>
bool same_record(const R& a, const R& b) {
  return std::apply([&](const auto&... f) { return (same_field(a.*(f.member), b.*(f.member)) && ...); },
                    json::Record<R>::fields);
}

// The list read both ways: the same records, in order.
template <class R>
void reads_as_vector(const std::string& text) {
  SCOPED_TRACE(text);
  const auto vector = json::from_text<std::vector<R>>(text);
  const auto list = json::from_text<RecordList<R>>(text);
  ASSERT_TRUE(vector.ok()) << vector.error();
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), vector->size());
  for (std::size_t i = 0; i < vector->size(); ++i) {
    EXPECT_TRUE(same_record(list->record(i), (*vector)[i])) << "record " << i;
  }
  // Made from the records again, the list packs them alike.
  EXPECT_TRUE(RecordList<R>(*vector) == *list);
  // A record's packed size, by which a list gives it room before packing it, is the bytes it packs into.
  for (std::size_t i = 0; i < vector->size(); ++i) {
    std::string bytes;
    ListLayout<R>::pack((*vector)[i], bytes);
    EXPECT_EQ(ListLayout<R>::size((*vector)[i]), bytes.size()) << "record " << i;
  }
}

// Every field set, every optional one absent, and each at the edges of its kind.
TEST(RecordLists, ReadBackEveryRecordExactly) {
  reads_as_vector<StrategyOverview>(
      R"([{"name":"a\u00e9\"b","type":"t","active_executions":4294967295,"total_executions":0,)"
      R"("trading_symbols":18446744073709551615,"status":"running","capital":-0.0},)"
      R"({"name":"","type":"","active_executions":0,"total_executions":1,"trading_symbols":0},)"
      R"(["n","t",1,2,3,null,5e-324],["n","t",1,2,3,"s",1.7976931348623157e308]])");
  reads_as_vector<StrategyExecution>(
      R"([{"id":"e1","strategy_name":"s","start_time":"2024-05-02T09:30:00Z","end_time":null,"capital":1e6,)"
      R"("type":"backtest","config":{"b":[1,{"z":null}],"a":"x"},"summary":{"pnl":-1.5},)"
      R"("trading_symbols":["INFY","TCS",""]},)"
      R"({"id":"","strategy_name":"","capital":0,"config":null},["i","s",null,null,3,null,0,null]])");
  reads_as_vector<Webpage>(
      R"([{"url":"u","title":"t","published_at":"2024-05-02T09:30:00Z","verification_status":"ok","type":"wire",)"
      R"("details":{}},{"url":"","title":"","details":null},["u","t",null,null,null,[1,2]]])");
  reads_as_vector<DatasetRecord>(
      R"([{"id":"d","name":"n","spec":{"k":[true,false]},"status":"ready","created_at":-9223372036854775808,)"
      R"("updated_at":9223372036854775807},["","",0,"",0,0],{"id":"","name":"","status":"","created_at":0,"updated_at":0}])");
  reads_as_vector<TrainingJobRecord>(
      R"([{"id":"j","dataset_id":"d","model_name":"m","purpose":{"direction":{}},"status":{"failed":"oom"},)"
      R"("hyperparameters":{"lr":0.1},"metrics":{"loss":0.5},"error":"x","created_at":1,"updated_at":2},)"
      R"(["","","",null,"s",null,null,null,0,0]])");
  reads_as_vector<ModelVersionRecord>(
      R"([{"id":"m","model_name":"n","purpose":"p","version":"3","status":"active","artifact_path":"a",)"
      R"("dataset_id":"d","training_job_id":"j","metrics":{"acc":1},"created_at":5,"activated_at":6},)"
      R"(["","",0,"",0,"","","",null,0,null],)"
      // a shown string with escapes keeps its own cell text; one without is read from the value
      R"(["e","",0,"","a\"b\n\u00e9","","","",null,0,null],["q","",0,"","","","","",null,0,null]])");
  reads_as_vector<SymbolMeta>(
      R"([{"trading_symbol":"NIFTY25DECFUT","symbol":"NIFTY","exchange":"NFO","instrument":"FUTIDX","lot_size":75,)"
      R"("tick_size":0.05,"option_type":"FUT","strike_price":26000.0,"description":"d\u00e9","expiry_date":"x",)"
      R"("lp":-0.0},["","","","",0,0,null,null,null,null,null],["","","","",0,0,"",0,"","",0],)"
      R"({"trading_symbol":"","symbol":"","exchange":"","instrument":"","lot_size":-1,)"
      R"("lp":null}])");
  reads_as_vector<DaySummary>(
      R"([{"date":"2025-12-11","open":1.5,"high":-0.0,"low":5e-324,"close":1e308,"volume":-9223372036854775808,)"
      R"("vwap":0},["",0,0,0,0,0,0]])");
  reads_as_vector<Sample>(
      R"([{"timestamp":-1,"trading_symbol":"NIFTY","open":1.5,"high":2,"low":1,"close":1.25,"vwap":1.1,)"
      R"("volume":18446744073709551615},[0,"",0,0,0,0,null,0],[0,"",0,0,0,0,0,0]])");
}

// A list with more records to come than its text says at first (bars of one-digit numbers pack
// into more bytes than their text) is given room of what they pack into, once: its room is the
// records' own at the end, without a copy to give back what it did not take.
TEST(RecordLists, RecordsThatPackLargerThanTheirTextGetTheirRoomOnce) {
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) text += std::string(i ? "," : "") + R"(["",0,0,0,0,0,0])";
  text += "]";
  const auto list = json::from_text<RecordList<DaySummary>>(text);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), 20000u);
  // 49 bytes a day (an empty date's length and six numbers) and 4 for where it starts, and no
  // more than the text's guess of a few bytes beyond them.
  EXPECT_GE(list->held_bytes(), 20000u * (49 + 4));
  EXPECT_LE(list->held_bytes(), 20000u * (49 + 4) + 64);

  // Records that pack a little larger than the fewest bytes they can (a present vwap) grow
  // their room once, by what the records so far packed: never held twice over.
  std::string minutes = "[";
  for (int i = 0; i < 20000; ++i) minutes += std::string(i ? "," : "") + R"([0,"",0,0,0,0,0,0])";
  minutes += "]";
  const auto bars = json::from_text<RecordList<Sample>>(minutes);
  ASSERT_TRUE(bars.ok()) << bars.error();
  EXPECT_LE(bars->held_bytes(), 20000u * (58 + 4) + 64);
}

// Minute bars are put in time order, stably; a list in order already is the list itself (shared,
// not copied).
TEST(RecordLists, MinuteBarsInTimeOrder) {
  const auto bar = [](int64_t t, std::string symbol) { return Sample{t, std::move(symbol), 1, 2, 0.5, 1.5, std::nullopt, 7}; };
  const RecordList<Sample> shuffled{bar(3, "c"), bar(1, "a1"), bar(2, "b"), bar(1, "a2"), bar(-5, "z"), bar(3, "c2")};
  const RecordList<Sample> ordered = in_time_order(shuffled);
  std::vector<std::string> symbols;
  for (const ListedSample m : ordered) symbols.emplace_back(m.trading_symbol);
  EXPECT_EQ(symbols, (std::vector<std::string>{"z", "a1", "a2", "b", "c", "c2"}));
  EXPECT_EQ(ordered.held_bytes(), shuffled.held_bytes()) << "the copy takes exactly the records' room";
  EXPECT_TRUE(same_record(ordered.record(0), bar(-5, "z")));

  const RecordList<Sample> again = in_time_order(ordered);
  EXPECT_TRUE(again == ordered);
  EXPECT_EQ(&again[0].trading_symbol.front(), &ordered[0].trading_symbol.front()) << "in order: shared, not copied";
  EXPECT_TRUE(in_time_order(RecordList<Sample>()).empty());
}

// Texts and values whose lengths take one, two and three bytes packed, and a shown value that
// keeps its cell's text beside it (escapes) or within it, each alone in its list and among
// others: read back exactly, and each list's room made from the records' sizes.
TEST(RecordLists, LongFieldsReadBackExactly) {
  for (const std::size_t n : {std::size_t{127}, std::size_t{128}, std::size_t{16383}, std::size_t{16384}, std::size_t{70000}}) {
    SCOPED_TRACE(n);
    const std::string plain(n, 'x');
    std::string escaped;
    for (std::size_t i = 0; i < n / 2; ++i) escaped += "\\n";
    const std::string names = "[\"" + plain + "\",\"\",\"" + escaped + "\"]";
    const std::string tiny = R"(["","",0,"",0,"","","",null,0,null])";
    std::string zeros = "[0";
    while (zeros.size() < n) zeros += ",0";
    zeros += "]";
    for (const std::string& status : {"\"" + plain + "\"", "\"" + escaped + "\"", zeros}) {
      const std::string model = R"(["m","",0,"",)" + status + R"(,"","","",null,0,null])";
      reads_as_vector<ModelVersionRecord>("[" + model + "]");
      reads_as_vector<ModelVersionRecord>("[" + tiny + "," + model + "," + tiny + "]");
      reads_as_vector<TrainingJobRecord>(R"([["","","",)" + status + "," + status + R"(,null,null,null,0,0]])");
    }
    reads_as_vector<StrategyExecution>(R"([["i","s",null,null,3,null,0,null,)" + names + R"(],["","",null,null,0,null,0,null,[]]])");
    reads_as_vector<StrategyOverview>(R"([[")" + escaped + R"(","t",1,2,3,")" + plain + R"(",1.5]])");
  }
}

// Each record's view reads its fields in place, under the record's names.
TEST(RecordLists, ViewsReadTheFieldsInPlace) {
  const auto list = json::from_text<RecordList<StrategyOverview>>(
      R"([{"name":"alpha","type":"t","active_executions":3,"total_executions":9,"trading_symbols":2,"capital":2.5},)"
      R"(["beta","u",0,0,0,"idle",null]])");
  ASSERT_TRUE(list.ok()) << list.error();
  const ListedOverview a = (*list)[0], b = (*list)[1];
  EXPECT_EQ(a.name, "alpha");
  EXPECT_EQ(a.active_executions, 3u);
  EXPECT_EQ(a.total_executions, 9u);
  EXPECT_EQ(a.trading_symbols, 2u);
  EXPECT_FALSE(a.status.has_value());
  EXPECT_EQ(a.capital, 2.5);
  EXPECT_EQ(b.name, "beta");
  EXPECT_EQ(b.status, "idle");
  EXPECT_FALSE(b.capital.has_value());

  const auto executions = json::from_text<RecordList<StrategyExecution>>(
      R"([{"id":"e","strategy_name":"s","capital":1,"config":null,"trading_symbols":["INFY","TCS"]}])");
  ASSERT_TRUE(executions.ok()) << executions.error();
  const ListedExecution e = (*executions)[0];
  EXPECT_EQ(e.config, "null");
  EXPECT_EQ(e.trading_symbols.size(), 2u);
  EXPECT_EQ(e.trading_symbols.front(), "INFY");
  EXPECT_EQ(std::vector<std::string_view>(e.trading_symbols.begin(), e.trading_symbols.end()),
            (std::vector<std::string_view>{"INFY", "TCS"}));
}

// A list fails where the same list read as a std::vector fails, with the same words.
TEST(RecordLists, FailAsVectorsFail) {
  const std::string good = R"({"id":"","name":"","status":"","created_at":0,"updated_at":0})";
  const std::string bodies[] = {
      "",
      "{}",
      "null",
      "[",
      "[" + good + ",]",
      "[" + good + "," + R"({"id":"","name":""})" + "]",
      "[" + good + "," + R"({"id":"","name":"","status":"","created_at":1.5,"updated_at":0})" + "]",
      R"([["","",0,""]])",
      R"([{"id":"","id":"","name":"","status":"","created_at":0,"updated_at":0}])",
      "[" + good + "] x",
      std::string(200, '[') + std::string(200, ']'),
  };
  for (const std::string& body : bodies) {
    EXPECT_EQ(message_of<RecordList<DatasetRecord>>(body), message_of<std::vector<DatasetRecord>>(body)) << body;
    EXPECT_NE(message_of<std::vector<DatasetRecord>>(body), "") << body;
  }
  const std::string events[] = {"", "{}", "[1,", "[1,]", "[{\"a\":}]", std::string(200, '[') + std::string(200, ']'),
                                "[\"\\x\"]", "[1] 2"};
  for (const std::string& body : events) {
    EXPECT_EQ(message_of<RecordList<Event>>(body), message_of<std::vector<Event>>(body)) << body;
  }
}

// Events read as a list give the cells each event gives read on its own.
TEST(RecordLists, EventsHoldTheirCells) {
  const std::string text =
      R"([0,{},"",[1,2],{"date":"d","symbol":"S","kind":"k","b":1,"a":"x"},{"z\"":"\u00e9","date":{"y":1,"x":2}},)"
      R"(null,"long \"quoted\" text",{"kind":"a","kind":"b"}])";
  const auto vector = json::from_text<std::vector<Event>>(text);
  const auto list = json::from_text<RecordList<Event>>(text);
  ASSERT_TRUE(vector.ok()) << vector.error();
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), vector->size());
  for (std::size_t i = 0; i < vector->size(); ++i) {
    const ListedEvent got = (*list)[i];
    const Event& want = (*vector)[i];
    EXPECT_EQ(got.date(), want.date()) << i;
    EXPECT_EQ(got.symbol(), want.symbol()) << i;
    EXPECT_EQ(got.kind(), want.kind()) << i;
    EXPECT_EQ(got.detail(), want.detail()) << i;
  }
  EXPECT_EQ((*list)[4].detail(), "a x  b 1");
  EXPECT_EQ((*list)[5].date(), R"({"x":2,"y":1})");
  EXPECT_EQ((*list)[8].kind(), "b");
}

}  // namespace
