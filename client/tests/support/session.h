#pragma once
// The client without a window, driven frame by frame as the UI runtime drives it (each user
// action in a frame of its own, dispatched before that frame's update), against the fake
// platform server on loopback, in a temporary HOME.
//
//   class MyTest : public quarndesk::testing::Session {};
//   TEST_F(MyTest, X) {
//     sign_in();                                   // the login form, as a user fills it
//     act(state::general::SwitchPage{state::Page::Strategies});
//     ASSERT_TRUE(frames_until([&] { return state.strategies.overview.is_loaded(); }));
//   }
//
// Header only: a .cpp in this folder would make it a test program of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "fake_server/server.h"
#include "state/state.h"
#include "support/app_fixture.h"
#include "support/driver.h"

namespace quarndesk::testing {

// The group an inner action belongs to.
template <class A, class Group, class... Rest>
state::Action in_group(A a) {
  if constexpr (std::is_constructible_v<Group, A>) {
    return state::Action{Group{std::move(a)}};
  } else {
    static_assert(sizeof...(Rest) > 0, "not an inner action of any group");
    return in_group<A, Rest...>(std::move(a));
  }
}
template <class A>
state::Action action(A a) {
  using namespace state;
  return in_group<A, LoginAction, GeneralAction, DashboardAction, StrategiesAction, BacktestAction, SymbolsAction,
                  ExecutionsAction, EventsAction, NewsAction, TrainingAction, BrokersAction>(std::move(a));
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_server::Options options;
    // Room between the runs of a sweep, so that a cancel arrives while the stream is open.
    options.stream_pause = fake_server::Millis{40};
    auto started = fake_server::Server::start(options);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
  }
  void TearDown() override { wait_for_workers(); }

  // One frame with this action.
  template <class A>
  void act(A a) {
    std::vector<state::Action> actions;
    actions.push_back(action(std::move(a)));
    EXPECT_FALSE(driver.frame(t += 0.001f, std::move(actions)).quit);
    note_toasts();
  }

  // One frame without input.
  void frame() {
    driver.frame(t += 0.001f);
    note_toasts();
  }

  // The login form filled with the demo account and sent; true once the dashboard's three
  // requests have answered.
  [[nodiscard]] bool sign_in() {
    act(state::login::Url{server->base_url()});
    act(state::login::Username{"demo"});
    act(state::login::Password{"demo"});
    act(state::login::Connect{});
    return frames_until([&] {
      return state.connection && !state.dashboard.active.is_empty() && !state.dashboard.kite_status.is_empty() &&
             !state.dashboard.shoonya_status.is_empty();
    });
  }

  // What the views would have shown of the toasts, in order of appearance.
  void note_toasts() {
    for (const auto& toast : state.toasts.toasts) {
      std::string line = (toast.kind == ui_components::ToastKind::Error ? "error: " : "ok: ") + toast.text;
      if (std::find(toasts_seen.begin(), toasts_seen.end(), line) == toasts_seen.end()) toasts_seen.push_back(line);
    }
  }

  // Frames until the condition holds; false after a minute without it.
  [[nodiscard]] bool frames_until(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool seen(const std::string& toast) const {
    return std::find(toasts_seen.begin(), toasts_seen.end(), toast) != toasts_seen.end();
  }

  std::vector<fake_server::LoggedRequest> requests_to(const std::string& method, const std::string& path) const {
    std::vector<fake_server::LoggedRequest> out;
    for (auto& r : server->requests())
      if (r.method == method && r.path == path) out.push_back(r);
    return out;
  }

  TempHome home;
  std::unique_ptr<fake_server::Server> server;
  state::Driver driver{state::new_app_state()};
  state::AppState& state = driver.state();
  float t = 0.0f;
  std::vector<std::string> toasts_seen;
};

}  // namespace quarndesk::testing
