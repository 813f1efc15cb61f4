// The executions page: the list by the state of its slot, the table's rows, and one execution's
// detail with its summary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/decode.h"
#include "support/view_tree.h"
#include "views/executions/view.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using test::ViewFrame;
using Exec = Action::Executions;

// The first button labelled `label`, depth first.
const test::El* button_labelled(const test::El& e, std::string_view label) {
  if (const auto* b = std::get_if<ui::element::ButtonPayload>(&e.node().kind); b && b->label == label) return &e;
  if (const auto* child = e.scroll_child()) return button_labelled(*child, label);
  if (!e.node().is_container()) return nullptr;
  for (const auto& c : e.child_list()) {
    if (const auto* hit = button_labelled(c, label)) return hit;
  }
  return nullptr;
}

api::StrategyExecution execution(std::string id, std::string name, std::vector<std::string> symbols = {}) {
  api::StrategyExecution e;
  e.id = std::move(id);
  e.strategy_name = std::move(name);
  e.capital = 250000;
  e.type = "backtest";
  e.start_time = "2026-12-01 09:15";
  e.trading_symbols = std::move(symbols);
  return e;
}

AppState on_executions() {
  AppState s = test::signed_in();
  s.page = state::Page::Executions;
  return s;
}

json::Value parsed(std::string_view text) { return *json::parse(text); }

TEST(ExecutionsList, ShowsTheBlockOfItsSlot) {
  struct Case {
    const char* name;
    Loadable<std::vector<api::StrategyExecution>> slot;
    std::vector<std::string> shown, hidden;
  };
  const std::vector<Case> cases = {
      {"loading", {}, {"loading..."}, {"no executions"}},
      {"failed", Loadable<std::vector<api::StrategyExecution>>::failed("HTTP 500: boom"), {"HTTP 500: boom"},
       {"no executions"}},
      {"empty page", Loadable<std::vector<api::StrategyExecution>>::loaded({}), {"no executions", "no execution history yet"},
       {"strategy"}},
      {"rows", Loadable<std::vector<api::StrategyExecution>>::loaded({execution("e1", "momentum")}),
       {"momentum", "backtest", "strategy", "capital"}, {"no executions", "loading..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = on_executions();
    s.executions.list = c.slot;
    s.executions.filter = "mom";
    ViewFrame f(s, 120, 40);
    for (const auto& t : c.shown) EXPECT_TRUE(test::has_text(*f.root, t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(test::has_text(*f.root, t)) << t;
    EXPECT_EQ(f.find("page-scroll"), nullptr) << "the list is not in the page scroll";
    EXPECT_EQ(test::press(f.find("refresh")), Action(Exec::ApplyFilter{}));
    EXPECT_EQ(test::press(f.find("exec", "prev")), Action(Exec::Page{-1}));
    EXPECT_EQ(test::press(f.find("exec", "next")), Action(Exec::Page{1}));
    const auto* filter = f.find("exec-filter");
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->on_change() && *filter->on_change());
    EXPECT_EQ((**filter->on_change())("momo"), Action(Exec::SetFilter{"momo"}));
  }
}

TEST(ExecutionsList, RowCells) {
  api::StrategyExecution bare = execution("e2", "carry");
  bare.type.reset();
  bare.start_time.reset();
  bare.capital = 1500;
  EXPECT_EQ(views::executions::row_cells(bare),
            (std::vector<std::string>{"carry", "", state::format_compact_number(1500), "", ""}));
  api::StrategyExecution full = execution("e1", "momentum");
  full.end_time = "2026-12-02 15:30";
  EXPECT_EQ(views::executions::row_cells(full),
            (std::vector<std::string>{"momentum", "backtest", state::format_compact_number(250000),
                                      "2026-12-01 09:15", "2026-12-02 15:30"}));
}

TEST(ExecutionsDetail, StatusOrdersAndSummary) {
  api::ExecutionDetail live;
  live.is_live = true;
  live.orders = parsed(R"([{"qty":5}])");
  api::ExecutionDetail finished = live;
  finished.is_live = false;
  finished.final_summary = parsed(R"({"pnl":12})");
  const std::string orders = "[\n  {\n    \"qty\": 5\n  }\n]";

  struct Case {
    const char* name;
    Loadable<api::ExecutionDetail> detail;
    Loadable<json::Value> summary;
    std::vector<std::string> shown, hidden;
  };
  const std::vector<Case> cases = {
      {"pending", {}, {}, {"loading...", "no summary loaded"}, {"live", "finished"}},
      {"failed detail", Loadable<api::ExecutionDetail>::failed("boom"), Loadable<json::Value>::failed("boom"),
       {"loading...", "no summary loaded"}, {"live"}},
      {"live without final summary", Loadable<api::ExecutionDetail>::loaded(live), {}, {"live", orders},
       {"finished", "loading..."}},
      {"finished with summaries", Loadable<api::ExecutionDetail>::loaded(finished),
       Loadable<json::Value>::loaded(parsed(R"({"lp":3})")), {"finished", orders, "{\n  \"pnl\": 12\n}",
       "{\n  \"lp\": 3\n}"}, {"live", "no summary loaded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = on_executions();
    s.executions.selected = "exec-7";
    s.executions.detail = c.detail;
    s.executions.summary = c.summary;
    ViewFrame f(s, 120, 40);
    for (const auto& t : c.shown) EXPECT_TRUE(test::has_text(*f.root, t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(test::has_text(*f.root, t)) << t;
    EXPECT_TRUE(test::has_text(*f.root, "exec-7"));
    EXPECT_TRUE(test::has_text(*f.root, "detail"));
    EXPECT_TRUE(test::has_text(*f.root, "symbol summary"));
    EXPECT_NE(f.find("page-scroll"), nullptr);
    EXPECT_EQ(f.find("exec-filter"), nullptr);
    EXPECT_EQ(test::press(button_labelled(*f.root, "back")), Action(Exec::CloseDetail{}));
  }
}

TEST(ExecutionsDetail, OpeningWithoutASymbolNeverShowsTheLastSummary) {
  AppState s = on_executions();
  state::select_execution(s, "e1", "INFY");
  state::handle_result(s, api::ApiMsg::SymbolSummary{"INFY", parsed(R"({"from":"e1"})")});
  state::select_execution(s, "e2", std::nullopt);
  ViewFrame f(s, 120, 40);
  EXPECT_TRUE(test::has_text(*f.root, "no summary loaded"));
  EXPECT_FALSE(test::has_text(*f.root, "{\n  \"from\": \"e1\"\n}"));
}

TEST(ExecutionsScreens, ListAndDetail) {
  AppState s = on_executions();
  api::StrategyExecution done = execution("e2", "mean reversion");
  done.end_time = "2026-12-03 15:30";
  done.type = "live";
  s.executions.list = Loadable<std::vector<api::StrategyExecution>>::loaded({execution("e1", "momentum"), done});
  {
    ViewFrame f(s, 120, 30);
    auto low = test::lowered(*f.root, 120, 30);
    EXPECT_TRUE(test::write_screenshot(low.scene, 120, 30, "executions_list.png"));
  }
  s.executions.selected = "e2";
  api::ExecutionDetail d;
  d.orders = parsed(R"([{"symbol":"INFY","qty":5,"side":"buy"}])");
  d.final_summary = parsed(R"({"pnl":1250.5,"trades":4})");
  s.executions.detail = Loadable<api::ExecutionDetail>::loaded(d);
  ViewFrame f(s, 120, 30);
  auto low = test::lowered(*f.root, 120, 30);
  EXPECT_TRUE(test::write_screenshot(low.scene, 120, 30, "executions_detail.png"));
}

}  // namespace
}  // namespace quarndesk
