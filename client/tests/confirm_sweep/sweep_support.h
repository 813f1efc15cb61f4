#pragma once
// What the confirmation sweeps share: the strategies they show, replies queued as the server
// would send them, and a fixture whose requests never reach a server.
//
//   strategy_list()          four strategies, the first two running
//   queue(screen, msg)       a reply applied by the state's update in the next frame
//   SweepFixture             the fake server started; every request fails to spawn and posts its
//                            reply at once, in call order, into a channel of the test's own, so a
//                            step is seen with exactly the requests it started and no reply
//                            changes the screen behind the steps' back
//     dashboard()            the dashboard with its running strategies, signed in to the server
//     started()              the reply names of the requests started since the last call
//   param_name(info)         a test name from a start state's name (letters and digits kept)
//
// Header only; included by the sweep's own files.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_server/server.h"
#include "state/state.h"
#include "support/app_fixture.h"
#include "support/runtime_screen.h"
#include "support/view_tree.h"

namespace quarndesk::sweep {

inline api::StrategyOverview overview(std::string name, std::uint32_t active) {
  api::StrategyOverview o;
  o.name = std::move(name);
  o.type = "intraday";
  o.active_executions = active;
  o.total_executions = active + 2;
  o.status = active ? "running" : "stopped";
  o.capital = 250000.0;
  return o;
}

inline std::vector<api::StrategyOverview> strategy_list() {
  return {overview("hurst-nifty", 1), overview("momentum-bank", 2), overview("pairs-it", 0), overview("carry-fx", 0)};
}
inline std::vector<api::StrategyOverview> running_list() {
  std::vector<api::StrategyOverview> active;
  for (auto& o : strategy_list())
    if (o.active_executions) active.push_back(o);
  return active;
}
inline constexpr const char* kSecond = "momentum-bank";  // the table's second row

// A reply as the server would send it, applied by the state's update in the next frame (the
// frame of the key that asked for it, when queued before that key).
inline void queue(test::RuntimeScreen& screen, api::ApiMsg msg) {
  ASSERT_FALSE(screen.runtime().app.results_tx.send_now(std::move(msg)).has_value());
}

template <class Base = ::testing::Test>
class SweepFixture : public Base {
 protected:
  void SetUp() override {
    auto started = fake_server::Server::start({});
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    api::testing::fail_next_spawns(1 << 30);
  }
  void TearDown() override {
    api::testing::fail_next_spawns(0);
    testing::wait_for_workers();
    EXPECT_TRUE(server->requests().empty()) << "no request reached the server";
  }

  state::AppState dashboard() const {
    state::AppState s = test::signed_in();
    s.connection = api::Connection{channel.first, server->base_url(), server->authorization(), testing::test_tweaks()};
    s.dashboard.active = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(running_list());
    return s;
  }

  std::vector<std::string> started() {
    std::vector<std::string> names;
    while (auto m = channel.second.try_receive()) names.push_back(testing::message_name(*m));
    return names;
  }

  std::unique_ptr<fake_server::Server> server;
  std::pair<api::ResultsSender, api::ResultsReceiver> channel = api::make_results_channel();
};

// For INSTANTIATE_TEST_SUITE_P over start states: each character of the state's name that is no
// letter or digit becomes '_'.
template <class Info>
std::string param_name(const Info& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

}  // namespace quarndesk::sweep
