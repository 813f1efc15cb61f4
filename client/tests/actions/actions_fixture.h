#pragma once
// The page actions' tests: an AppState signed in to the fake server, and one call per group.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/action.h"
#include "state/dispatch/groups.h"
#include "support/app_fixture.h"

namespace quarndesk::testing {

class ActionsTest : public SignedInTest {
 protected:
  void act(state::BacktestAction a) { EXPECT_FALSE(state::dispatch::backtest(state, std::move(a))); }
  void act(state::SymbolsAction a) { EXPECT_FALSE(state::dispatch::symbols(state, std::move(a))); }
  void act(state::ExecutionsAction a) { EXPECT_FALSE(state::dispatch::executions(state, std::move(a))); }
  void act(state::EventsAction a) { EXPECT_FALSE(state::dispatch::events(state, std::move(a))); }
  void act(state::NewsAction a) { EXPECT_FALSE(state::dispatch::news(state, std::move(a))); }
  void act(state::TrainingAction a) { EXPECT_FALSE(state::dispatch::training(state, std::move(a))); }
  void act(state::BrokersAction a) { EXPECT_FALSE(state::dispatch::brokers(state, std::move(a))); }

  // The names of the replies the action's requests post, in the order it starts them.
  template <class A>
  std::vector<std::string> requests_of(A a) {
    return started_by([&] { act(std::move(a)); });
  }

  void sign_out() { state.connection.reset(); }
};

using Names = std::vector<std::string>;

}  // namespace quarndesk::testing
