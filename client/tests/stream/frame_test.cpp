// Stream frames: decoding by tag in either form, field rules, what becomes an event, and the
// sweep request body.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "api/bodies.h"
#include "api/stream.h"
#include "api/stream_frame.h"

namespace quarndesk::api {
namespace {

// Checks how the text of one stream frame becomes a WireFrame, which frames go on to become a
// BacktestEvent, and how a sweep request is written as JSON. Most tests walk a table or a list of
// inputs and use SCOPED_TRACE, so a failure names its row. The tests share no state and can run in
// any order. Kind lists the alternatives of WireFrame::v in their order, with Rejected last for
// text that does not decode, because kind_of casts the variant's index straight to it.
enum class Kind { Result, Orders, OrderUpdates, Done, Rejected };

// The failed result is handled first, since only a decoded frame has a variant to ask. After that
// the index is the answer: index 0 gives Result and index 3 gives Done. A change in the order of
// the alternatives needs the same change in Kind, as the cast compiles either way.
Kind kind_of(const base::Result<WireFrame>& f) {
  if (!f) return Kind::Rejected;
  return static_cast<Kind>(f->v.index());
}

// Looks only at the kind of frame or its refusal; ResultFields checks the values. Together the
// rows say that the object form takes its tag at any position while the array form needs it first,
// and that a member given twice is refused even when its name is unknown.
TEST(StreamFrame, TagAndForm) {
  struct Case { const char* name; const char* text; Kind kind; };
  const Case cases[] = {
      {"done", R"({"event_type":"done","completed":2,"total":3})", Kind::Done},
      {"tag last", R"({"completed":2,"total":3,"event_type":"done"})", Kind::Done},
      {"tag between fields", R"({"completed":2,"event_type":"done","total":3})", Kind::Done},
      {"white space around", " \n\t{\"event_type\":\"done\",\"completed\":0,\"total\":0}\r\n ", Kind::Done},
      {"unknown members ignored", R"({"event_type":"done","completed":1,"total":1,"extra":{"x":[1,2]}})", Kind::Done},
      {"result, tag last",
       R"({"strategy_name":"s","status":"ok","completed":1,"total":2,"event_type":"result"})", Kind::Result},
      {"orders", R"({"event_type":"orders","execution_id":"e","orders":[{"id":1}]})", Kind::Orders},
      {"orders with nothing but the tag", R"({"event_type":"orders"})", Kind::Orders},
      {"order updates", R"({"order_updates":null,"event_type":"order_updates"})", Kind::OrderUpdates},
      {"array done", R"(["done",4,5])", Kind::Done},
      {"array result", R"(["result","e","s",{"a":1},"ok",1.5,2,3,null,1,2])", Kind::Result},
      {"array orders may stop early", R"(["orders"])", Kind::Orders},
      {"array orders with its id only", R"(["orders","e"])", Kind::Orders},
      // rejected
      {"missing tag", R"({"completed":2,"total":3})", Kind::Rejected},
      {"unknown tag", R"({"event_type":"finished","completed":2,"total":3})", Kind::Rejected},
      {"tag in another case", R"({"event_type":"Done","completed":2,"total":3})", Kind::Rejected},
      {"tag not a string", R"({"event_type":3,"completed":2,"total":3})", Kind::Rejected},
      {"tag given twice", R"({"event_type":"done","completed":2,"total":3,"event_type":"done"})", Kind::Rejected},
      {"field given twice", R"({"event_type":"done","completed":2,"total":3,"total":3})", Kind::Rejected},
      {"other member given twice", R"({"event_type":"done","completed":2,"total":3,"x":1,"x":1})", Kind::Rejected},
      {"negative count", R"({"event_type":"done","completed":-1,"total":3})", Kind::Rejected},
      {"fractional count", R"({"event_type":"done","completed":1.5,"total":3})", Kind::Rejected},
      {"count written 3.0", R"({"event_type":"done","completed":3.0,"total":3})", Kind::Rejected},
      {"count with exponent", R"({"event_type":"done","completed":1e3,"total":3})", Kind::Rejected},
      {"count above 64 bits", R"({"event_type":"done","completed":18446744073709551616,"total":3})", Kind::Rejected},
      {"count null", R"({"event_type":"done","completed":null,"total":3})", Kind::Rejected},
      {"done without total", R"({"event_type":"done","completed":2})", Kind::Rejected},
      {"result without strategy", R"({"event_type":"result","status":"ok","completed":1,"total":1})", Kind::Rejected},
      {"result with null status",
       R"({"event_type":"result","strategy_name":"s","status":null,"completed":1,"total":1})", Kind::Rejected},
      {"two frames", R"({"event_type":"done","completed":1,"total":1}{"event_type":"done","completed":1,"total":1})",
       Kind::Rejected},
      {"text after the frame", R"({"event_type":"done","completed":1,"total":1} x)", Kind::Rejected},
      {"a string", R"("done")", Kind::Rejected},
      {"a number", "5", Kind::Rejected},
      {"null", "null", Kind::Rejected},
      {"true", "true", Kind::Rejected},
      {"empty", "", Kind::Rejected},
      {"unclosed", R"({"event_type":"done","completed":1)", Kind::Rejected},
      {"empty array", "[]", Kind::Rejected},
      {"array without tag first", R"([4,5,"done"])", Kind::Rejected},
      {"array done short", R"(["done",4])", Kind::Rejected},
      {"array done long", R"(["done",4,5,6])", Kind::Rejected},
      {"array result short", R"(["result","e","s",{},"ok",1.5,2,3,null,1])", Kind::Rejected},
      {"deeply nested config", nullptr, Kind::Rejected},
  };
  // The brackets are balanced and every required field is present, so depth is the only reason
  // left to refuse this frame. It nests 200 arrays inside the frame, while
  // ArrayFormReadsAsObjectForm expects 120 to pass, so the decoder's limit has to lie between the
  // two.
  std::string deep = R"({"event_type":"result","strategy_name":"s","status":"ok","completed":1,"total":1,"config":)";
  deep += std::string(200, '[') + std::string(200, ']') + "}";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null text marks the row that uses the string built above. The choice is made before a view
    // is built, because a string_view must not be made from a null pointer.
    auto f = decode_wire_frame(c.text ? std::string_view(c.text) : std::string_view(deep));
    // The error is read only when decoding failed; a frame that was wrongly accepted prints
    // "decoded" instead.
    EXPECT_EQ(kind_of(f), c.kind) << (f ? "decoded" : f.error());
  }
}

// The first frame gives every field a value, the next two leave the optional ones out or set them
// to null, and the last covers a number without a fraction.
TEST(StreamFrame, ResultFields) {
  // The adjacent literals join into one document. "total" stands before the tag, so a field met
  // before the kind of frame is known must not be lost, and "ignored" is a member that no field
  // takes.
  auto full = decode_wire_frame(
      R"({"total":9,"event_type":"result","execution_id":"bt-1","strategy_name":"momentum","config":{"w":[1,2]},)"
      R"("status":"completed","pnl":-12.25,"orders_count":3,"order_updates_count":18446744073709551615,)"
      R"("error":"none","completed":4,"ignored":true})");
  // An ASSERT leaves the test here on failure, which matters because the next line dereferences
  // the result.
  ASSERT_TRUE(full) << full.error();
  const auto& r = std::get<WireFrame::Result>(full->v);
  EXPECT_EQ(r.execution_id, "bt-1");
  EXPECT_EQ(r.strategy_name, "momentum");
  EXPECT_EQ(r.config.text(), R"({"w":[1,2]})");
  EXPECT_EQ(r.status, "completed");
  EXPECT_EQ(r.pnl, -12.25);
  EXPECT_EQ(r.orders_count, 3u);
  // The text holds 18446744073709551615, which is 2^64 - 1 and the largest count that fits.
  // TagAndForm has the number one above it, which is refused.
  EXPECT_EQ(r.order_updates_count, UINT64_MAX);
  EXPECT_EQ(r.error, "none");
  EXPECT_EQ(r.completed, 4u);
  EXPECT_EQ(r.total, 9u);

  // Missing and null give nothing (config: null); a whole-number pnl is still a number.
  for (const char* text :
       {R"({"event_type":"result","strategy_name":"s","status":"error","completed":0,"total":1})",
        R"({"event_type":"result","strategy_name":"s","status":"error","completed":0,"total":1,"execution_id":null,)"
        R"("config":null,"pnl":null,"orders_count":null,"order_updates_count":null,"error":null})"}) {
    SCOPED_TRACE(text);
    auto bare = decode_wire_frame(text);
    ASSERT_TRUE(bare) << bare.error();
    const auto& b = std::get<WireFrame::Result>(bare->v);
    EXPECT_FALSE(b.execution_id);
    // A configuration that is missing reads as JSON null, so it is asked with is_null() and not
    // tested for presence like the optional fields around it.
    EXPECT_TRUE(b.config.is_null());
    EXPECT_FALSE(b.pnl);
    EXPECT_FALSE(b.orders_count);
    EXPECT_FALSE(b.order_updates_count);
    EXPECT_FALSE(b.error);
  }
  // The rule for pnl is looser than for counts: 7 is taken as 7.0 here, whereas a count written
  // 3.0 is refused in TagAndForm.
  auto whole = decode_wire_frame(R"({"event_type":"result","strategy_name":"s","status":"ok","pnl":7,"completed":1,"total":1})");
  ASSERT_TRUE(whole);
  EXPECT_EQ(std::get<WireFrame::Result>(whole->v).pnl, 7.0);
}

// The array form gives its fields by position and reads as the object form with the same
// fields, whatever the configuration holds; the configuration is kept as the value it was.
TEST(StreamFrame, ArrayFormReadsAsObjectForm) {
  // The order is that of the array form after its tag. The values below stand in the same order,
  // so a new field must be added to both lists at the same place.
  const char* const keys[] = {"execution_id", "strategy_name", "config", "status", "pnl", "orders_count",
                              "order_updates_count", "error", "completed", "total"};
  const std::string deep = std::string(120, '[') + std::string(120, ']');
  // The third configuration names "b" twice. That is accepted inside a configuration, although a
  // repeated member of the frame itself is refused.
  const std::string configs[] = {"null", "{}", R"({"b":[1,{"z":"\u00e9"}],"a":-0.5,"b":2})", R"([[[[]]],"x\n"])",
                                 R"("text")", "12", deep};
  for (const std::string& config : configs) {
    SCOPED_TRACE(config);
    // Each entry is JSON text and not a plain value, which is why the strings carry their own
    // quotes.
    const std::string values[] = {R"("e")", R"("s")", config, R"("ok")", "1.5", "2", "3", "null", "1", "2"};
    // Both texts start with the tag and no comma after it, as each round of the loop puts a comma
    // in front. After the first round they read {"event_type":"result","execution_id":"e" and
    // ["result","e".
    std::string object = R"({"event_type":"result")", array = R"(["result")";
    for (size_t i = 0; i < std::size(keys); ++i) {
      object += std::string(",\"") + keys[i] + "\":" + values[i];
      array += "," + values[i];
    }
    object += "}";
    array += "]";
    const auto by_name = decode_wire_frame(object);
    const auto by_position = decode_wire_frame(array);
    ASSERT_TRUE(by_name) << by_name.error();
    ASSERT_TRUE(by_position) << by_position.error();
    const auto& a = std::get<WireFrame::Result>(by_name->v);
    const auto& b = std::get<WireFrame::Result>(by_position->v);
    EXPECT_EQ(b.execution_id, a.execution_id);
    EXPECT_EQ(b.strategy_name, a.strategy_name);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.pnl, a.pnl);
    EXPECT_EQ(b.orders_count, a.orders_count);
    EXPECT_EQ(b.order_updates_count, a.order_updates_count);
    EXPECT_EQ(b.error, a.error);
    EXPECT_EQ(b.completed, a.completed);
    EXPECT_EQ(b.total, a.total);
    // Both forms are compared with a tree parsed separately from the same text. Comparing them
    // only with each other would miss a mistake that both share.
    const json::Value expected = json::parse(config).value();
    EXPECT_EQ(a.config.to_value(), expected);
    EXPECT_EQ(b.config.to_value(), expected);
  }
}

// Orders and order updates decode without error and still give no event. The decoded frames are
// dereferenced unchecked, so the texts in this test must stay valid.
TEST(StreamFrame, OnlyResultsAndDoneBecomeEvents) {
  // The tag is followed by all ten fields in order, with null for the optional ones, so 1 and 2
  // land in completed and total.
  auto result = into_backtest_event(*decode_wire_frame(R"(["result","e","s",null,"ok",null,null,null,null,1,2])"));
  ASSERT_TRUE(result);
  EXPECT_EQ(std::get<BacktestEvent::Result>(result->v).strategy_name, "s");
  EXPECT_EQ(std::get<BacktestEvent::Result>(result->v).total, 2u);
  auto done = into_backtest_event(*decode_wire_frame(R"({"event_type":"done","completed":3,"total":4})"));
  ASSERT_TRUE(done);
  EXPECT_EQ(std::get<BacktestEvent::Done>(done->v).completed, 3u);
  EXPECT_EQ(std::get<BacktestEvent::Done>(done->v).total, 4u);
  EXPECT_FALSE(into_backtest_event(*decode_wire_frame(R"({"event_type":"orders","orders":[]})")));
  EXPECT_FALSE(into_backtest_event(*decode_wire_frame(R"({"event_type":"order_updates"})")));
}

// A failure travels as a Result with status "error" and an empty strategy name. The sweep tests
// tell it from a run that failed by exactly that pair.
TEST(StreamFrame, FailureEventHoldsOnlyTheText) {
  BacktestEvent e = failure_event("stream ended before done");
  const auto& r = std::get<BacktestEvent::Result>(e.v);
  EXPECT_EQ(r.status, "error");
  EXPECT_EQ(r.error, "stream ended before done");
  EXPECT_EQ(r.strategy_name, "");
  EXPECT_FALSE(r.execution_id);
  EXPECT_TRUE(r.config.is_null());
  EXPECT_FALSE(r.pnl);
  EXPECT_FALSE(r.orders_count);
  EXPECT_FALSE(r.order_updates_count);
  EXPECT_EQ(r.completed, 0u);
  EXPECT_EQ(r.total, 0u);
}

// The whole text is compared, so indentation, member order and number format are all fixed by
// these rows.
TEST(StreamBody, Pretty) {
  // A configuration as the server sent it (members out of order): written as its tree writes.
  const json::RawValue base = json::RawValue::from_text(R"({"window":20,"alpha":0.5})").value();
  struct Case { const char* name; BacktestStreamRequest request; std::string text; };
  // An absent data source leaves its member out, but an absent base configuration is written as
  // null. The tab in "s\t1" is escaped, the non-ASCII name stays as UTF-8, and 100000.0 keeps its
  // fraction.
  const Case cases[] = {
      {"no data source, no configurations", {"", std::nullopt, {}},
       "{\n  \"date\": \"\",\n  \"cartesian_configs\": []\n}"},
      {"a data source and two configurations",
       {"2024-03-01", "kite", {{"s\t1", 100000.0, base, {}}, {"\xC3\xA9", 2.5, std::nullopt, {{"a.b", {1, "x"}}, {"c", {}}}}}},
       "{\n  \"date\": \"2024-03-01\",\n  \"data_source\": \"kite\",\n  \"cartesian_configs\": [\n    {\n"
       "      \"strategy_name\": \"s\\t1\",\n      \"capital\": 100000.0,\n      \"base_custom_config\": {\n"
       "        \"alpha\": 0.5,\n        \"window\": 20\n      },\n      \"json_path_values_vec\": []\n    },\n    {\n"
       "      \"strategy_name\": \"\xC3\xA9\",\n      \"capital\": 2.5,\n      \"base_custom_config\": null,\n"
       "      \"json_path_values_vec\": [\n        {\n          \"path\": \"a.b\",\n          \"values\": [\n"
       "            1,\n            \"x\"\n          ]\n        },\n        {\n          \"path\": \"c\",\n"
       "          \"values\": []\n        }\n      ]\n    }\n  ]\n}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = stream_body(c.request);
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, c.text);
  }
}

// JSON has no way to write an infinity or NaN. The first configuration is fine, which shows that
// one bad entry refuses the whole body.
TEST(StreamBody, NonFiniteCapitalIsRefused) {
  for (double capital : {INFINITY, -INFINITY, NAN}) {
    BacktestStreamRequest r{"d", std::nullopt, {{"ok", 1.0, std::nullopt, {}}, {"bad", capital, std::nullopt, {}}}};
    auto body = stream_body(r);
    ASSERT_FALSE(body) << capital;
    EXPECT_EQ(body.error(), "capital must be a number");
  }
}

}  // namespace
}  // namespace quarndesk::api
