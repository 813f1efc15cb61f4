// The dashboard as it shows the fake server's demo data after a real sign-in.

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

// Signs in through the session fixture, then renders the state that leaves behind at two widths
// and searches the screen text for strategy and broker names.
class DashboardDemo : public testing::Session {};

TEST_F(DashboardDemo, TheRunningStrategyAndBothBrokersWideAndNarrow) {
  ASSERT_TRUE(sign_in());
  ASSERT_TRUE(state.dashboard.active.is_loaded()) << *state.dashboard.active.error();
  const auto& active = *state.dashboard.active.value();
  // An empty list would let the loop below pass without checking anything, and front() on it is
  // undefined.
  ASSERT_FALSE(active.empty());

  const std::string wide = test::screen(state, 120, 30, "views_dashboard_demo_wide.png");
  for (const auto& s : active) EXPECT_NE(wide.find(s.name), std::string::npos) << s.name << "\n" << wide;
  EXPECT_NE(wide.find("kite"), std::string::npos) << wide;
  EXPECT_NE(wide.find("shoonya"), std::string::npos) << wide;

  const std::string narrow = test::screen(state, 56, 30, "views_dashboard_demo_narrow.png");
  EXPECT_NE(narrow.find(active.front().name), std::string::npos) << narrow;
  // rfind from position 0 can match only at the start, so this rejects toasts that begin with
  // "error: ".
  for (const auto& t : toasts_seen) EXPECT_EQ(t.rfind("error: ", 0), std::string::npos) << t;
}

}  // namespace
}  // namespace quarndesk
