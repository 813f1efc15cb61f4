// JSON a page shows as text (a strategy's runtime state, an execution's orders, final summary and
// symbol summary, a symbol's live data) comes kept as sent and with the text its page shows,
// printed where the reply is read; the result handler moves both in and the views show the text
// and print nothing. The rule, for every block and every shape of value, through the decoders
// and the result handler: the page holds the whole print when a wrapped text keeps it, else its
// head and the mark naming the size of the whole print, and the text element shows it as held.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/messages.h"
#include "api/records_shown.h"
#include "base/utf8.h"
#include "json/decode.h"
#include "json/raw.h"
#include "json/write.h"
#include "state/printed_json.h"
#include "state/state.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

using api::ApiMsg;
using state::AppState;
using state::JsonForm;
using ui::element::kMaxWrappedTextBytes;

json::Value parsed(std::string_view text) { return *json::parse(text); }

// Every text of a text element that wraps, in tree order.
void wrapped_texts(const test::El& e, std::vector<std::string>& out) {
  if (const auto* t = std::get_if<ui::element::TextPayload>(&e.node().kind); t && t->wrap) out.emplace_back(t->text);
  if (const auto* child = e.scroll_child()) wrapped_texts(*child, out);
  if (!e.node().is_container()) return;
  for (const auto& c : e.child_list()) wrapped_texts(c, out);
}

// One JSON block: how its page is opened, the reply body that carries a value (decoded as the
// worker decodes it, `tag` naming the selection it was asked for), a selection it is not for,
// and the text the state holds for it (null when none was printed for the slot's content).
struct Block {
  const char* name;
  JsonForm form;
  std::function<void(AppState&)> open;
  std::function<ApiMsg(const std::string& tag, std::string_view value)> reply;
  std::function<ApiMsg(const std::string& tag, std::string error)> failed;
  const char* current;
  const char* other;
  std::function<const std::string*(const AppState&)> printed;
  std::function<void(AppState&, std::string)> store;  // replaces the held text
};

template <class T>
base::Result<T> decoded(std::string_view body) {
  base::Result<T> r = json::from_text<T>(body);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r;
}

std::vector<Block> blocks() {
  const auto strategy = [](AppState& s) {
    s.page = state::Page::Strategies;
    state::select_strategy(s, "momentum");
  };
  const auto execution = [](AppState& s) {
    s.page = state::Page::Executions;
    state::select_execution(s, "e1", "INFY");
  };
  const auto detail = [](const std::string& tag, std::string_view v, bool as_orders) {
    const std::string body = as_orders ? R"({"execution":{},"orders":)" + std::string(v) + "}"
                                       : R"({"execution":{},"orders":[],"final_summary":)" + std::string(v) + "}";
    return ApiMsg{api::execution_detail_message(tag, decoded<api::ExecutionDetail>(body))};
  };
  const auto detail_failed = [](const std::string& tag, std::string e) {
    return ApiMsg{api::execution_detail_message(tag, base::Err(std::move(e)))};
  };
  return {
      {"runtime state", JsonForm::Pretty, strategy,
       [](const std::string& tag, std::string_view v) {
         return ApiMsg{api::strategy_state_message(tag, decoded<json::RawValue>(v))};
       },
       [](const std::string& tag, std::string e) { return ApiMsg{api::strategy_state_message(tag, base::Err(std::move(e)))}; },
       "momentum", "carry",
       [](const AppState& s) {
         const state::StrategyDetail& d = *s.strategies.detail;
         return d.state_text.text_for(d.state.version());
       },
       [](AppState& s, std::string t) { s.strategies.detail->state_text.text = std::move(t); }},
      {"symbol summary", JsonForm::Pretty, execution,
       [](const std::string& tag, std::string_view v) {
         return ApiMsg{api::symbol_summary_message(tag, decoded<json::RawValue>(v))};
       },
       [](const std::string& tag, std::string e) { return ApiMsg{api::symbol_summary_message(tag, base::Err(std::move(e)))}; },
       "INFY", "TCS",
       [](const AppState& s) { return s.executions.summary_text.text_for(s.executions.summary.version()); },
       [](AppState& s, std::string t) { s.executions.summary_text.text = std::move(t); }},
      {"orders", JsonForm::Pretty, execution,
       [=](const std::string& tag, std::string_view v) { return detail(tag, v, true); }, detail_failed, "e1", "e2",
       [](const AppState& s) -> const std::string* {
         const auto& printed = s.executions.orders_lines;
         return printed && s.executions.detail.is_loaded() ? &printed->lines.text() : nullptr;
       },
       [](AppState& s, std::string t) { s.executions.orders_lines->lines = state::text_lines(std::move(t)); }},
      {"final summary", JsonForm::Pretty, execution,
       [=](const std::string& tag, std::string_view v) { return detail(tag, v, false); }, detail_failed, "e1", "e2",
       [](const AppState& s) { return s.executions.final_summary_text.text_for(s.executions.detail.version()); },
       [](AppState& s, std::string t) { s.executions.final_summary_text.text = std::move(t); }},
      {"live data", JsonForm::Compact,
       [](AppState& s) {
         s.page = state::Page::Symbols;
         state::select_symbol(s, "INFY");
       },
       [](const std::string& tag, std::string_view v) {
         const std::string body = R"({"exists":true,"trading_symbol":")" + tag + R"(","data":)" + std::string(v) + "}";
         return ApiMsg{api::live_quote_message(tag, decoded<api::LiveData>(body))};
       },
       [](const std::string& tag, std::string e) { return ApiMsg{api::live_quote_message(tag, base::Err(std::move(e)))}; },
       "INFY", "TCS", [](const AppState& s) { return s.symbols.live_text.text_for(s.symbols.live.version()); },
       [](AppState& s, std::string t) { s.symbols.live_text.text = std::move(t); }},
  };
}

// The whole print of a value by the tree's writer.
std::string printed_as(std::string_view value, JsonForm form) {
  const json::Value v = parsed(value);
  return form == JsonForm::Pretty ? json::to_pretty(v) : json::to_compact(v);
}

AppState opened(const Block& b) {
  AppState s = test::signed_in();
  b.open(s);
  return s;
}

TEST(JsonBlocks, PrintedWhenTheReplyIsReadAndReplacedByTheNext) {
  const char* first = R"({"position":3,"last":"2024-01-02","note":"a\"b\n"})";
  const char* second = R"({"position":[1,{"x":null}]})";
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

    state::handle_result(s, b.failed(b.current, "HTTP 500: boom"));
    EXPECT_EQ(b.printed(s), nullptr) << "a failed reply leaves no text of the value before";
    test::ViewFrame f(s, 120, 40);
    EXPECT_FALSE(f.has(printed_as(second, b.form)));
  }
}

// The view shows what the state holds and prints nothing: a held text that differs from the
// value's print is what the page shows.
TEST(JsonBlocks, TheViewShowsTheHeldText) {
  const char* v = R"({"position":3})";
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

// The frame that applies a reply moves the text printed with it in: the page holds the very
// buffer the message brought, copied nowhere on the way.
TEST(JsonBlocks, TheAppliedTextIsTheMessagesOwn) {
  const std::string value = R"({"note":")" + std::string(4000, 'n') + R"("})";
  for (const Block& b : blocks()) {
    SCOPED_TRACE(b.name);
    AppState s = opened(b);
    ApiMsg msg = b.reply(b.current, value);
    const char* brought = std::visit(
        [](const auto& m) -> const char* {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, ApiMsg::ExecutionDetailLoaded>) {
            const std::string& orders = m.orders_lines.text();
            return orders.size() > 100 ? orders.data() : m.final_summary_printed.data();
          } else if constexpr (requires { m.printed.text; }) {
            return m.printed.text.data();
          } else if constexpr (requires { m.printed; }) {
            return m.printed.data();
          } else {
            return nullptr;
          }
        },
        msg.v);
    state::handle_result(s, std::move(msg));
    const std::string* text = b.printed(s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->data(), brought);
  }
}

// A value of every shape and a few sizes, as a JSON text.
struct Shape {
  std::string name;
  std::string text;
};

std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += unit;
  return out;
}

// Arrays nested `depth` deep (the reader's limit is 127) around `zeros` zeros.
std::string nested_zeros(std::size_t depth, std::size_t zeros) {
  std::string inner = repeated("0,", 2 * zeros);
  inner.pop_back();
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::vector<Shape> shapes(std::size_t bytes) {
  const auto note = [](std::string_view text) { return R"({"note":")" + std::string(text) + R"(","qty":5})"; };
  std::string members = "{";
  for (std::size_t i = 0; members.size() < bytes; ++i) members += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  members.back() = '}';
  std::string long_keys = "{";
  for (std::size_t i = 0; long_keys.size() < bytes; ++i) {
    long_keys += "\"" + std::to_string(i) + repeated("key", 4096) + "\":[" + std::to_string(i) + "],";
  }
  long_keys.back() = '}';
  // Objects out of order nested in objects out of order, the innermost of many members with a
  // key repeated under an escape: each is written by key, the last of a repeated key kept.
  std::string deep_objects = members;
  deep_objects.back() = ',';
  deep_objects += R"("k\u0031":"last","k1 ":true})";
  for (int depth = 0; depth < 120; ++depth) deep_objects = R"({"z":)" + std::to_string(depth) + R"(,"a":)" + deep_objects + "}";
  return {
      {"small", R"({"a":[],"b":{},"c":[1,[2,[3,{"d":{"e":[null,true,-7]}}]]],"f":{"g":"h"}})"},
      {"a scalar", "-1.25e-9"},
      {"one long string", note(repeated("word ", bytes))},
      {"newlines only", note(repeated("\\n", bytes))},
      {"short lines", note(repeated("ab\\n", bytes))},
      {"CJK", note(repeated("\xe6\xbc\xa2\xe5\xad\x97", bytes))},
      {"emoji sequences", note(repeated("\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb", bytes))},
      {"combining marks", note(repeated("e\xcc\x81", bytes))},
      {"tabs", note(repeated("\\t", bytes))},
      {"right to left", note(repeated("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d ", bytes))},
      {"many small values", "[" + nested_zeros(1, bytes / 2) + "]"},
      {"many members", members},
      {"long keys", long_keys},
      {"deep nesting", nested_zeros(126, bytes / 2)},
      {"deep objects out of order", deep_objects},
      {"copies of deep nesting", "[" + [&] {
         std::string out;
         while (out.size() < bytes) out += nested_zeros(120, 1) + ",";
         out.pop_back();
         return out;
       }() + "]"},
  };
}

// What a page holds of a value and shows: the whole print within what a wrapped text keeps;
// past it a head of the print that keeps all but the room for the mark (less white space at
// the cut, at most an indentation's width), then the mark naming the size of the whole print.
void expect_shown_rule(const std::string& held, const std::string& whole, std::size_t limit = kMaxWrappedTextBytes) {
  if (whole.size() <= limit) {
    EXPECT_EQ(held, whole);
    return;
  }
  const std::string mark = "\u2026 [cut from " + std::to_string(whole.size()) + " bytes]";
  ASSERT_TRUE(held.ends_with(mark)) << held.substr(held.size() - std::min<std::size_t>(held.size(), 60));
  const std::string_view head = std::string_view(held).substr(0, held.size() - mark.size());
  EXPECT_TRUE(std::string_view(whole).starts_with(head));
  EXPECT_LE(held.size(), limit);
  EXPECT_GE(head.size(), limit - 64 - 4 - 2 * 128) << "a cut that keeps too little";
}

TEST(JsonBlocks, EveryShapeHoldsTheHeadOfItsPrintAndTheMarkNamingTheWhole) {
  for (const std::size_t bytes : {std::size_t{2000}, std::size_t{100'000}}) {
    for (const Shape& shape : shapes(bytes)) {
      for (const Block& b : blocks()) {
        SCOPED_TRACE(std::string(b.name) + ", " + shape.name + ", " + std::to_string(bytes));
        AppState s = opened(b);
        state::handle_result(s, b.reply(b.current, shape.text));
        const std::string* held = b.printed(s);
        ASSERT_NE(held, nullptr);
        // The orders are shown line by line: their page holds up to twice their own text.
        const std::size_t compact = json::to_compact(parsed(shape.text)).size();
        const bool lines = std::string_view(b.name) == "orders";
        expect_shown_rule(*held, printed_as(shape.text, b.form),
                          lines ? std::max(kMaxWrappedTextBytes, 2 * compact) : kMaxWrappedTextBytes);

        // The text element keeps what is held as it is: nothing is cut a second time.
        test::ViewFrame f(s, 120, 40);
        std::vector<std::string> shown;
        wrapped_texts(*f.root, shown);
        const bool whole_block = std::any_of(shown.begin(), shown.end(), [&](const std::string& t) { return t == *held; });
        EXPECT_TRUE(whole_block || lines);
      }
    }
  }
}

// Live data with a last traded price shows the price: nothing is printed for it.
TEST(JsonBlocks, LiveDataWithAPriceIsNotPrinted) {
  AppState s = test::signed_in();
  s.page = state::Page::Symbols;
  state::select_symbol(s, "INFY");
  const std::string body = R"({"exists":true,"trading_symbol":"INFY","data":{"lp":1523.4,"note":")" +
                           std::string(1 << 20, 'n') + R"("}})";
  state::handle_result(s, ApiMsg{api::live_quote_message("INFY", decoded<api::LiveData>(body))});
  EXPECT_NE(s.symbols.live_text.of, 0u);
  EXPECT_TRUE(s.symbols.live_text.text.empty());
  EXPECT_EQ(s.symbols.live_price, 1523.4);
  test::ViewFrame f(s, 120, 40);
  EXPECT_TRUE(f.has("1523.40"));
  // "lp" of another kind is no price: the data is shown.
  state::handle_result(s, ApiMsg{api::live_quote_message("INFY", decoded<api::LiveData>(
                                                              R"({"exists":true,"trading_symbol":"INFY","data":{"lp":"1523.4"}})"))});
  EXPECT_EQ(s.symbols.live_price, std::nullopt);
  EXPECT_EQ(s.symbols.live_text.text, R"({"lp":"1523.4"})");
}

// A slot filled past the result handler (no text printed for it) is printed by its view, by
// the same rule.
TEST(JsonBlocks, ASlotFilledElsewhereIsPrintedByItsView) {
  const std::string value = nested_zeros(127, 40'000);
  AppState s = test::signed_in();
  s.page = state::Page::Executions;
  state::select_execution(s, "e1", std::nullopt);
  s.executions.summary = state::Loadable<json::RawValue>::loaded(*json::RawValue::from_text(value));
  test::ViewFrame f(s, 120, 40);
  std::vector<std::string> shown;
  wrapped_texts(*f.root, shown);
  const std::string whole = printed_as(value, JsonForm::Pretty);
  ASSERT_GT(whole.size(), kMaxWrappedTextBytes);
  const auto held = std::find_if(shown.begin(), shown.end(), [](const std::string& t) { return t.starts_with("["); });
  ASSERT_NE(held, shown.end());
  expect_shown_rule(*held, whole);
}

TEST(PrintedJson, IsTheWritersTextWithinWhatAWrappedTextKeeps) {
  const std::vector<std::string> values = {
      "null", "1.5", R"("a \"quoted\"\n\u00e9 \u0001")", "[]", "{}",
      R"({"b":{},"a":[],"c":[1,[2,[3,{"d":{"e":[null,true,-7]}}]]],"f":{"g":"h"},"a":0})",
      R"([{"symbol":"INFY","qty":5},{"symbol":"TCS","qty":-1.25e-9}])", nested_zeros(127, 100),
      " [ 1 , 2 ] ",
  };
  for (const std::string& v : values) {
    SCOPED_TRACE(v.substr(0, 200));
    const json::RawValue raw = *json::RawValue::from_text(v);
    EXPECT_EQ(state::printed_json(raw, JsonForm::Pretty), json::to_pretty(parsed(v)));
    EXPECT_EQ(state::printed_json(raw, JsonForm::Compact), json::to_compact(parsed(v)));
  }
}

// A print cut inside a character keeps whole characters before the mark: the head is valid
// UTF-8 and within one character of the room it has, wherever the bound falls.
TEST(PrintedJson, ACutPrintKeepsWholeCharacters) {
  std::string text = "\"";
  for (int i = 0; i < 200; ++i) text += i % 3 == 0 ? "\xc3\xa9" : i % 3 == 1 ? "\xe4\xb8\xad" : "\xf0\x9f\x91\x8d";
  const json::RawValue raw = *json::RawValue::from_text(text + "\"");
  const std::string whole = json::to_pretty(parsed(text + "\""));
  for (std::size_t most = 100; most < 110; ++most) {
    SCOPED_TRACE(most);
    const std::string held = api::printed_json_within(raw, JsonForm::Pretty, most);
    const std::string mark = "\u2026 [cut from " + std::to_string(whole.size()) + " bytes]";
    ASSERT_TRUE(held.ends_with(mark));
    const std::string head = held.substr(0, held.size() - mark.size());
    EXPECT_TRUE(base::utf8_is_valid(head)) << head;
    EXPECT_TRUE(whole.starts_with(head));
    EXPECT_GE(head.size() + 3, most - 64);
    EXPECT_LE(head.size(), most - 64);
  }
}

}  // namespace
}  // namespace quarndesk
