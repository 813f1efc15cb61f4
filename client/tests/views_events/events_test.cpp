// The events page: rows from free-form event objects, the header with its sync button, the
// filter row and count, the table's messages, and the page while loading, failed or empty.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/decode.h"
#include "json/envelopes.h"
#include "json/write.h"
#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/events/events.h"
#include "views/pages.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using ui::element::element_id;
using E = state::EventsAction;
using Events = std::vector<json::Value>;
using Rows = api::RecordList<api::Event>;
using Row = std::vector<std::string>;
namespace table = ui_components::table;

json::Value parse(const char* text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? *v : json::Value();
}

AppState with_events(Events list, int64_t total) {
  AppState s = test::signed_in();
  s.page = state::Page::Events;
  Rows rows;
  for (const json::Value& e : list) rows.push_back(api::Event::of(json::RawValue::from_value(e)));
  s.events.list = Loadable<Rows>::loaded(std::move(rows));
  s.events.total = total;
  return s;
}

AppState demo() {
  return with_events({parse(R"({"date":"2024-05-02","symbol":"ABC","kind":"split","ratio":2,"note":"bonus"})"),
                      parse(R"({"date":"2024-05-03","symbol":"INFY","kind":"dividend","amount":17.5})"),
                      parse(R"({"date":"2024-05-06","symbol":"TCS","kind":"results"})"),
                      parse(R"({"date":"2024-05-07","kind":"holiday","exchanges":["NSE","BSE"]})")},
                     312);
}

struct EventsPage : test::Tree {
  explicit EventsPage(const AppState& s)
      : Tree([&](ui::element::Arena& a) { return views::events::view(a, s, ui::runtime::dark_theme()); }) {}
  std::optional<std::string_view> placeholder(std::string_view id) const {
    const auto* input = find(id);
    const auto* p = input ? std::get_if<ui::element::TextInputPayload>(&input->node().kind) : nullptr;
    if (!p) return std::nullopt;
    return p->placeholder;
  }
};

// An event's text and the row the table shows of it.
struct RowCase {
  const char* name;
  const char* event;
  Row row;
};

TEST(EventRows, KnownFieldsAsColumnsAndTheRestAsDetail) {
  const RowCase cases[] = {
      {"other keys ascending, two spaces apart, strings bare",
       R"({"date":"2024-05-02","symbol":"ABC","kind":"split","ratio":2,"note":"bonus"})",
       {"2024-05-02", "ABC", "split", "note bonus  ratio 2"}},
      {"only the known fields: empty detail", R"({"kind":"split","symbol":"ABC","date":"2024-05-02"})",
       {"2024-05-02", "ABC", "split", ""}},
      {"no symbol field: empty symbol cell", R"({"date":"2024-05-02","kind":"holiday"})",
       {"2024-05-02", "", "holiday", ""}},
      {"not an object: empty cells, whole text as detail", "[1,2]", {"", "", "", "[1,2]"}},
      {"a bare string event is its text", R"("halt")", {"", "", "", "halt"}},
      {"a number event", "42", {"", "", "", "42"}},
      {"null event", "null", {"", "", "", "null"}},
      {"empty object", "{}", {"", "", "", ""}},
      {"known fields that are no strings print as JSON", R"({"date":20240502,"symbol":null,"kind":true})",
       {"20240502", "null", "true", ""}},
      {"nested values compact, object keys sorted", R"({"b":{"y":1,"x":[true,null]},"a":[1,"two"]})",
       {"", "", "", R"(a [1,"two"]  b {"x":[true,null],"y":1})"}},
      {"a string value keeps its quotes and backslashes unescaped", R"({"q":"say \"hi\" \\ ok"})",
       {"", "", "", R"(q say "hi" \ ok)"}},
      {"keys in byte order: capitals before lower case", R"({"zeta":1,"Zeta":2,"alpha":3})",
       {"", "", "", "Zeta 2  alpha 3  zeta 1"}},
      {"empty key and empty string value", R"({"":"","x":""})", {"", "", "", "   x "}},
      {"negative and fractional numbers", R"({"n":-3,"f":0.25})", {"", "", "", "f 0.25  n -3"}},
  };
  for (const RowCase& c : cases) EXPECT_EQ(views::events::event_row(parse(c.event)), c.row) << c.name;
}

// The members of an object as sent, walked by its member index in the order its tree keeps them
// (by key in byte order, the last of a repeated key), for objects in order, out of order, with repeated keys,
// keys with escapes or with quotes, colons and spaces in them, and white space around the
// colons: always the tree's own members, each value whole.
TEST(EventRows, MembersByKeyAreTheTreesMembers) {
  using Members = std::vector<std::pair<std::string, std::string>>;  // key, compact value
  // Members as written, each joined in the orders below.
  const std::vector<std::string> members = {
      R"("b":1)",          R"("a" : [2, {"z":1,"y":2}])", R"("k10":"x")",       R"("k9":"a \"q\": 2")",
      "\"a\"\n:\n3",       R"("":null)",                  R"("a : b":"c")",     R"("\u00e9":4)",
      "\"\xC3\xA9t\xC3\xA9\":5", R"("b":{"b":6})",         R"("date":"d1")",     R"("q\"k":7)",
      R"("s\\":8)",        R"("s\\\\":9)",
  };
  const std::vector<std::vector<std::size_t>> orders = {
      {},  {0},  {0, 2, 3, 4},  {5, 0, 6, 1},  {12, 13, 0, 2},  {7, 8, 0},  {11, 0, 6},
      {0, 9, 1, 4},  {10, 3, 10, 2},  {13, 12, 6, 5, 3, 2, 1, 0},  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
  };
  for (const auto& order : orders) {
    std::string text = "{";
    for (std::size_t i : order) text += (text.size() > 1 ? "," : "") + members[i];
    text += "}";
    SCOPED_TRACE(text);
    const auto raw = json::RawValue::from_text(text);
    ASSERT_TRUE(raw.ok()) << raw.error();
    Members want;
    const json::Value tree = parse(text.c_str());
    for (const auto& [key, value] : *tree.as_object()) want.emplace_back(key, json::to_compact(value));
    Members got;
    json::MemberIndex(*raw).for_each_by_key([&](std::string_view key, const json::RawValue& value) {
      got.emplace_back(std::string(key), json::to_compact(value.to_value()));
    });
    EXPECT_EQ(got, want);
  }
}

// Events read as sent (out of order, with repeated keys, escapes): the cells of the last of a
// repeated key, the others in byte order of their keys.
TEST(EventRows, AsSentTheLastOfARepeatedKeyCounts) {
  const RowCase cases[] = {
      {"a repeated column", R"({"kind":"a","b":1,"kind":"b","a":2,"b":3})", {"", "", "b", "a 2  b 3"}},
      {"a repeated date after the detail", R"({"note":"x","date":"d","date":"e"})", {"e", "", "", "note x"}},
      {"escapes in a key and a value", R"({"z\"":"\u00e9","a":{"y":1,"x":2}})",
       {"", "", "", "a {\"x\":2,\"y\":1}  z\" \xC3\xA9"}},
      {"white space around the colons", "{ \"s\" :\n\"t\" , \"r\"\t:\t1 }", {"", "", "", "r 1  s t"}},
  };
  for (const RowCase& c : cases) {
    const auto e = json::from_text<api::Event>(c.event);
    ASSERT_TRUE(e.ok()) << c.name << ": " << e.error();
    EXPECT_EQ((Row{std::string(e->date()), std::string(e->symbol()), std::string(e->kind()), std::string(e->detail())}),
              c.row)
        << c.name;
  }
}

TEST(EventRows, RowsInServerOrder) {
  const Events list = {parse(R"({"date":"b"})"), parse("[]"), parse(R"({"date":"a"})")};
  const auto rows = views::events::event_rows(list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "b");
  EXPECT_EQ(rows[1], (Row{"", "", "", "[]"}));
  EXPECT_EQ(rows[2][0], "a");
  EXPECT_EQ(views::events::json_text(parse(R"("a\"b")")), "a\"b");
  EXPECT_EQ(views::events::json_text(parse(R"({"k":"a\"b"})")), R"({"k":"a\"b"})");
}

// The cells of an event read through the events reply's decoder, for values of every shape: a
// string is its own text whole (the filter reads all of it); any other value is the start of
// its compact print, at most the head a table cell reads. So a nested value of megabytes is
// never printed whole, in the reply's frame or in any other.
TEST(EventRows, ANestedValueIsTheHeadOfItsPrintAndAStringIsWhole) {
  const auto repeated = [](std::string_view unit, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
  };
  const std::size_t big = 100'000;
  std::string zeros = repeated("0,", big);
  zeros.pop_back();
  const std::vector<std::pair<const char*, std::string>> values = {
      {"short", R"({"x":[1,"two"]})"},
      {"a long string", "\"" + repeated("word ", big) + "\""},
      {"a nested long string", R"({"note":")" + repeated(R"(\u00e9t\u00e9 )", big / 8) + R"("})"},
      {"many small values", "[" + zeros + "]"},
      {"deep nesting", std::string(120, '[') + zeros + std::string(120, ']')},
      {"many members", [&] {
         std::string out = "{";
         for (std::size_t i = 0; out.size() < big; ++i) out += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
         out.back() = '}';
         return out;
       }()},
  };
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    const std::string body = R"({"data":[{"date":)" + value + R"(,"kind":"split","extra":)" + value + R"(},)" +
                             value + R"(],"total":2})";
    const auto page = json::from_text<json::DataTotal<api::Event>>(body);
    ASSERT_TRUE(page.ok()) << page.error();
    ASSERT_EQ(page->data.size(), 2u);
    const json::Value tree = *json::parse(value);
    const std::string whole = tree.as_string() ? *tree.as_string() : json::to_compact(tree);
    const auto expect_cell = [&](std::string_view cell) {
      if (tree.as_string()) {
        EXPECT_EQ(cell, whole);
        return;
      }
      EXPECT_LE(cell.size(), ui_components::table::kCellHeadBytes);
      EXPECT_EQ(cell, std::string_view(whole).substr(0, ui_components::table::kCellHeadBytes));
    };
    const api::Event& object = page->data[0];
    expect_cell(object.date());
    EXPECT_EQ(object.kind(), "split");
    ASSERT_TRUE(object.detail().starts_with("extra "));
    expect_cell(object.detail().substr(6));
    if (!tree.as_object()) expect_cell(page->data[1].detail());  // an event that is no object
    EXPECT_EQ(page->data[1].date(), "");
  }
}

TEST(EventsPage, LoadedListShowsHeaderFiltersCountAndTable) {
  AppState s = demo();
  s.events.symbol = "ABC";
  s.events.days = "30";
  EventsPage p(s);
  EXPECT_TRUE(p.has("events"));
  EXPECT_EQ(test::press(p.find("refresh")), Action(E::Apply{}));
  EXPECT_EQ(test::press(p.find("events-sync")), Action(E::Sync{}));
  EXPECT_TRUE(p.has("sync"));
  EXPECT_FALSE(p.find("events-sync")->node().style->disabled);
  EXPECT_TRUE(p.has("4 of 312"));
  // The inputs show the stored texts and raise their edits whole.
  EXPECT_EQ(p.placeholder("events-symbol"), "symbol (optional)");
  EXPECT_EQ(p.placeholder("events-days"), "days (7)");
  EXPECT_TRUE(p.has("ABC"));
  EXPECT_TRUE(p.has("30"));
  EXPECT_EQ(p.edit("events-symbol", "INFY"), Action(E::SetSymbol{"INFY"}));
  EXPECT_EQ(p.edit("events-days", "+5"), Action(E::SetDays{"+5"}));
  // Columns and the rows' cells.
  for (const char* text : {"date", "symbol", "kind", "detail", "2024-05-02", "split", "note bonus  ratio 2",
                           "amount 17.5", "INFY", "exchanges [\"NSE\",\"BSE\"]"}) {
    EXPECT_TRUE(p.has(text)) << text;
  }
  // The table scrolls itself: no page scroll around it.
  EXPECT_EQ(p.find("page-scroll"), nullptr);
  EXPECT_NE(p.find("events", "body"), nullptr);
}

TEST(EventsPage, TableMessagesAreWrappedAndOpenIsOnlyATableMessage) {
  EventsPage p(demo());
  const auto* query = p.find("events", "query");
  ASSERT_NE(query, nullptr);
  ASSERT_NE(query->on_change(), nullptr);
  EXPECT_EQ((**query->on_change())("kind:split"), Action(E::Table{table::TableMsg{table::FilterText{"kind:split"}}}));
  const auto* row = test::find(*p.root, element_id("events", "row", 2));
  ASSERT_NE(row, nullptr);
  const auto pressed = test::press(row);
  ASSERT_TRUE(pressed);
  const auto* group = std::get_if<E>(&*pressed);
  ASSERT_NE(group, nullptr);
  const auto* msg = std::get_if<E::Table>(group);
  ASSERT_NE(msg, nullptr);
  EXPECT_TRUE(std::holds_alternative<table::Select>(msg->msg));  // a press selects first: no open on press
  // Enter on a selected row opens it; the page has no detail, so the dispatcher leaves the
  // rows and the slot as they were.
  AppState s = demo();
  s.events_table.selected = 1;
  EventsPage selected(s);
  const auto* nav = selected.find("events", "nav");
  ASSERT_NE(nav, nullptr);
  const auto enter = test::binding(nav, ui::element::KeySpec::named(gfx::window::NamedKey::Enter));
  ASSERT_TRUE(enter);
  EXPECT_EQ(*enter, Action(E::Table{table::TableMsg{table::Open{1}}}));
  EXPECT_FALSE(state::dispatch_action(s, *enter));
  EXPECT_TRUE(s.events.list.is_loaded());
  EXPECT_EQ(s.events.list.value()->size(), 4u);
}

TEST(EventsPage, LoadingFailedAndEmptyKeepTheFilterRow) {
  struct Case {
    const char* name;
    Loadable<Rows> list;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
  };
  const Case cases[] = {
      {"loading", {}, {"loading..."}, {"failed to load", "no events", "date"}},
      {"failed", Loadable<Rows>::failed("HTTP 503: events store offline"),
       {"failed to load", "HTTP 503: events store offline"}, {"loading...", "no events", "date"}},
      {"empty", Loadable<Rows>::loaded({}), {"no events", "nothing in this window"}, {"loading...", "0 of 0", "date"}},
  };
  for (const Case& c : cases) {
    AppState s = test::signed_in();
    s.events.list = c.list;
    EventsPage p(s);
    for (const char* text : c.shown) EXPECT_TRUE(p.has(text)) << c.name << ": " << text;
    for (const char* text : c.hidden) EXPECT_FALSE(p.has(text)) << c.name << ": " << text;
    // No count without a loaded list; the filters and refresh stay usable.
    for (const std::string& t : test::texts(*p.root)) EXPECT_EQ(t.find(" of "), std::string::npos) << c.name << t;
    EXPECT_EQ(p.edit("events-symbol", "X"), Action(E::SetSymbol{"X"})) << c.name;
    EXPECT_EQ(test::press(p.find("refresh")), Action(E::Apply{})) << c.name;
    EXPECT_EQ(p.find("events", "body"), nullptr) << c.name;
  }
}

TEST(EventsPage, SyncingDisablesTheButtonUntilTheReply) {
  AppState s = demo();
  s.events.syncing = true;
  EventsPage p(s);
  const auto* sync = p.find("events-sync");
  ASSERT_NE(sync, nullptr);
  EXPECT_TRUE(sync->node().style->disabled);
  EXPECT_TRUE(p.has("syncing..."));
  EXPECT_FALSE(p.has("sync"));
  // Laid out and lowered, a press on the disabled button raises nothing.
  for (const bool syncing : {true, false}) {
    s.events.syncing = syncing;
    EventsPage q(s);
    test::Lowered l = test::lowered(*q.root, 120, 30);
    const auto id = element_id("events-sync");
    bool seen = false;
    for (const auto& r : l.records) {
      if (r.id != id) continue;
      seen = true;
      if (syncing) EXPECT_FALSE(r.press.has_value());
      else EXPECT_EQ(r.press, std::optional<Action>(E::Sync{}));
    }
    EXPECT_TRUE(seen) << syncing;
  }
}

TEST(EventsPage, TypingChangesNothingOnScreenUntilRefresh) {
  AppState s = demo();
  EventsPage before(s);
  for (Action a : {Action(E::SetSymbol{"XYZ"}), Action(E::SetDays{"abc"})}) state::dispatch_action(s, std::move(a));
  EXPECT_EQ(s.events.symbol, "XYZ");
  EXPECT_EQ(s.events.days, "abc");
  ASSERT_TRUE(s.events.list.is_loaded());
  EventsPage after(s);
  for (const char* text : {"4 of 312", "note bonus  ratio 2", "TCS"}) EXPECT_TRUE(after.has(text)) << text;
}

TEST(EventsPage, ThroughTheMainFrameAtEveryWidth) {
  for (const float width : {120.0f, 56.0f}) {
    AppState s = demo();
    test::ViewFrame f(s, width, 30);
    EXPECT_NE(f.find("events-sync"), nullptr) << width;
    EXPECT_NE(f.find("events", "query"), nullptr) << width;
    EventsPage p(s);
    test::Lowered l = test::lowered(*p.root, width, 30);
    const std::string all = test::grid_text(l.scene, width, 30);
    // Narrow, the fixed columns still stand and the detail takes what is left.
    for (const char* text : {"events", "sync", "4 of 312", "2024-05-02", "ABC", "split"}) {
      EXPECT_NE(all.find(text), std::string::npos) << width << " " << text << "\n" << all;
    }
  }
}

TEST(EventsPage, Screenshots) {
  AppState syncing = demo();
  syncing.events.syncing = true;
  syncing.events.symbol = "ABC";
  syncing.events.days = "30";
  syncing.events_table.selected = 0;
  AppState failed = test::signed_in();
  failed.events.list = Loadable<Rows>::failed("HTTP 503: events store offline");
  const test::Shot shots[] = {{demo(), 120, "views_events_wide.png", "events"},
                              {std::move(syncing), 120, "views_events_syncing.png", "events"},
                              {demo(), 56, "views_events_narrow.png", "events"},
                              {with_events({}, 0), 120, "views_events_empty.png", "events"},
                              {std::move(failed), 120, "views_events_failed.png", "events"}};
  test::expect_screenshots(shots, 30, test::ShowsIn::FirstRow,
                           [](const AppState& s, float) { return EventsPage(s); });
}

}  // namespace
}  // namespace quarndesk
