// The strategies table under the keyboard, through the client's runtime with real input events:
// a press on a row hands the table's rows the keys, so Down and Enter act on rows and never on
// the page's buttons ("stop all" least of all).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/runtime_screen.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

using gfx::window::NamedKey;
using state::PendingConfirm;
using ui::element::element_id;

state::AppState strategies_listed() {
  state::AppState s = test::signed_in();
  s.page = state::Page::Strategies;
  std::vector<api::StrategyOverview> list;
  for (const char* name : {"hurst-nifty", "momentum-bank", "pairs-it", "carry-fx"}) {
    api::StrategyOverview o;
    o.name = name;
    o.type = "intraday";
    o.status = "running";
    list.push_back(std::move(o));
  }
  s.strategies.overview = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(std::move(list));
  return s;
}

TEST(StrategiesRowKeys, ClickDownEnterEnterOpensTheNextRowAndStopsNothing) {
  test::RuntimeScreen screen(strategies_listed());
  ASSERT_TRUE(screen.click(element_id("strategies", "row", 0)));
  EXPECT_EQ(screen.app().strategies_table.selected, 0u);
  EXPECT_EQ(screen.focus(), element_id("strategies", "nav")) << "a press on a row gives its table the keys";

  screen.key(NamedKey::Down);
  EXPECT_EQ(screen.app().strategies_table.selected, 1u);
  EXPECT_EQ(screen.focus(), element_id("strategies", "nav"));

  screen.key(NamedKey::Enter);
  ASSERT_TRUE(screen.app().strategies.detail.has_value());
  EXPECT_EQ(screen.app().strategies.detail->name, "momentum-bank");

  // The detail's buttons (back, start, stop) hold no focus the second Enter could press.
  screen.key(NamedKey::Enter);
  for (int i = 0; i < 3; ++i) screen.frame();
  const state::AppState& s = screen.app();
  ASSERT_TRUE(s.strategies.detail.has_value());
  EXPECT_EQ(s.strategies.detail->name, "momentum-bank");
  EXPECT_EQ(s.strategies.detail->confirm, PendingConfirm::None);
  EXPECT_FALSE(s.strategies.confirm_stop_all);
  EXPECT_TRUE(s.toasts.toasts.empty());
}

TEST(StrategiesRowKeys, UpAndDownStayOnTheRowsAfterAPress) {
  test::RuntimeScreen screen(strategies_listed());
  ASSERT_TRUE(screen.click(element_id("strategies", "row", 2)));
  const struct {
    NamedKey key;
    size_t selected;
  } steps[] = {{NamedKey::Down, 3}, {NamedKey::Down, 3}, {NamedKey::Up, 2}, {NamedKey::Up, 1},
               {NamedKey::Up, 0},   {NamedKey::Up, 0},   {NamedKey::Down, 1}};
  for (const auto& step : steps) {
    screen.key(step.key);
    EXPECT_EQ(screen.app().strategies_table.selected, step.selected);
    EXPECT_EQ(screen.focus(), element_id("strategies", "nav"));
  }
  EXPECT_FALSE(screen.app().strategies.confirm_stop_all);
  EXPECT_FALSE(screen.app().strategies.detail.has_value());
}

TEST(StrategiesRowKeys, APressOnTheSelectedRowOpensIt) {
  test::RuntimeScreen screen(strategies_listed());
  ASSERT_TRUE(screen.click(element_id("strategies", "row", 1)));
  ASSERT_TRUE(screen.click(element_id("strategies", "row", 1)));
  ASSERT_TRUE(screen.app().strategies.detail.has_value());
  EXPECT_EQ(screen.app().strategies.detail->name, "momentum-bank");
  screen.key(NamedKey::Enter);
  EXPECT_EQ(screen.app().strategies.detail->confirm, PendingConfirm::None);
}

}  // namespace
}  // namespace quarndesk
