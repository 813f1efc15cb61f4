// JSON a page shows as text (a strategy's runtime state, an execution's orders, final summary and
// symbol summary, a symbol's live data) is printed by the result handler when its reply is
// applied; the views show that text and print nothing themselves. A long field neither stops the
// program nor reaches the views any other way, and the one cut of a printed text (deep nesting)
// names the size of the whole print.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/messages.h"
#include "json/decode.h"
#include "json/write.h"
#include "state/printed_json.h"
#include "state/state.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

using api::ApiMsg;
using state::AppState;
using state::JsonForm;

json::Value parsed(std::string_view text) { return *json::parse(text); }

// `shown` is `stored` whole, or its head with the mark naming the whole size (the text element
// keeps a bounded part of a long text).
bool shows_stored(std::string_view shown, const std::string& stored) {
  if (shown == stored) return true;
  const std::string mark = "\u2026 [cut from " + std::to_string(stored.size()) + " bytes]";
  if (!shown.ends_with(mark)) return false;
  const std::string_view head = shown.substr(0, shown.size() - mark.size());
  return !head.empty() && std::string_view(stored).starts_with(head);
}

// Every text of a text element that wraps, in tree order.
void wrapped_texts(const test::El& e, std::vector<std::string>& out) {
  if (const auto* t = std::get_if<ui::element::TextPayload>(&e.node().kind); t && t->wrap) out.emplace_back(t->text);
  if (const auto* child = e.scroll_child()) wrapped_texts(*child, out);
  if (!e.node().is_container()) return;
  for (const auto& c : e.child_list()) wrapped_texts(c, out);
}

// One JSON block: how its page is opened, the reply that carries the value (`tag` names the
// selection it was asked for), a selection it is not for, and the text the state holds for it
// (null when none was printed from the slot's current content).
struct Block {
  const char* name;
  JsonForm form;
  std::function<void(AppState&)> open;
  std::function<ApiMsg(const std::string& tag, base::Result<json::Value> v)> reply;
  const char* current;
  const char* other;
  std::function<const std::string*(const AppState&)> printed;
  std::function<void(AppState&, std::string)> store;  // replaces the held text
};

std::vector<Block> blocks() {
  const auto strategy = [](AppState& s) {
    s.page = state::Page::Strategies;
    state::select_strategy(s, "momentum");
  };
  const auto execution = [](AppState& s) {
    s.page = state::Page::Executions;
    state::select_execution(s, "e1", "INFY");
  };
  // The detail with the value as its orders or as its final summary.
  const auto detail = [](const std::string& tag, base::Result<json::Value> v, bool as_orders) {
    if (!v) return ApiMsg{ApiMsg::ExecutionDetailLoaded{tag, base::Err(v.error())}};
    api::ExecutionDetail d;
    d.orders = as_orders ? std::move(*v) : json::Value::array();
    if (!as_orders) d.final_summary = std::move(*v);
    return ApiMsg{ApiMsg::ExecutionDetailLoaded{tag, std::move(d)}};
  };
  return {
      {"runtime state", JsonForm::Pretty, strategy,
       [](const std::string& tag, base::Result<json::Value> v) {
         return ApiMsg{ApiMsg::StrategyState{tag, std::move(v)}};
       },
       "momentum", "carry",
       [](const AppState& s) {
         const state::StrategyDetail& d = *s.strategies.detail;
         return d.state_text.text_for(d.state.version());
       },
       [](AppState& s, std::string t) { s.strategies.detail->state_text.text = std::move(t); }},
      {"symbol summary", JsonForm::Pretty, execution,
       [](const std::string& tag, base::Result<json::Value> v) {
         return ApiMsg{ApiMsg::SymbolSummary{tag, std::move(v)}};
       },
       "INFY", "TCS",
       [](const AppState& s) { return s.executions.summary_text.text_for(s.executions.summary.version()); },
       [](AppState& s, std::string t) { s.executions.summary_text.text = std::move(t); }},
      {"orders", JsonForm::Pretty, execution,
       [=](const std::string& tag, base::Result<json::Value> v) { return detail(tag, std::move(v), true); }, "e1",
       "e2",
       [](const AppState& s) -> const std::string* {
         const auto& printed = s.executions.orders_lines;
         return printed && s.executions.detail.is_loaded() ? &printed->lines.text : nullptr;
       },
       [](AppState& s, std::string t) { s.executions.orders_lines->lines = state::text_lines(std::move(t)); }},
      {"final summary", JsonForm::Pretty, execution,
       [=](const std::string& tag, base::Result<json::Value> v) { return detail(tag, std::move(v), false); }, "e1",
       "e2",
       [](const AppState& s) { return s.executions.final_summary_text.text_for(s.executions.detail.version()); },
       [](AppState& s, std::string t) { s.executions.final_summary_text.text = std::move(t); }},
      {"live data", JsonForm::Compact,
       [](AppState& s) {
         s.page = state::Page::Symbols;
         state::select_symbol(s, "INFY");
       },
       [](const std::string& tag, base::Result<json::Value> v) {
         if (!v) return ApiMsg{ApiMsg::LiveQuote{tag, base::Err(v.error())}};
         api::LiveData live;
         live.exists = true;
         live.trading_symbol = tag;
         live.data = std::move(*v);
         return ApiMsg{ApiMsg::LiveQuote{tag, std::move(live)}};
       },
       "INFY", "TCS", [](const AppState& s) { return s.symbols.live_text.text_for(s.symbols.live.version()); },
       [](AppState& s, std::string t) { s.symbols.live_text.text = std::move(t); }},
  };
}

std::string printed_as(const json::Value& v, JsonForm form) {
  return form == JsonForm::Pretty ? json::to_pretty(v) : json::to_compact(v);
}

AppState opened(const Block& b) {
  AppState s = test::signed_in();
  b.open(s);
  return s;
}

TEST(JsonBlocks, PrintedWhenTheReplyIsAppliedAndReplacedByTheNext) {
  const json::Value first = parsed(R"({"position":3,"last":"2024-01-02","note":"a\"b\n"})");
  const json::Value second = parsed(R"({"position":[1,{"x":null}]})");
  for (const Block& b : blocks()) {
    SCOPED_TRACE(b.name);
    AppState s = opened(b);
    EXPECT_EQ(b.printed(s), nullptr) << "nothing before the reply";

    state::handle_result(s, b.reply(b.current, first));
    const std::string* text = b.printed(s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, printed_as(first, b.form));

    state::handle_result(s, b.reply(b.current, second));
    text = b.printed(s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, printed_as(second, b.form)) << "a new reply replaces the text";

    state::handle_result(s, b.reply(b.other, first));
    text = b.printed(s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, printed_as(second, b.form)) << "a reply for another selection is dropped";

    state::handle_result(s, b.reply(b.current, base::Err("HTTP 500: boom")));
    EXPECT_EQ(b.printed(s), nullptr) << "a failed reply leaves no text of the value before";
    test::ViewFrame f(s, 120, 40);
    EXPECT_FALSE(f.has(printed_as(second, b.form)));
  }
}

// The view shows what the state holds and prints nothing: a held text that differs from the
// value's print is what the page shows.
TEST(JsonBlocks, TheViewShowsTheHeldText) {
  const json::Value v = parsed(R"({"position":3})");
  for (const Block& b : blocks()) {
    SCOPED_TRACE(b.name);
    AppState s = opened(b);
    state::handle_result(s, b.reply(b.current, v));
    b.store(s, "the held text");
    test::ViewFrame f(s, 120, 40);
    EXPECT_TRUE(f.has("the held text"));
    EXPECT_FALSE(f.has(printed_as(v, b.form)));
  }
}

// One field of a megabyte, one run of a single character (no place to break a line): applied,
// held whole, and its page built and laid out without stopping the program, showing the held
// text (whole, or its head with the mark naming its size).
TEST(JsonBlocks, AMegabyteFieldIsHeldWholeAndShown) {
  const std::string run(1 << 20, 'x');
  for (const Block& b : blocks()) {
    SCOPED_TRACE(b.name);
    json::Value v = json::Value::object();
    v["note"] = run;
    v["qty"] = 5;
    AppState s = opened(b);
    state::handle_result(s, b.reply(b.current, v));
    const std::string* text = b.printed(s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, printed_as(v, b.form));

    test::ViewFrame f(s, 120, 40);
    std::vector<std::string> shown;
    wrapped_texts(*f.root, shown);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& t) { return shows_stored(t, *text); }));
    const test::Lowered l = test::lowered(*f.root, 120, 40);
    EXPECT_FALSE(l.scene.commands.empty());
  }
}

// Live data with a last traded price shows the price: nothing is printed for it.
TEST(JsonBlocks, LiveDataWithAPriceIsNotPrinted) {
  AppState s = test::signed_in();
  s.page = state::Page::Symbols;
  state::select_symbol(s, "INFY");
  api::LiveData live;
  live.exists = true;
  live.data = parsed(R"({"lp":1523.4,"note":"long"})");
  state::handle_result(s, ApiMsg{ApiMsg::LiveQuote{"INFY", std::move(live)}});
  EXPECT_EQ(s.symbols.live_text.of, 0u);
  EXPECT_TRUE(s.symbols.live_text.text.empty());
  test::ViewFrame f(s, 120, 40);
  EXPECT_TRUE(f.has("1523.40"));
}

// A value nested `depth` deep holding `zeros` zeros in its innermost array.
json::Value nested_zeros(std::size_t depth, std::size_t zeros) {
  json::Value v = json::Value::array();
  for (std::size_t i = 0; i < zeros; ++i) v.push_back(0);
  for (std::size_t d = 1; d < depth; ++d) {
    json::Value outer = json::Value::array();
    outer.push_back(std::move(v));
    v = std::move(outer);
  }
  return v;
}

TEST(PrintedJson, IsTheWritersTextBelowTheCap) {
  const std::vector<json::Value> values = {
      json::Value(),
      json::Value(1.5),
      json::Value("a \"quoted\"\n\u00e9 \x01"),
      json::Value::array(),
      json::Value::object(),
      parsed(R"({"a":[],"b":{},"c":[1,[2,[3,{"d":{"e":[null,true,-7]}}]]],"f":{"g":"h"}})"),
      parsed(R"([{"symbol":"INFY","qty":5},{"symbol":"TCS","qty":-1.25e-9}])"),
      nested_zeros(127, 1000),
  };
  for (const json::Value& v : values) {
    const std::string pretty = json::to_pretty(v);
    SCOPED_TRACE(pretty.substr(0, 200));
    EXPECT_EQ(state::printed_json(v, JsonForm::Pretty), pretty);
    EXPECT_EQ(state::printed_json(v, JsonForm::Compact), json::to_compact(v));
  }
}

// Zeros nested deep enough that their pretty text passes the cap: it keeps its head, ended by the
// mark with the size of the whole text; the compact form stays whole.
TEST(PrintedJson, DeepNestingOfSmallValuesIsCutNamingTheWholeSize) {
  const std::size_t depth = 127;  // the reader's nesting limit
  // Each zero takes a line of its own: a line feed, 2 * depth spaces, the zero and a comma.
  const json::Value v = nested_zeros(depth, state::kMaxPrintedBytes / (2 * depth) + 1);
  const std::string whole = json::to_pretty(v);
  const std::string cut = state::printed_json(v, JsonForm::Pretty);
  EXPECT_TRUE(shows_stored(cut, whole)) << cut.substr(cut.size() - 40);
  EXPECT_LE(cut.size(), state::kCutHeadBytes + 40);
  EXPECT_EQ(state::printed_json(v, JsonForm::Compact), json::to_compact(v));
}

}  // namespace
}  // namespace quarndesk
