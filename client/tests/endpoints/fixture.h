#pragma once
// A fake platform server on loopback, a results channel and a context pointing at the server.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "api/workers.h"
#include "fake_server/server.h"
#include "support/threads.h"

namespace quarndesk::api::testing {

// Generous: a loaded machine must not trip them. They only keep a broken test from hanging.
inline TimeLimits test_limits() {
  return {Millis{60000}, Millis{30000}, Millis{30000}, Millis{30000}, Millis{0}};
}

inline AgentTweaks test_tweaks() {
  AgentTweaks t;
  t.ordinary = test_limits();
  t.proxy = ProxySettings{};  // direct, whatever the machine's environment says
  return t;
}

// The argument a message carries back, or "" for messages without one.
inline std::string echo_of(const ApiMsg& msg) {
  return std::visit(
      [](const auto& m) -> std::string {
        if constexpr (requires { m.strategy; }) return m.strategy;
        else if constexpr (requires { m.query; }) return m.query;
        else if constexpr (requires { m.symbol; }) return m.symbol;
        else if constexpr (requires { m.execution_id; }) return m.execution_id;
        else if constexpr (requires { m.trading_symbol; }) return m.trading_symbol;
        else if constexpr (requires { m.job_id; }) return m.job_id;
        else return "";
      },
      msg.v);
}

// The error text of a message, or "" on success.
inline std::string error_of(const ApiMsg& msg) {
  return std::visit(
      [](const auto& m) -> std::string {
        if constexpr (requires { m.result; }) return m.result.ok() ? std::string() : std::string(m.result.error());
        else return "not a result";
      },
      msg.v);
}

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_before = quarndesk::testing::live_threads();
    auto s = fake_server::Server::start({});
    ASSERT_TRUE(s) << s.error();
    server = std::move(*s);
    auto [tx, rx] = make_results_channel();
    results = std::make_unique<ResultsReceiver>(std::move(rx));
    ctx = ApiContext{std::move(tx), server->base_url(), server->authorization(), test_tweaks()};
  }
  void TearDown() override {
    wait_idle();
    server.reset();
    quarndesk::testing::wait_for_threads(threads_before);
  }

  // The next message; fails the test after a minute (or `within`) without one.
  ApiMsg next(std::chrono::seconds within = std::chrono::seconds(60)) {
    auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
      if (auto m = results->try_receive()) return std::move(*m);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no message arrived";
    return ApiMsg::SignedIn{base::Err("no message")};
  }

  static void wait_idle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (testing::running_workers() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  size_t threads_before = 0;
  std::unique_ptr<fake_server::Server> server;
  std::unique_ptr<ResultsReceiver> results;
  ApiContext ctx;
};

}  // namespace quarndesk::api::testing
