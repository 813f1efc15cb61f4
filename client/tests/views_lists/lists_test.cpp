// The long lists of the client's pages (news, active strategies, backtest runs, broker accounts,
// an execution's orders, a strategy's trading symbols) through the UI runtime: only the rows in view are built, yet the page shows the right rows at
// its top, middle and end (the scroll bar dragged there), is exactly as tall as with every row
// built, and the wheel still reaches the last row; a short list is the plain column it always
// was. The training tables (windowed by the table itself) read their records through the
// table, by the slot's version.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/app.h"
#include "json/value.h"
#include "views/pages.h"
#include "state/state.h"
#include "support/view_tree.h"
#include "ui_components/list_window.h"

namespace quarndesk {
namespace {

using state::AppState;
using state::Loadable;

std::string numbered(const char* prefix, std::size_t i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s-%04zu", prefix, i);
  return buf;
}

// A page with a long list: how to fill it with n items, the text item i shows, the scroll
// container that moves it and the id of the list's probe.
struct ListPage {
  const char* name;
  std::function<void(AppState&, std::size_t)> fill;
  const char* prefix;
  const char* scroller;
  const char* probe;
  std::size_t built_whole = ui_components::list::kBuiltWhole;  // the most items shown without windowing
};

// An order prints as 8 lines of pretty JSON ("{", six members, "}"), its id on one of them.
json::Value order(std::size_t i) {
  json::Value o = json::Value::object();
  o["order_id"] = numbered("ord", i);
  o["symbol"] = "NIFTY";
  o["side"] = i % 2 ? "BUY" : "SELL";
  o["quantity"] = static_cast<std::uint64_t>(50);
  o["price"] = 100.5;
  o["status"] = "COMPLETE";
  return o;
}

const std::vector<ListPage>& pages() {
  static const std::vector<ListPage> list = {
      {"news",
       [](AppState& s, std::size_t n) {
         std::vector<api::Webpage> items(n);
         for (std::size_t i = 0; i < n; ++i) {
           items[i].title = numbered("headline", i);
           items[i].url = "https://news.example/" + std::to_string(i);
           if (i % 2) items[i].type = "wire";
         }
         s.news.list = Loadable<api::RecordList<api::Webpage>>::loaded(std::move(items));
         s.page = state::Page::News;
       },
       "headline", "news-feed", "news-feed-rows"},
      {"dashboard",
       [](AppState& s, std::size_t n) {
         // Every tenth strategy has nothing running and no row; the result handler works out
         // which, once.
         std::vector<api::StrategyOverview> items;
         for (std::size_t i = 0, row = 0; row < n; ++i) {
           api::StrategyOverview o;
           const bool idle = i % 10 == 9;
           o.name = idle ? "idle" : numbered("strat", row++);
           o.active_executions = idle ? 0 : 1;
           o.capital = 1000.0;
           items.push_back(std::move(o));
         }
         state::handle_result(s, api::ApiMsg{api::ApiMsg::ActiveStrategies{std::move(items)}});
         s.page = state::Page::Dashboard;
       },
       "strat", "page-scroll", "active-rows"},
      {"backtest",
       [](AppState& s, std::size_t n) {
         for (std::size_t i = 0; i < n; ++i) {
           state::BacktestRunRow r;
           r.strategy_name = numbered("run", i);
           r.pnl = static_cast<double>(i);
           s.backtest.runs.push_back(std::move(r));
         }
         s.backtest.completed = n;
         s.backtest.total = n;
         s.page = state::Page::Backtest;
       },
       "run", "page-scroll", "backtest-runs"},
      {"brokers",
       [](AppState& s, std::size_t n) {
         // Kite's accounts come in two entries with Shoonya's between them; the page joins them
         // in list order (the middle of the list is where they meet).
         std::vector<api::BrokerAccounts> list(3);
         list[0].broker = list[2].broker = "kite";
         list[1].broker = "shoonya";
         for (std::size_t i = 0; i < n; ++i) {
           list[i < n / 2 ? 0 : 2].accounts.push_back({numbered("kite", i), i == 0, true});
         }
         list[1].accounts.push_back({"shoonya-main", true, true});
         s.brokers.accounts = Loadable<std::vector<api::BrokerAccounts>>::loaded(std::move(list));
         s.page = state::Page::Brokers;
       },
       "kite", "page-scroll", "kite-accounts"},
      // An execution's orders arrive with its detail, which prints them once.
      {"orders",
       [](AppState& s, std::size_t n) {
         api::ExecutionDetail d;
         json::Value orders = json::Value::array();
         for (std::size_t i = 0; i < n; ++i) orders.push_back(order(i));
         d.orders = json::RawValue::from_value(orders);
         s.page = state::Page::Executions;
         s.executions.selected = "exec-1";
         state::handle_result(s, api::ApiMsg{api::execution_detail_message("exec-1", std::move(d))});
       },
       "ord", "page-scroll", "exec-orders", 124},
      // The trading symbols of the strategy open on the strategies page.
      {"trading symbols",
       [](AppState& s, std::size_t n) {
         json::StringList symbols;
         for (std::size_t i = 0; i < n; ++i) symbols.push_back(numbered("sym", i));
         s.page = state::Page::Strategies;
         s.strategies.selected = "momentum";
         s.strategies.detail.emplace();
         s.strategies.detail->name = "momentum";
         state::handle_result(s, api::ApiMsg{api::ApiMsg::TradingSymbols{"momentum", std::move(symbols)}});
       },
       "sym", "page-scroll", "trading-symbols"},
  };
  return list;
}

constexpr float kWidth = 120;
constexpr float kHeight = 40;

// The client's runtime around a page of n items, driven frame by frame as the window does.
struct Client {
  ClientRuntime rt;
  double t = 0.0;

  Client(const ListPage& page, std::size_t n) : rt(make(page, n)) {
    for (int i = 0; i < 30; ++i) frame();  // past every entry animation
  }
  static AppState make(const ListPage& page, std::size_t n) {
    AppState s = test::signed_in();
    page.fill(s, n);
    return s;
  }

  std::vector<std::string> frame(std::vector<gfx::window::InputEvent> events = {}) {
    gfx::window::FrameInput in;
    in.time = t;
    in.viewport = {kWidth, kHeight};
    in.cell_size = {8, 16};
    in.events = events;
    t += 1.0 / 60.0;
    const gfx::SharedScene scene = rt.frame(in);
    return test::grid(*scene, kWidth, kHeight);
  }
  // Frames until nothing moves any more: no scroll in motion, no report left to hand back (the
  // revision stays) and the same screen twice. Status badges animate their dots, so a page
  // that shows one is drawn afresh every frame even at rest. The last frame's grid.
  std::vector<std::string> settle() {
    std::vector<std::string> grid = frame();
    for (int i = 0; i < 400; ++i) {
      const std::uint64_t revision = rt.app.revision;
      std::vector<std::string> next = frame();
      const bool still = rt.ui_state.scroll_targets.empty() && rt.ui_state.scroll_velocities.empty() &&
                         rt.app.revision == revision && next == grid;
      grid = std::move(next);
      if (still) return grid;
    }
    ADD_FAILURE() << "the frames come to rest";
    return grid;
  }
  // Drags the scroll bar of the page's scroll container: pressed in the middle of its track and
  // moved to `y` (a press off the thumb holds it by its middle, so the middle of the track is
  // the middle of the content).
  void drag_bar(const ListPage& page, float y) {
    const auto* r = record(page.scroller);
    ASSERT_NE(r, nullptr) << page.name;
    const float x = r->rect.x + r->rect.w - 0.5f;
    namespace ev = gfx::window::ev;
    frame({ev::PointerDown{{x, r->rect.y + r->rect.h / 2}}, ev::PointerMove{{x, y}}, ev::PointerUp{{x, y}}});
  }
  void drag_bar_to_middle(const ListPage& page) {
    const auto* r = record(page.scroller);
    ASSERT_NE(r, nullptr) << page.name;
    drag_bar(page, r->rect.y + r->rect.h / 2);
  }
  void drag_bar_to_end(const ListPage& page) { drag_bar(page, kHeight + 50); }
  const ui::runtime::HitRecord<state::Action>* record(std::string_view id) const {
    for (const auto& r : rt.hit_records) {
      if (r.id == ui::element::element_id(id)) return &r;
    }
    return nullptr;
  }
  float content_height(const ListPage& page) const {
    const auto* r = record(page.scroller);
    EXPECT_NE(r, nullptr) << page.name;
    return r ? r->extent_h : 0.0f;
  }
  // The texts of the grid that name items, as item numbers, top to bottom.
  static std::vector<long> items_shown(const ListPage& page, const std::vector<std::string>& grid) {
    std::vector<long> out;
    const std::string key = std::string(page.prefix) + "-";
    for (const auto& line : grid) {
      for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        out.push_back(std::strtol(line.c_str() + at + key.size(), nullptr, 10));
      }
    }
    return out;
  }
};

// Rows in order, one after another, and enough of them to fill the part of the screen the list
// takes (the page's own header can take the rest).
void expect_consecutive(const std::vector<long>& shown, const std::string& where) {
  ASSERT_GE(shown.size(), 3u) << where;
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 1] + 1) << where;
}

TEST(LongLists, TopMiddleAndEndShowTheirRowsAndThePageKeepsItsHeight) {
  const std::size_t n = 2000;
  for (const ListPage& page : pages()) {
    // Lists of up to 64 items are built whole, exactly as before: their heights give the row
    // stride and what the whole long list would measure.
    Client ten(page, 10), twenty(page, 20);
    const float h10 = ten.content_height(page), h20 = twenty.content_height(page);
    const double stride = (h20 - h10) / 10.0;
    const double whole = h10 + static_cast<double>(n - 10) * stride;

    Client c(page, n);
    EXPECT_NEAR(c.content_height(page), whole, 0.05) << page.name << ": as tall as with every row built";
    EXPECT_LT(c.rt.hit_records.size(), 1000u) << page.name << ": only the rows in view are built";

    const std::vector<long> top = Client::items_shown(page, c.settle());
    expect_consecutive(top, std::string(page.name) + " top");
    EXPECT_EQ(top.front(), 0) << page.name;

    c.drag_bar_to_middle(page);
    const std::vector<long> middle = Client::items_shown(page, c.settle());
    expect_consecutive(middle, std::string(page.name) + " middle");
    EXPECT_NEAR(static_cast<double>(middle.front()), n / 2.0, 40.0) << page.name;

    c.drag_bar_to_end(page);
    const std::vector<long> end = Client::items_shown(page, c.settle());
    expect_consecutive(end, std::string(page.name) + " end");
    EXPECT_EQ(end.back(), static_cast<long>(n - 1)) << page.name << ": the last row is shown";
    EXPECT_NEAR(c.content_height(page), whole, 0.05) << page.name << ": the same height at the end";
  }
}

TEST(LongLists, TheWheelReachesTheLastRow) {
  const std::size_t n = 300;
  for (const ListPage& page : pages()) {
    Client c(page, n);
    for (int turn = 0; turn < 40; ++turn) {
      c.frame({gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, {60, 30}, {0, 100}}});
    }
    const std::vector<long> shown = Client::items_shown(page, c.settle());
    expect_consecutive(shown, page.name);
    EXPECT_EQ(shown.back(), static_cast<long>(n - 1)) << page.name;
  }
}

TEST(LongLists, AShortListIsAPlainColumnWithoutProbe) {
  for (const ListPage& page : pages()) {
    for (const std::size_t n : {std::size_t{3}, page.built_whole, page.built_whole + 1}) {
      AppState s = test::signed_in();
      page.fill(s, n);
      test::ViewFrame f(s, kWidth, kHeight);
      const bool windowed = n > page.built_whole;
      EXPECT_EQ(f.find(page.probe) != nullptr, windowed) << page.name << " " << n;
    }
  }
}

// The dashboard's counts and rows come from the summary the reply's message made (tied to the
// slot's version by the result handler); a list put in the slot past the handler (as the view
// tests do) is walked afresh, never read through the summary of another list.
TEST(LongLists, TheDashboardNeverShowsTheSummaryOfAnotherList) {
  auto strategies = [](const char* prefix, std::size_t n, double capital) {
    std::vector<api::StrategyOverview> list(n);
    for (std::size_t i = 0; i < n; ++i) {
      list[i].name = numbered(prefix, i);
      list[i].active_executions = i % 2 == 0 ? 1 : 0;
      list[i].capital = capital;
    }
    return list;
  };
  AppState s = test::signed_in();
  state::handle_result(s, api::ApiMsg{api::active_strategies_message(strategies("old", 200, 10.0))});
  ASSERT_EQ(s.dashboard.summary_of, s.dashboard.active.version());
  EXPECT_EQ(s.dashboard.summary.running.size(), 100u);
  EXPECT_EQ(s.dashboard.summary.deployed, 2000.0);
  struct Case {
    const char* name;
    std::vector<api::StrategyOverview> list;
    const char* active;
    const char* deployed;
  } const cases[] = {
      {"another list of the same size", strategies("new", 200, 20.0), "100 active", "4.0k deployed"},
      {"a shorter one", strategies("new", 30, 1.0), "15 active", "30.00 deployed"},
  };
  for (const Case& c : cases) {
    s.dashboard.active = Loadable<api::RecordList<api::StrategyOverview>>::loaded(c.list);
    test::Tree t([&](ui::element::Arena& a) { return views::dashboard::view(a, s, ui::runtime::dark_theme()); });
    EXPECT_TRUE(t.has(c.active)) << c.name;
    EXPECT_TRUE(t.has(c.deployed)) << c.name;
    EXPECT_TRUE(t.has("new-0000")) << c.name;
    EXPECT_FALSE(t.has("old-0000")) << c.name;
  }
}

// The training tables read their records through the table, which keeps what it read while the
// slot's version holds: the page draws the same whether the list came through the result
// handler or was put in the slot, a list put in the slot later is read from itself (never
// through what was kept of another list of the same length), and a refresh drops the list.
TEST(LongLists, TrainingTablesReadTheListInTheirSlot) {
  using state::TrainingTab;
  static constexpr std::size_t n = 2000;
  struct Case {
    const char* name;
    TrainingTab tab;
    // n records numbered from prefix-0000, through the result handler or straight into the slot.
    void (*fill)(AppState&, const char* prefix, bool through_handler);
    bool (*loaded)(const AppState&);
  };
  static constexpr auto list_of = [](auto make, const char* prefix) {
    std::vector<decltype(make(""))> list;
    for (std::size_t i = 0; i < n; ++i) list.push_back(make(numbered(prefix, i)));
    return list;
  };
  const Case cases[] = {
      {"datasets", TrainingTab::Datasets,
       [](AppState& s, const char* prefix, bool through_handler) {
         auto list = list_of(
             [](std::string id) {
               api::DatasetRecord d;
               d.id = std::move(id);
               d.name = "minute bars";
               d.status = "ready";
               return d;
             },
             prefix);
         if (through_handler) return state::handle_result(s, api::ApiMsg{api::ApiMsg::Datasets{std::move(list)}});
         s.training.datasets = Loadable<api::RecordList<api::DatasetRecord>>::loaded(std::move(list));
       },
       [](const AppState& s) { return s.training.datasets.is_loaded(); }},
      {"jobs", TrainingTab::Jobs,
       [](AppState& s, const char* prefix, bool through_handler) {
         auto list = list_of(
             [](std::string id) {
               api::TrainingJobRecord j;
               j.id = std::move(id);
               j.model_name = "gbm";
               j.purpose = api::ShownValue::of(json::RawValue::from_text(R"("direction")").value());
               j.status = api::ShownValue::of(json::RawValue::from_text(R"({"Running":{}})").value());
               return j;
             },
             prefix);
         if (through_handler) return state::handle_result(s, api::ApiMsg{api::ApiMsg::TrainingJobs{std::move(list)}});
         s.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::loaded(std::move(list));
       },
       [](const AppState& s) { return s.training.jobs.is_loaded(); }},
      {"models", TrainingTab::Models,
       [](AppState& s, const char* prefix, bool through_handler) {
         auto list = list_of(
             [](std::string id) {
               api::ModelVersionRecord m;
               m.id = std::move(id);
               m.model_name = "gbm";
               m.version = "7";
               m.status = api::ShownValue::of(json::RawValue::from_text(R"("ready")").value());
               return m;
             },
             prefix);
         if (through_handler) return state::handle_result(s, api::ApiMsg{api::ApiMsg::Models{std::move(list)}});
         s.training.models = Loadable<api::RecordList<api::ModelVersionRecord>>::loaded(std::move(list));
       },
       [](const AppState& s) { return s.training.models.is_loaded(); }},
  };
  auto drawn = [](const AppState& s) {
    test::ViewFrame f(s, kWidth, kHeight);
    return test::grid(test::lowered(*f.root, kWidth, kHeight).scene, kWidth, kHeight);
  };
  auto page = [](TrainingTab tab) {
    AppState s = test::signed_in();
    s.page = state::Page::Training;
    s.training.tab = tab;
    return s;
  };
  for (const Case& c : cases) {
    AppState handled = page(c.tab);
    c.fill(handled, "old", true);
    AppState walked = page(c.tab);
    c.fill(walked, "old", false);
    const std::vector<std::string> shown = drawn(handled);
    EXPECT_EQ(shown, drawn(walked)) << c.name << ": the same page either way";
    EXPECT_NE(test::joined(shown).find("old-0000"), std::string::npos) << c.name;

    c.fill(handled, "new", false);
    const std::string replaced = test::joined(drawn(handled));
    EXPECT_NE(replaced.find("new-0000"), std::string::npos) << c.name;
    EXPECT_EQ(replaced.find("old-0000"), std::string::npos) << c.name;

    c.fill(handled, "old", true);
    state::dispatch_action(handled, state::Action{state::TrainingAction::Refresh{}});
    EXPECT_FALSE(c.loaded(handled)) << c.name << ": a refresh drops the list";
    EXPECT_EQ(test::joined(drawn(handled)).find("old-0000"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace quarndesk
