// Events of the backtest sweep: rows and progress of the running sweep only; its end, its
// failure, and events of a sweep that is no longer the current one.

#include <gtest/gtest.h>

#include <memory>

#include "results_fixture.h"

namespace quarndesk::state {
namespace {

using api::ApiMsg;
using api::BacktestEvent;

// Builds one finished run whose id and config both derive from `completed`, so a row can be traced
// to its event: completed 1 gives execution id "e1" and config text "1".
BacktestEvent run_event(std::string strategy, std::string status, uint64_t completed, uint64_t total) {
  BacktestEvent::Result r;
  r.execution_id = "e" + std::to_string(completed);
  r.strategy_name = std::move(strategy);
  // A decimal number is valid JSON text, so taking the value without checking the result first
  // holds for every count.
  r.config = json::RawValue::from_text(std::to_string(completed)).value();
  r.status = std::move(status);
  r.pnl = 12.5;
  r.orders_count = 3;
  r.order_updates_count = 5;
  // Tests r.status because the parameter was moved from above. The match is exact: a run with
  // status "Error" carries no error text.
  if (r.status == "error") r.error = "no data for the day";
  r.completed = completed;
  r.total = total;
  return BacktestEvent{std::move(r)};
}

BacktestEvent done_event(uint64_t completed, uint64_t total) { return BacktestEvent{BacktestEvent::Done{completed, total}}; }

// What the sweep's worker posts when the stream fails or ends before its "done" frame.
BacktestEvent sweep_failure(std::string error) {
  // A failure travels as the same Result type as a row, with only status and error filled in. A
  // failed run from run_event differs in having an id, a strategy and its counts.
  BacktestEvent::Result r;
  r.status = "error";
  r.error = std::move(error);
  return BacktestEvent{std::move(r)};
}

// The generation sits on the frame, not in the event, so one event can be posted as the current
// sweep's or an older one's.
ApiMsg frame(BacktestEvent event, uint64_t generation) {
  ApiMsg::BacktestFrame f{std::move(event)};
  f.generation = generation;
  return f;
}

// A sweep of generation 2 running, as the run action leaves it.
AppState running_sweep() {
  AppState s = default_app_state();
  // Starting at 2 leaves 1 free to stand for an earlier sweep.
  s.backtest.generation = 2;
  s.backtest.running = true;
  s.backtest.cancel = std::make_shared<std::atomic<bool>>(false);
  return s;
}

TEST(BacktestFrames, RowsArriveInOrderWithTheirOutcome) {
  AppState s = running_sweep();
  handle_result(s, frame(run_event("alpha", "ok", 1, 3), 2));
  handle_result(s, frame(run_event("alpha", "error", 2, 3), 2));
  handle_result(s, frame(run_event("alpha", "Error", 3, 3), 2));
  ASSERT_EQ(s.backtest.runs.size(), 3u);
  EXPECT_EQ(s.backtest.completed, 3u);
  EXPECT_EQ(s.backtest.total, 3u);
  EXPECT_TRUE(s.backtest.running) << "only the end event ends the sweep";

  const BacktestRunRow& first = s.backtest.runs[0];
  EXPECT_EQ(first.execution_id, "e1");
  EXPECT_EQ(first.strategy_name, "alpha");
  EXPECT_EQ(first.config.text(), "1");
  EXPECT_EQ(first.pnl, 12.5);
  EXPECT_EQ(first.orders_count, 3u);
  EXPECT_EQ(first.order_updates_count, 5u);
  EXPECT_EQ(first.outcome, BacktestRunRow::Outcome::Ok);
  EXPECT_EQ(s.backtest.runs[1].outcome, BacktestRunRow::Outcome::Error);
  EXPECT_EQ(s.backtest.runs[1].error, "no data for the day");
  EXPECT_EQ(s.backtest.runs[2].outcome, BacktestRunRow::Outcome::Ok) << "only exactly \"error\" is an error";
  EXPECT_FALSE(s.backtest.error) << "a failed run is a row, not a failed sweep";
}

TEST(BacktestFrames, DoneEndsTheSweepAndReleasesTheFlagWithoutSettingIt) {
  AppState s = running_sweep();
  // A second owner of the flag, so it can still be read once the state has let go of its own.
  std::shared_ptr<std::atomic<bool>> flag = *s.backtest.cancel;
  handle_result(s, frame(run_event("alpha", "ok", 1, 2), 2));
  handle_result(s, frame(done_event(2, 2), 2));
  EXPECT_FALSE(s.backtest.running);
  EXPECT_FALSE(s.backtest.cancel);
  EXPECT_FALSE(flag->load());
  // Only the test's copy is left, which shows that the state dropped its reference.
  EXPECT_EQ(flag.use_count(), 1);
  // The count comes from the end event: the single row before it reported 1 of 2.
  EXPECT_EQ(s.backtest.completed, 2u);
  EXPECT_EQ(s.backtest.runs.size(), 1u);
  EXPECT_FALSE(s.backtest.error);
}

TEST(BacktestFrames, AFailedSweepStopsRunningAndShowsWhy) {
  struct Case {
    const char* error;
  };
  const Case cases[] = {{"HTTP 500: boom"}, {"stream ended before done"}, {"stream read failed: timed out"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    AppState s = running_sweep();
    handle_result(s, frame(run_event("alpha", "ok", 1, 4), 2));
    handle_result(s, frame(sweep_failure(c.error), 2));
    EXPECT_FALSE(s.backtest.running);
    EXPECT_FALSE(s.backtest.cancel);
    EXPECT_EQ(s.backtest.error, c.error);
    // The failure is no run: the table and the progress show what really finished.
    EXPECT_EQ(s.backtest.runs.size(), 1u);
    // The failure event sets no counts of its own, and the 1 of 4 from the last row must survive
    // it.
    EXPECT_EQ(s.backtest.completed, 1u);
    EXPECT_EQ(s.backtest.total, 4u);
  }
}

TEST(BacktestFrames, EventsOfAnotherSweepOrAfterTheEndAreDropped) {
  struct Case {
    const char* name;
    bool running;
    uint64_t generation;
    BacktestEvent event;
  };
  // The counts of 9 differ from the initial 0, so an event wrongly applied would show. The last
  // three cases carry the current generation, 2: a matching generation is not enough once the
  // sweep has stopped running.
  const Case cases[] = {
      {"older sweep's row", true, 1, run_event("alpha", "ok", 1, 9)},
      {"older sweep's end", true, 1, done_event(9, 9)},
      {"older sweep's failure", true, 1, sweep_failure("HTTP 500: boom")},
      {"row after cancel", false, 2, run_event("alpha", "ok", 1, 9)},
      {"end after cancel", false, 2, done_event(9, 9)},
      {"failure after cancel", false, 2, sweep_failure("HTTP 500: boom")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = running_sweep();
    s.backtest.running = c.running;
    // A stopped sweep holds no cancel flag, so the state matches what the end of a sweep leaves.
    if (!c.running) s.backtest.cancel.reset();
    handle_result(s, frame(c.event, c.generation));
    EXPECT_EQ(s.revision, 1u);
    EXPECT_TRUE(s.backtest.runs.empty());
    EXPECT_EQ(s.backtest.completed, 0u);
    // An older sweep's end or failure must neither stop the current sweep nor release its cancel
    // flag.
    EXPECT_EQ(s.backtest.running, c.running);
    EXPECT_EQ(s.backtest.cancel.has_value(), c.running);
    EXPECT_FALSE(s.backtest.error);
  }
}

}  // namespace
}  // namespace quarndesk::state
