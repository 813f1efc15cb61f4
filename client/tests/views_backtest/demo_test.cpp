// The backtest page through a sweep against the fake server: variants generated, the runs
// streaming in, and the finished table.

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

// Plays one whole sweep through the session: sign in, fill the form, generate variants, run, and
// wait for the end. act changes the state and frames_until waits for a condition on it, so each
// stage must finish before the next begins.
class BacktestDemo : public testing::Session {};

TEST_F(BacktestDemo, ASweepFromVariantsToTheFinishedTable) {
  ASSERT_TRUE(sign_in());
  act(state::general::SwitchPage{state::Page::Backtest});
  act(state::backtest::ChooseStrategy{"momentum-nifty"});
  act(state::backtest::SetDate{"2025-01-02"});
  act(state::backtest::SetBaseConfig{R"({"entry":{"lookback":20}})"});
  act(state::backtest::SetPathValueOptions{R"([["entry.lookback",[10,20,30]]])"});
  act(state::backtest::GenerateVariants{});
  // The wait ends on success and on failure alike; the next assertion tells them apart and prints
  // the error.
  ASSERT_TRUE(frames_until([&] { return !state.backtest.variants.is_empty(); }));
  ASSERT_TRUE(state.backtest.variants.is_loaded()) << *state.backtest.variants.error();
  EXPECT_NE(test::screen(state, 120, 40, "views_backtest_demo_variants.png").find("3 config combinations ready"),
            std::string::npos);

  act(state::backtest::Run{});
  // A fast sweep may be over before a frame shows it streaming, so the end of the run is accepted
  // too and the streaming screen is checked only if still running.
  ASSERT_TRUE(frames_until([&] { return state.backtest.completed >= 1 || !state.backtest.running; }));
  if (state.backtest.running) {
    const std::string streaming = test::screen(state, 120, 40, "views_backtest_demo_streaming.png");
    EXPECT_NE(streaming.find("streaming..."), std::string::npos) << streaming;
  }
  ASSERT_TRUE(frames_until([&] { return !state.backtest.running; }));
  ASSERT_FALSE(state.backtest.error) << *state.backtest.error;
  // One run for each lookback value: 10, 20 and 30.
  ASSERT_EQ(state.backtest.runs.size(), 3u);
  const std::string done = test::screen(state, 120, 40, "views_backtest_demo_done.png");
  EXPECT_NE(done.find("runs (3/3)"), std::string::npos) << done;
  EXPECT_NE(done.find("run cartesian sweep"), std::string::npos) << "the sweep's button is back after the stream";
  for (const auto& t : toasts_seen) EXPECT_EQ(t.rfind("error: ", 0), std::string::npos) << t;
}

}  // namespace
}  // namespace quarndesk
