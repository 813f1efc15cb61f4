// The executions page: the list by the state of its slot with its filter and pager, the table's
// rows, and one execution's detail with its symbol summary; screenshots of the list and detail.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/decode.h"
#include "json/raw.h"
#include "state/config_form.h"
#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/executions/executions.h"
#include "views/pages.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using test::ViewFrame;
using ui::element::element_id;
using Exec = state::ExecutionsAction;
using List = Loadable<api::RecordList<api::StrategyExecution>>;
using Detail = Loadable<api::ExecutionDetail>;
using Summary = Loadable<json::RawValue>;

// The page body alone, built in its own arena.
struct ExecutionsPage : test::Tree {
  // The builder calls the page's view directly, so the frame's header and tabs are not in the
  // tree. A lookup that must find nothing, such as the one for the back button in the list,
  // therefore speaks of the page alone.
  explicit ExecutionsPage(const AppState& s)
      : Tree([&](ui::element::Arena& a) { return views::executions::view(a, s, ui::runtime::dark_theme()); }) {}
};

// Fills each field that the table's cells read except the end time, which stays as the record's
// default. A test that needs an end time, or a missing type or start, changes the record
// afterwards.
api::StrategyExecution execution(std::string id, std::string name, json::StringList symbols = {}) {
  api::StrategyExecution e;
  e.id = std::move(id);
  e.strategy_name = std::move(name);
  e.capital = 250000;
  e.type = "backtest";
  e.start_time = "2026-12-01 09:15";
  e.trading_symbols = std::move(symbols);
  return e;
}

// The list, filter, page number and selection stay as the signed-in state has them; each test sets
// those it depends on.
AppState on_executions() {
  AppState s = test::signed_in();
  s.page = state::Page::Executions;
  return s;
}

// The text must be well-formed JSON, since the result is dereferenced at once.
json::RawValue parsed(std::string_view text) { return *json::RawValue::from_text(text); }

// A row has five cells in a fixed order: name, type, capital, start and end. A missing value gives
// an empty string instead of dropping its cell, so the later values stay under their headings.
TEST(ExecutionsCells, StatusIsTheTypeAndMissingTimesAreEmpty) {
  api::StrategyExecution bare = execution("e2", "carry");
  bare.type.reset();
  bare.start_time.reset();
  // Capital is shown in thousands with one decimal: 1500 becomes "1.5k", and the helper's 250000
  // becomes "250.0k" with its zero kept.
  bare.capital = 1500;
  EXPECT_EQ(views::executions::row_cells(bare), (std::vector<std::string>{"carry", "", "1.5k", "", ""}));
  api::StrategyExecution full = execution("e1", "momentum");
  full.end_time = "2026-12-02 15:30";
  EXPECT_EQ(views::executions::row_cells(full),
            (std::vector<std::string>{"momentum", "backtest", "250.0k", "2026-12-01 09:15", "2026-12-02 15:30"}));
}

// The slot decides only the block under the header. The title, page number, pager, refresh button
// and filter box must be there in each of the four states, so a failed or empty list can still be
// fetched again.
TEST(ExecutionsList, ShowsTheBlockOfItsSlot) {
  struct Case {
    const char* name;
    List slot;
    std::vector<std::string> shown, hidden;
    bool table;
  };
  // A default-built slot counts as loading. "strategy" is a heading of the table, so hiding it in
  // the loading and empty cases shows that no bare table is drawn there.
  const std::vector<Case> cases = {
      {"loading", {}, {"loading..."}, {"no executions", "strategy"}, false},
      {"failed", List::failed("HTTP 500: boom"), {"failed to load", "HTTP 500: boom"}, {"no executions"}, false},
      {"empty page", List::loaded({}), {"no executions", "no execution history yet"}, {"strategy"}, false},
      {"rows", List::loaded({execution("e1", "momentum")}),
       {"momentum", "backtest", "250.0k", "strategy", "status", "capital", "start", "end"},
       {"no executions", "loading..."}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = on_executions();
    s.executions.list = c.slot;
    // The filter and page number are set in each case, so the checks below prove that the header
    // reads them from the state even when there are no rows.
    s.executions.filter = "mom";
    s.executions.page = 3;
    ExecutionsPage p(s);
    for (const auto& t : c.shown) EXPECT_TRUE(p.has(t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(p.has(t)) << t;
    // The query box belongs to the table and comes and goes with it, unlike the page's own filter
    // box, which is checked further down.
    EXPECT_EQ(p.find("executions", "query") != nullptr, c.table);
    EXPECT_TRUE(p.has("executions"));
    EXPECT_TRUE(p.has("page 3"));
    EXPECT_EQ(p.find("page-scroll"), nullptr) << "the list is not in the page scroll";
    // Refresh sends the same action that applies the filter, so text typed since the last fetch
    // takes effect with it.
    EXPECT_EQ(test::press(p.find("refresh")), Action(Exec::ApplyFilter{}));
    // The pager sends a step relative to the current page, -1 or 1, not the number of the page to
    // show: from page 3, "prev" carries -1 and not 2.
    EXPECT_EQ(test::press(p.find("exec", "prev")), Action(Exec::Page{-1}));
    EXPECT_EQ(test::press(p.find("exec", "next")), Action(Exec::Page{1}));
    EXPECT_EQ(p.button("back"), nullptr);
    const auto* filter = p.find("exec-filter");
    ASSERT_NE(filter, nullptr);
    // std::get throws when the node is of another kind, so a filter that stops being a text input
    // fails the test here.
    const auto& payload = std::get<ui::element::TextInputPayload>(filter->node().kind);
    EXPECT_EQ(payload.value, "mom");
    EXPECT_EQ(payload.placeholder, "filter by strategy name");
    EXPECT_EQ(p.edit("exec-filter", "momo"), Action(Exec::SetFilter{"momo"}));
  }
}

// The table is a shared component with messages of its own. The page has to put them inside its
// Table action, or they could not travel as actions of the executions page.
TEST(ExecutionsList, TableMessagesAreWrapped) {
  AppState s = on_executions();
  s.executions.list = List::loaded({execution("e1", "momentum"), execution("e2", "carry")});
  ExecutionsPage p(s);
  const auto pressed = test::press(test::find(*p.root, element_id("executions", "row", 1)));
  ASSERT_TRUE(pressed);
  // First the group of the action is checked, then the kind within it. What the table message
  // holds for a row press is left open here.
  const auto* group = std::get_if<Exec>(&*pressed);
  ASSERT_NE(group, nullptr);
  EXPECT_NE(std::get_if<Exec::Table>(group), nullptr);
  // The two stars unwrap what on_change returns down to the callback, which is then called with
  // the new text as if it had been typed.
  EXPECT_EQ((**p.find("executions", "query")->on_change())("carry"),
            Action(Exec::Table{ui_components::TableMsg{ui_components::table::FilterText{"carry"}}}));
}

// Typing a filter changes nothing on screen: the rows stay until the next refresh or page.
TEST(ExecutionsList, TypingTheFilterKeepsTheRows) {
  AppState s = on_executions();
  s.executions.list = List::loaded({execution("e1", "momentum"), execution("e2", "carry")});
  // "zzz" matches neither name, so both rows would vanish if the page filtered them locally. The
  // text itself must still appear, in the filter box.
  ASSERT_FALSE(state::dispatch_action(s, Action(Exec::SetFilter{"zzz"})));
  ExecutionsPage p(s);
  EXPECT_TRUE(p.has("momentum"));
  EXPECT_TRUE(p.has("carry"));
  EXPECT_TRUE(p.has("zzz"));
}

// The detail and the summary are separate slots, each of which may be pending, failed or loaded on
// its own. The cases combine them to show that neither block depends on the other.
TEST(ExecutionsDetail, StatusOrdersAndSummary) {
  api::ExecutionDetail live;
  live.is_live = true;
  live.orders = parsed(R"([{"qty":5}])");
  // A copy of the live detail, so both carry the same orders and differ only in the live flag and
  // the final summary.
  api::ExecutionDetail finished = live;
  finished.is_live = false;
  finished.final_summary = parsed(R"({"pnl":12})");
  // Raw JSON is shown indented by two spaces a level, so the compact one-line input comes out as
  // five lines. These strings are the exact texts expected.
  const std::string orders = "[\n  {\n    \"qty\": 5\n  }\n]";
  const std::string final_summary = "{\n  \"pnl\": 12\n}";

  struct Case {
    const char* name;
    Detail detail;
    Summary summary;
    std::vector<std::string> shown, hidden;
  };
  // A failed detail shows its error, but a failed summary reads the same as one never loaded: "no
  // summary loaded", with its HTTP 500 text hidden.
  const std::vector<Case> cases = {
      {"pending", {}, {}, {"loading...", "no summary loaded"}, {"live", "finished", orders}},
      {"failed detail and summary", Detail::failed("HTTP 404: no such execution"), Summary::failed("HTTP 500: boom"),
       {"HTTP 404: no such execution", "no summary loaded"}, {"live", "finished", "loading...", "HTTP 500: boom"}},
      {"live without final summary", Detail::loaded(live), {}, {"live", orders, "no summary loaded"},
       {"finished", "loading...", final_summary}},
      {"finished with both summaries", Detail::loaded(finished), Summary::loaded(parsed(R"({"lp":3})")),
       {"finished", orders, final_summary, "{\n  \"lp\": 3\n}"}, {"live", "no summary loaded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = on_executions();
    s.executions.list = List::loaded({execution("exec-7", "momentum")});
    // The list is loaded as well, yet a selected id alone turns the page into the detail: the
    // filter box and the table must be gone, whatever state the detail's slot is in.
    s.executions.selected = "exec-7";
    s.executions.detail = c.detail;
    s.executions.summary = c.summary;
    ExecutionsPage p(s);
    for (const auto& t : c.shown) EXPECT_TRUE(p.has(t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(p.has(t)) << t;
    for (const char* t : {"exec-7", "detail", "symbol summary"}) EXPECT_TRUE(p.has(t)) << t;
    EXPECT_NE(p.find("page-scroll"), nullptr) << "the detail scrolls";
    EXPECT_EQ(p.find("exec-filter"), nullptr);
    EXPECT_EQ(p.find("executions", "query"), nullptr);
    EXPECT_EQ(test::press(p.button("back")), Action(Exec::CloseDetail{}));
  }
}

// Opening an execution without trading symbols after one with a summary: the old summary never
// shows under the new execution, nor does a late reply for the first one.
TEST(ExecutionsDetail, AnotherExecutionsSummaryNeverShows) {
  AppState s = on_executions();
  s.executions.list = List::loaded({execution("e1", "momentum", {"INFY"}), execution("e2", "carry")});
  // The third argument is the symbol whose summary is wanted. The reply below names the same
  // symbol, so it is accepted and shown.
  state::select_execution(s, "e1", "INFY");
  state::handle_result(s, api::ApiMsg::SymbolSummary{"INFY", parsed(R"({"from":"e1"})")});
  {
    // The inner block ends this page's life before the state changes below; the second page is
    // then built from the new state.
    ExecutionsPage p(s);
    EXPECT_TRUE(p.has("{\n  \"from\": \"e1\"\n}"));
  }
  // With no symbol there is no summary to wait for, so the slot has to be emptied here and not
  // merely left for the next reply to overwrite.
  state::select_execution(s, "e2", std::nullopt);
  // The reply is built from a symbol and a body, with no execution id. It can only be turned away
  // by comparing its symbol with what the current selection asks for, which is nothing.
  state::handle_result(s, api::ApiMsg::SymbolSummary{"INFY", parsed(R"({"late":"e1"})")});
  ExecutionsPage p(s);
  EXPECT_TRUE(p.has("e2"));
  EXPECT_TRUE(p.has("no summary loaded"));
  EXPECT_FALSE(p.has("{\n  \"from\": \"e1\"\n}"));
  EXPECT_FALSE(p.has("{\n  \"late\": \"e1\"\n}"));
}

TEST(ExecutionsScreens, ListAndDetail) {
  // Each call builds a fresh state, so selecting an execution for the detail shot leaves the list
  // shot untouched.
  const auto listed = [] {
    AppState s = on_executions();
    api::StrategyExecution done = execution("e2", "mean reversion", {"INFY"});
    done.end_time = "2026-12-03 15:30";
    done.type = "live";
    done.capital = 1250000;
    s.executions.page = 1;
    s.executions.list = List::loaded({execution("e1", "momentum"), done, execution("e3", "pairs-it")});
    return s;
  };
  AppState s = listed();
  AppState detail = listed();
  detail.executions.selected = "e2";
  api::ExecutionDetail d;
  d.orders = parsed(R"([{"symbol":"INFY","qty":5,"side":"buy","price":1523.4}])");
  d.final_summary = parsed(R"({"pnl":1250.5,"trades":4})");
  detail.executions.detail = Detail::loaded(d);
  detail.executions.summary = Summary::loaded(parsed(R"({"INFY":{"close":1523.4,"change":0.8}})"));
  const test::Shot shots[] = {{std::move(s), 120, "views_executions_list.png", "mean reversion"},
                              {std::move(detail), 120, "views_executions_detail.png", "symbol summary"}};
  // Here the whole frame is built, not the page alone, so the pictures include the header and
  // tabs. The 40 rows given to the frame must match the height passed for the shots.
  test::expect_screenshots(shots, 40, test::ShowsIn::Anywhere,
                           [](const AppState& state, float width) { return ViewFrame(state, width, 40); });
}

}  // namespace
}  // namespace quarndesk
