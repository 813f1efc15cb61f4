// The dashboard page: counts and broker badges, the active strategies card, the stop
// confirmation, and its states while the list loads or after it failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/http_request.h"
#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/dashboard/dashboard.h"
#include "views/pages.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using ui::element::element_id;

api::StrategyOverview overview(std::string name, uint32_t active, std::optional<double> capital) {
  api::StrategyOverview o;
  o.name = std::move(name);
  o.type = "intraday";
  o.active_executions = active;
  o.capital = capital;
  return o;
}

AppState with_list(std::vector<api::StrategyOverview> list) {
  AppState s = test::signed_in();
  s.dashboard.active = Loadable<api::RecordList<api::StrategyOverview>>::loaded(std::move(list));
  return s;
}

AppState demo() {
  AppState s = with_list({overview("hurst-nifty", 2, 1234567.0), overview("momentum-bank", 0, 250000.0),
                          overview("pairs-it", 1, std::nullopt), overview("scalper-fin", 3, -2500.0)});
  api::KiteStatus kite;
  kite.connected = true;
  s.dashboard.kite_status = Loadable<api::KiteStatus>::loaded(kite);
  return s;
}

// The page alone, built in its own arena.
struct DashboardPage : test::Tree {
  explicit DashboardPage(const AppState& s)
      : Tree([&](ui::element::Arena& a) { return views::dashboard::view(a, s, ui::runtime::dark_theme()); }) {}
};

TEST(DashboardPage, LoadingAndFailedListsEndThePage) {
  AppState loading = test::signed_in();
  DashboardPage l(loading);
  EXPECT_TRUE(l.has("dashboard"));
  EXPECT_TRUE(l.has("loading..."));
  EXPECT_EQ(test::press(l.find("refresh")), Action(Action::Dashboard::Refresh{}));
  EXPECT_EQ(l.find("broker-badge", "kite"), nullptr);

  AppState failed = demo();
  failed.dashboard.active = Loadable<api::RecordList<api::StrategyOverview>>::failed("HTTP 500: boom");
  DashboardPage f(failed);
  EXPECT_TRUE(f.has("failed to load"));
  EXPECT_TRUE(f.has("HTTP 500: boom"));
  EXPECT_FALSE(f.has("active strategies"));
  EXPECT_EQ(f.find("broker-badge", "kite"), nullptr);
  EXPECT_EQ(f.find("broker-badge", "shoonya"), nullptr);
  EXPECT_NE(f.find("failed-scroll"), nullptr);  // the block scrolls under the header
}

// An error is only shown, wrapped over as many lines as it needs: a long one shows its start and
// the cut mark.
TEST(DashboardPage, ALongErrorIsShownCut) {
  const std::string error = "HTTP 500: " + std::string(9'000'000, 'e');
  AppState failed = demo();
  failed.dashboard.active = Loadable<api::RecordList<api::StrategyOverview>>::failed(error);
  DashboardPage f(failed);
  // Its first kMaxWrappedTextBytes bytes (one byte a character, no white space at the cut), then
  // the mark naming the whole length.
  std::string shown = "HTTP 500: ";
  shown.append(ui::element::kMaxWrappedTextBytes - shown.size(), 'e');
  shown += "\u2026 [cut from 9000010 bytes]";
  EXPECT_TRUE(f.has(shown));
}

TEST(DashboardPage, CountsOnlyActiveRowsButEveryCapital) {
  const AppState s = demo();
  DashboardPage p(s);
  EXPECT_TRUE(p.has("4 strategies"));
  EXPECT_TRUE(p.has("3 active"));
  // 1234567 + 250000 - 2500: the idle strategy's capital counts, the one without none.
  EXPECT_TRUE(p.has("1.5M deployed"));
  // Rows for the running strategies only, in list order, with their compact capital.
  const std::vector<std::string> t = test::texts(*p.root);
  auto at = [&](const char* text) { return std::find(t.begin(), t.end(), text) - t.begin(); };
  EXPECT_LT(at("hurst-nifty"), at("pairs-it"));
  EXPECT_LT(at("pairs-it"), at("scalper-fin"));
  EXPECT_FALSE(p.has("momentum-bank"));
  EXPECT_TRUE(p.has("2 running"));
  EXPECT_TRUE(p.has("1.2M"));
  EXPECT_TRUE(p.has("0.00"));  // no capital
  EXPECT_TRUE(p.has("-2.5k"));
  // The button names its record's position in the list it was built from.
  EXPECT_EQ(test::press(p.find("stop", "scalper-fin")), Action(Action::Dashboard::AskStop{s.dashboard.active.version(), 3}));
  EXPECT_EQ(p.find("stop", "momentum-bank"), nullptr);
  EXPECT_FALSE(p.has("nothing running"));
}

TEST(DashboardPage, EmptyAndIdleListsShowNothingRunning) {
  for (const auto& list : {std::vector<api::StrategyOverview>{}, std::vector{overview("idle", 0, 999.999)}}) {
    DashboardPage p(with_list(list));
    EXPECT_TRUE(p.has(std::to_string(list.size()) + " strategies"));
    EXPECT_TRUE(p.has("0 active"));
    // The threshold is tested before rounding: 999.999 is not 1.0k.
    EXPECT_TRUE(p.has(list.empty() ? "0.00 deployed" : "1000.00 deployed"));
    EXPECT_TRUE(p.has("nothing running"));
    EXPECT_TRUE(p.has("no active strategy executions"));
  }
}

TEST(DashboardPage, BrokerBadgesFollowTheLastStatusAndLeadToBrokers) {
  struct Case {
    Loadable<api::KiteStatus> kite;
    Loadable<api::ShoonyaStatus> shoonya;
    const char* kite_text;
    const char* shoonya_text;
  };
  api::KiteStatus up;
  up.connected = true;
  api::ShoonyaStatus down;
  const Case cases[] = {
      {{}, {}, "unknown", "unknown"},
      {Loadable<api::KiteStatus>::loaded(up), Loadable<api::ShoonyaStatus>::loaded(down), "connected", "disconnected"},
      {Loadable<api::KiteStatus>::failed("timeout"), Loadable<api::ShoonyaStatus>::loaded(down), "unknown",
       "disconnected"},
  };
  for (const Case& c : cases) {
    AppState s = with_list({});
    s.dashboard.kite_status = c.kite;
    s.dashboard.shoonya_status = c.shoonya;
    DashboardPage p(s);
    const auto* kite = p.find("broker-badge", "kite");
    const auto* shoonya = p.find("broker-badge", "shoonya");
    ASSERT_NE(kite, nullptr);
    ASSERT_NE(shoonya, nullptr);
    EXPECT_TRUE(test::has_text(*kite, c.kite_text)) << c.kite_text;
    EXPECT_TRUE(test::has_text(*shoonya, c.shoonya_text)) << c.shoonya_text;
    for (const auto* badge : {kite, shoonya}) {
      EXPECT_EQ(test::press(badge), Action(Action::Global::SwitchPage{state::Page::Brokers}));
    }
  }
}

TEST(DashboardPage, SameNamesNeverShareAStopButtonId) {
  const AppState s = with_list({overview("twin", 1, 10.0), overview("solo", 1, 10.0), overview("twin", 2, 20.0),
                                overview("twin", 4, 20.0)});
  DashboardPage p(s);
  const auto* first = p.find("stop", "twin");
  ASSERT_NE(first, nullptr);
  std::vector<ui::element::ElementId> ids;
  std::function<void(const test::El&)> walk = [&](const test::El& e) {
    if (e.node().id && test::press(&e) && std::holds_alternative<state::DashboardAction>(*test::press(&e))) {
      ids.push_back(*e.node().id);
    }
    if (const auto* c = e.scroll_child()) walk(*c);
    if (e.node().is_container()) {
      for (const auto& c : e.child_list()) walk(c);
    }
  };
  walk(*p.root);
  ASSERT_EQ(ids.size(), 5u);  // refresh and four stop buttons
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  }
  // Each twin's button asks about its own row.
  EXPECT_EQ(test::press(test::find(*p.root, element_id("stop", "twin", 2))),
            Action(Action::Dashboard::AskStop{s.dashboard.active.version(), 2}));
  EXPECT_EQ(test::press(first), Action(Action::Dashboard::AskStop{s.dashboard.active.version(), 0}));
}

// Ids and actions read a bounded part of a name: a short one keeps the id ("stop", name), a long
// one is keyed by its first kNameKeyBytes and its length, and rows whose names agree in those
// count as a name met again. Every stop button keeps an id of its own and asks about its row.
TEST(DashboardPage, LongNamesKeepEveryStopButtonApart) {
  using views::dashboard::kNameKeyBytes;
  using views::dashboard::stop_button_id;
  const std::string head(kNameKeyBytes, 'n');
  const std::string long_a = head + std::string(1 << 20, 'a');
  const std::string long_b = head + std::string((1 << 20) - 1, 'a') + "b";  // same head, same length
  const std::string longer = head + std::string((1 << 20) + 1, 'a');
  const std::vector<std::string> names = {head, long_a, long_b, longer, long_a, head + "x", "short"};
  std::vector<api::StrategyOverview> list;
  for (const std::string& n : names) list.push_back(overview(n, 1, 1.0));
  const AppState s = with_list(std::move(list));
  DashboardPage p(s);

  std::vector<ui::element::ElementId> ids;
  std::function<void(const test::El&)> walk = [&](const test::El& e) {
    const auto pressed = test::press(&e);
    if (e.node().id && pressed && std::holds_alternative<state::DashboardAction>(*pressed) &&
        std::holds_alternative<state::dashboard::AskStop>(std::get<state::DashboardAction>(*pressed))) {
      // Rows are built in list order, and each asks about its own position.
      EXPECT_EQ(*pressed, Action(Action::Dashboard::AskStop{s.dashboard.active.version(), ids.size()}));
      ids.push_back(*e.node().id);
    }
    if (const auto* c = e.scroll_child()) walk(*c);
    if (e.node().is_container()) {
      for (const auto& c : e.child_list()) walk(c);
    }
  };
  walk(*p.root);
  ASSERT_EQ(ids.size(), names.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  }
  // A name of up to kNameKeyBytes keeps its id; longer ones do not reach the forms of shorter
  // names, the form with a row position included.
  EXPECT_EQ(ids[0], element_id("stop", head));
  EXPECT_EQ(ids[6], element_id("stop", "short"));
  EXPECT_EQ(ids[1], stop_button_id(long_a));
  EXPECT_EQ(ids[2], stop_button_id(long_b, 2));
  EXPECT_EQ(ids[4], stop_button_id(long_a, 4));
  EXPECT_NE(stop_button_id(long_a), element_id("stop", head, long_a.size()));
  EXPECT_NE(stop_button_id(long_a), element_id("stop", long_a));
  // The row shows the name's start.
  EXPECT_TRUE(p.has(std::string_view(long_a).substr(0, ui::element::kMaxTextBytes)));
}

// The question about a long name is built from what its line keeps: the same first bytes as the
// whole question, cut, instead of a copy of the name in every frame.
TEST(DashboardPage, TheQuestionAboutALongNameShowsItsStart) {
  AppState s = demo();
  const std::string name = "x" + std::string(1 << 20, 'y');
  s.dashboard.confirm_stop = name;
  DashboardPage p(s);
  // The line keeps the question's first kMaxTextBytes bytes (one byte a character here) and is
  // marked cut, so it ends in "…".
  const std::string start = "stop all executions of 'x";
  std::string shown = start;
  shown.append(ui::element::kMaxTextBytes - start.size(), 'y');
  const test::El* line = p.first([&](const test::El& e) {
    const auto* t = std::get_if<ui::element::TextPayload>(&e.node().kind);
    return t && t->text.starts_with(start);
  });
  ASSERT_NE(line, nullptr);
  const auto& payload = std::get<ui::element::TextPayload>(line->node().kind);
  EXPECT_EQ(payload.text, shown);
  EXPECT_TRUE(payload.cut);
  EXPECT_EQ(test::press(p.find("confirm-no")), Action(Action::Dashboard::AnswerStop{false}));
}

TEST(DashboardPage, ConfirmationAsksAboutTheNamedStrategy) {
  AppState s = demo();
  DashboardPage none(s);
  EXPECT_EQ(none.find("confirm-yes"), nullptr);
  s.dashboard.confirm_stop = "pairs-it";
  DashboardPage p(s);
  EXPECT_TRUE(p.has("stop all executions of 'pairs-it'?"));
  EXPECT_EQ(test::press(p.find("confirm-yes")), Action(Action::Dashboard::AnswerStop{true}));
  EXPECT_EQ(test::press(p.find("confirm-no")), Action(Action::Dashboard::AnswerStop{false}));
}

TEST(DashboardPage, ScreenshotsWideAndNarrow) {
  AppState s = demo();
  s.dashboard.confirm_stop = "hurst-nifty";
  AppState loading = test::signed_in();
  AppState failed = test::signed_in();
  failed.dashboard.active = Loadable<api::RecordList<api::StrategyOverview>>::failed("connection refused");
  const test::Shot shots[] = {{demo(), 120, "views_dashboard_wide.png", "dashboard"},
                              {std::move(s), 120, "views_dashboard_confirm.png", "dashboard"},
                              {demo(), 56, "views_dashboard_narrow.png", "dashboard"},
                              {with_list({}), 120, "views_dashboard_empty.png", "dashboard"},
                              {std::move(failed), 120, "views_dashboard_failed.png", "dashboard"},
                              {std::move(loading), 120, "views_dashboard_loading.png", "dashboard"}};
  test::expect_screenshots(shots, 30, test::ShowsIn::FirstRow,
                           [](const AppState& s, float) { return DashboardPage(s); });
  DashboardPage p(demo());
  test::Lowered l = test::lowered(*p.root, 120, 30);
  const std::string all = test::grid_text(l.scene, 120, 30);
  EXPECT_NE(all.find("hurst-nifty"), std::string::npos) << all;
  EXPECT_NE(all.find("connected"), std::string::npos) << all;
}

}  // namespace
}  // namespace quarndesk
