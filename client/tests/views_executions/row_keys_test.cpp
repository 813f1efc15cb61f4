// The executions table under the keyboard, through the client's runtime with real input
// events: after a press on a row, Down moves the selection instead of jumping into the server
// filter box beside the pager, and Enter opens the selected execution.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/runtime_screen.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

using gfx::window::NamedKey;
using ui::element::element_id;

TEST(ExecutionsRowKeys, DownAfterAPressMovesTheSelectionAndEnterOpensIt) {
  state::AppState s = test::signed_in();
  s.page = state::Page::Executions;
  std::vector<api::StrategyExecution> list;
  for (const char* id : {"e1", "e2", "e3"}) {
    api::StrategyExecution e;
    e.id = id;
    e.strategy_name = std::string("strategy-") + id;
    list.push_back(std::move(e));
  }
  s.executions.list = state::Loadable<api::RecordList<api::StrategyExecution>>::loaded(std::move(list));
  test::RuntimeScreen screen(std::move(s));

  ASSERT_TRUE(screen.click(element_id("executions", "row", 0)));
  screen.key(NamedKey::Down);
  EXPECT_EQ(screen.app().executions_table.selected, 1u);
  EXPECT_EQ(screen.focus(), element_id("executions", "nav"));
  EXPECT_NE(screen.focus(), element_id("exec-filter"));
  EXPECT_EQ(screen.app().executions.filter, "");

  screen.key(NamedKey::Enter);
  EXPECT_EQ(screen.app().executions.selected, std::optional<std::string>("e2"));
}

}  // namespace
}  // namespace quarndesk
