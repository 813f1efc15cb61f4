#pragma once
// Shared by the client's state tests: a fake platform server on loopback and an AppState
// signed in to it, ways to wait for and take the workers' result messages, the order in which
// a routine starts its requests, and a temporary HOME.
//
//   class MyTest : public quarndesk::testing::SignedInTest {};
//   TEST_F(MyTest, X) {
//     state::load_page(state, state::Page::Brokers);
//     auto msgs = drain();                 // every reply of the requests started so far
//     auto log = request_lines();          // "GET /api/brokers" ... in arrival order
//     EXPECT_EQ(started_by([&] { ... }), (std::vector<std::string>{"Brokers", ...}));
//   }
//
// Header only: a .cpp in this folder would make it a test program of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "api/accounts.h"
#include "api/messages.h"
#include "api/workers.h"
#include "fake_server/server.h"
#include "state/app_state.h"
#include "state/state.h"
#include "support/threads.h"

namespace quarndesk::testing {

// Generous: a loaded machine must not trip them; they only keep a broken test from hanging.
inline api::AgentTweaks test_tweaks() {
  api::AgentTweaks t;
  t.ordinary = api::TimeLimits{api::Millis{60000}, api::Millis{30000}, api::Millis{30000},
                               api::Millis{30000}, api::Millis{0}};
  t.streaming = api::TimeLimits{api::Millis{0}, api::Millis{30000}, api::Millis{30000},
                                api::Millis{30000}, api::Millis{60000}};
  t.proxy = api::ProxySettings{};  // direct, whatever the machine's environment says
  return t;
}

// The names of the ApiMsg alternatives, in the variant's order.
inline constexpr std::array<std::string_view, 40> kMessageNames = {
    "SignedIn", "StrategiesOverview", "ActiveStrategies", "StrategyNames", "StrategyState",
    "StrategyConfig", "StrategySchema", "TradingSymbols", "ConfigSaved", "StrategyStarted",
    "StrategyStopped", "AllStrategiesStopped", "StrategyDeleted", "ConfigVariants",
    "BacktestFrame", "SymbolSearchResults", "DailySamples", "MinuteSamples", "LiveQuote",
    "SymbolSyncStarted", "Executions", "ExecutionDetailLoaded", "SymbolSummary", "Events",
    "EventsSynced", "News", "Datasets", "DatasetCreated", "TrainingJobs", "TrainingJob",
    "JobCreated", "JobCancelled", "Models", "ModelCatalogLoaded", "ModelActivated", "Brokers",
    "KiteStatusLoaded", "ShoonyaStatusLoaded", "KiteLoginUrl", "ShoonyaLoginUrl"};
static_assert(kMessageNames.size() == std::variant_size_v<api::ApiMsg::Variant>);

inline std::string message_name(const api::ApiMsg& m) { return std::string(kMessageNames.at(m.v.index())); }

// Waits until every worker has posted (or dropped) its message; fails the test after a minute.
inline void wait_for_workers() {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (api::testing::running_workers() > 0) {
    if (std::chrono::steady_clock::now() >= until) {
      ADD_FAILURE() << api::testing::running_workers() << " workers still running";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The names of the messages that `start` makes workers post, in the order it starts them.
// No thread starts: every request fails to spawn and posts its message at once, in call order,
// into the state's own channel, from which they are taken again. Nothing else may be pending.
inline std::vector<std::string> started_by(state::AppState& s, const std::function<void()>& start) {
  wait_for_workers();
  EXPECT_EQ(s.results_rx.pending(), 0u) << "messages were pending before the routine ran";
  api::testing::fail_next_spawns(1000);
  start();
  api::testing::fail_next_spawns(0);
  std::vector<std::string> names;
  while (auto m = s.results_rx.try_receive()) names.push_back(message_name(*m));
  return names;
}

// Sets an environment variable for the lifetime of the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh, empty directory as HOME, removed again at the end. Proxies are switched off too:
// a state restored from the accounts file uses the environment's proxy settings.
class TempHome {
 public:
  TempHome() : home_("HOME", make_dir()), no_proxy_("no_proxy", "*"), no_proxy_upper_("NO_PROXY", "*") {}
  ~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string make_dir() {
    char tmpl[] = "/tmp/quarndesk-home-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
    return path_;
  }
  std::string path_;
  ScopedEnv home_;
  ScopedEnv no_proxy_;
  ScopedEnv no_proxy_upper_;
};

// A fake server and an AppState whose connection points at it (with short limits, no proxy).
class SignedInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_before = live_threads();
    auto started = fake_server::Server::start({});
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    state.connection = connection_to(*server, state.results_tx);
  }
  void TearDown() override {
    api::testing::fail_next_spawns(0);
    wait_for_workers();
    server.reset();
    wait_for_threads(threads_before);
  }

  static api::Connection connection_to(const fake_server::Server& srv, const api::ResultsSender& tx) {
    return api::Connection{tx, srv.base_url(), srv.authorization(), test_tweaks()};
  }

  // A context for routines that take one, like the dispatcher's.
  api::ApiContext context() const { return state::api_context(*state.connection); }

  // The next message of the state's channel; fails the test after a minute without one.
  std::optional<api::ApiMsg> next() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      if (auto m = state.results_rx.try_receive()) return m;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no message arrived";
    return std::nullopt;
  }

  // Waits for every running worker, then takes every pending message, in channel order.
  std::vector<api::ApiMsg> drain() {
    wait_for_workers();
    std::vector<api::ApiMsg> out;
    while (auto m = state.results_rx.try_receive()) out.push_back(std::move(*m));
    return out;
  }

  // Waits for every running worker, then applies each pending reply to the state.
  void apply_replies() {
    for (auto& m : drain()) state::handle_result(state, std::move(m));
  }

  // The names of the messages the routine's requests post, in the order it starts them.
  std::vector<std::string> started_by(const std::function<void()>& start) {
    return testing::started_by(state, start);
  }

  // "METHOD /path?query" of every request the server read, in arrival order.
  std::vector<std::string> request_lines() const {
    std::vector<std::string> out;
    for (const auto& r : server->requests())
      out.push_back(r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query));
    return out;
  }
  // The same, sorted: workers run at once, so their arrival order is not fixed.
  std::vector<std::string> sorted_request_lines() const {
    auto out = request_lines();
    std::sort(out.begin(), out.end());
    return out;
  }
  // The request for this path, when exactly one arrived.
  std::optional<fake_server::LoggedRequest> only_request(std::string_view path) const {
    std::optional<fake_server::LoggedRequest> found;
    for (const auto& r : server->requests()) {
      if (r.path != path) continue;
      if (found) {
        ADD_FAILURE() << "more than one request for " << path;
        return std::nullopt;
      }
      found = r;
    }
    return found;
  }

  size_t threads_before = 0;
  std::unique_ptr<fake_server::Server> server;
  state::AppState state = state::default_app_state();
};

}  // namespace quarndesk::testing
