// The per-frame update: the clock, draining the replies, the debounced search, the toast clock,
// and a revision that moves only when something visible changed.

#include <gtest/gtest.h>

#include <chrono>

#include "state/state.h"
#include "support/app_fixture.h"
#include "ui_components/toast.h"

namespace quarndesk::state {
namespace {

using api::ApiMsg;
using quarndesk::testing::SignedInTest;
using V = std::vector<std::string>;

// Reads the system clock as milliseconds since the epoch. One reading before the updates and one
// after bracket now_ms, so the test needs no fixed clock.
uint64_t wall_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// An empty result from send_now means the channel took the message. The ASSERT leaves only this
// helper, so after a refused send the test itself runs on.
void queue(AppState& s, ApiMsg m) { ASSERT_FALSE(s.results_tx.send_now(std::move(m))); }

TEST(Update, AnIdleFrameKeepsTheRevisionAndSetsTheClocks) {
  AppState s = default_app_state();
  // Zeroed so that the lower bound below can hold only if update wrote the clock itself.
  s.now_ms = 0;
  const uint64_t before = wall_ms();
  // The last step jumps almost 300 s: time passing, however much of it, is not by itself a visible
  // change.
  for (float t : {0.0f, 0.016f, 1.5f, 300.0f}) {
    update(s, t);
    EXPECT_EQ(s.frame_time, t);
  }
  EXPECT_EQ(s.revision, 0u);
  EXPECT_GE(s.now_ms, before);
  EXPECT_LE(s.now_ms, wall_ms());
}

TEST(Update, AppliesEveryPendingReplyInOneFrameInChannelOrder) {
  AppState s = default_app_state();
  queue(s, ApiMsg::StrategyNames{json::StringList{"a"}});
  // The failure is queued second on purpose: drained in the opposite order, the names would end up
  // loaded and the check below would fail.
  queue(s, ApiMsg::StrategyNames{base::Err("HTTP 502: gateway")});
  queue(s, ApiMsg::Datasets{std::vector<api::DatasetRecord>{}});
  update(s, 1.0f);
  EXPECT_EQ(s.results_rx.pending(), 0u);
  EXPECT_EQ(s.revision, 3u);
  ASSERT_TRUE(s.strategies.names.is_failed()) << "the later reply wins";
  EXPECT_TRUE(s.training.datasets.is_loaded());
}

TEST(Update, AFrameWithAToastLeftIsRebuilt) {
  AppState s = default_app_state();
  queue(s, ApiMsg::ConfigSaved{"alpha", base::Status{}});
  queue(s, ApiMsg::StrategyNames{json::StringList{}});
  // The saved config's reply raises the toast, so this frame adds 2 for the replies and 1 for the
  // toast. The next frame has no replies and adds only the toast's 1, from 3 to 4.
  update(s, 10.0f);
  EXPECT_EQ(s.revision, 3u) << "two replies and one frame with a toast";
  update(s, 11.0f);
  EXPECT_EQ(s.revision, 4u);
}

TEST(Update, AToastLastsFiveSecondsFromTheFirstFrameThatSeesIt) {
  struct Frame {
    float t;
    bool shown;
  };
  // Counted from the first frame at 10.0: at 14.99 the toast is 4.99 s old and still shown, at
  // 15.0 it is exactly 5 s old and gone.
  const Frame frames[] = {{10.0f, true}, {12.0f, true}, {14.99f, true}, {15.0f, false}, {16.0f, false}};
  AppState s = default_app_state();
  // The push is given no time, so the toast's age can only start with the first update.
  ui_components::toast::push_str(s.toasts, ui_components::ToastKind::Success, "copied");
  uint64_t revision = s.revision;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.t);
    update(s, f.t);
    EXPECT_EQ(!s.toasts.toasts.empty(), f.shown);
    // Measured against the previous frame rather than the start, so a frame that adds two cannot
    // make up for one that adds none.
    EXPECT_EQ(s.revision - revision, f.shown ? 1u : 0u);
    revision = s.revision;
  }
}

// What is posted while a frame applies its replies waits for the next frame, so a producer
// that keeps the channel full cannot hold a frame. Here the follow-up request of a reply
// cannot start its thread and posts its failure at once, during the drain.
class FrameDrain : public SignedInTest {};

TEST_F(FrameDrain, RepliesPostedDuringTheFrameWaitForTheNext) {
  queue(state, ApiMsg::JobCancelled{base::Status{}});
  // The cancelled job's reply makes update reload the jobs, and this makes that reload's thread
  // fail to start.
  api::testing::fail_next_spawns(1);
  update(state, 1.0f);
  // Cleared at once, so that a failure left unused cannot hit a later request.
  api::testing::fail_next_spawns(0);
  EXPECT_EQ(state.results_rx.pending(), 1u) << "the jobs reload's message";
  EXPECT_TRUE(state.training.jobs.is_empty());
  update(state, 1.1f);
  EXPECT_EQ(state.results_rx.pending(), 0u);
  EXPECT_TRUE(state.training.jobs.is_failed());
}

class DebouncedSearch : public SignedInTest {
 protected:
  // Sets what the debounce reads: the text, the waiting flag and the time of the edit. A second
  // call moves edited_at, which starts the wait again.
  void edit(const std::string& query, float t) {
    state.symbols.query = query;
    state.symbols.search_pending = true;
    state.symbols.edited_at = t;
  }
  // The requests one frame at t starts.
  V frame(float t) {
    return started_by([&] { update(state, t); });
  }
};

TEST_F(DebouncedSearch, RunsOnceAQuarterSecondAfterTheLastEdit) {
  // The edit at 1.125 and the frame at 1.375 are exact in binary, so their difference is exactly
  // 0.25 and the search must run at the limit itself, without rounding deciding it.
  edit("ab", 1.0f);
  EXPECT_EQ(frame(1.1f), V{});
  edit("abc", 1.125f);
  EXPECT_EQ(frame(1.25f), V{}) << "0.25 s after the first edit, but not after the second";
  EXPECT_TRUE(state.symbols.search_pending);
  const uint64_t revision = state.revision;
  EXPECT_EQ(frame(1.375f), V{"SymbolSearchResults"});
  EXPECT_EQ(state.revision, revision + 1);
  EXPECT_FALSE(state.symbols.search_pending);
  EXPECT_EQ(state.symbols.last_query, "abc");
  // The request has only started; results stay empty until its reply is applied.
  EXPECT_TRUE(state.symbols.results.is_empty());
  EXPECT_EQ(frame(2.0f), V{}) << "one search per edit";
}

TEST_F(DebouncedSearch, ABlankQueryGivesNoResultsWithoutARequest) {
  edit("   ", 0.0f);
  EXPECT_EQ(frame(0.5f), V{});
  // Loaded with an empty list, which differs from is_empty(), the state with no results yet.
  ASSERT_TRUE(state.symbols.results.is_loaded());
  EXPECT_TRUE(state.symbols.results.value()->empty());
}

TEST_F(DebouncedSearch, AReplyForAnEarlierQueryIsDroppedInTheFrameItArrives) {
  edit("abc", 0.0f);
  // Runs the search, which makes "abc" the query that replies are matched against.
  frame(0.25f);
  // Four records here and one in the matching reply, so the size checked at the end tells which
  // was applied.
  queue(state, ApiMsg::SymbolSearchResults{"ab", api::RecordList<api::SymbolMeta>(std::vector<api::SymbolMeta>(4))});
  update(state, 0.3f);
  EXPECT_TRUE(state.symbols.results.is_empty());
  queue(state, ApiMsg::SymbolSearchResults{"abc", api::RecordList<api::SymbolMeta>(std::vector<api::SymbolMeta>(1))});
  update(state, 0.35f);
  ASSERT_TRUE(state.symbols.results.is_loaded());
  EXPECT_EQ(state.symbols.results.value()->size(), 1u);
}

TEST(Update, SignedOutTheDebounceEndsWithoutASearch) {
  AppState s = default_app_state();
  s.symbols.query = "abc";
  s.symbols.search_pending = true;
  update(s, 1.0f);
  EXPECT_FALSE(s.symbols.search_pending);
  // Ending the wait counts as one change, though no search ran and last_query stays blank.
  EXPECT_EQ(s.revision, 1u);
  EXPECT_EQ(s.symbols.last_query, "");
}

// A job's detail arrives for the job it was asked for: a reply for a job opened earlier (its
// request still under way when the next job was opened) never shows under the open one.
TEST(Update, AJobDetailReplyLandsOnlyUnderItsOwnJob) {
  auto job = [](std::string id) {
    api::TrainingJobRecord r;
    r.id = std::move(id);
    r.status = api::ShownValue::of(json::RawValue::from_text(R"("running")").value());
    return r;
  };
  AppState s = default_app_state();
  queue(s, ApiMsg::TrainingJob{"j1", job("j1")});
  update(s, 1.0f);
  EXPECT_TRUE(s.training.job.is_empty()) << "no job open";

  ASSERT_FALSE(dispatch_action(s, TrainingAction{training::OpenJob{"j1"}}));
  ASSERT_FALSE(dispatch_action(s, TrainingAction{training::OpenJob{"j2"}}));
  queue(s, ApiMsg::TrainingJob{"j1", job("j1")});
  // A late failure must be dropped just as a late success is, or the open job would show another
  // job's error.
  queue(s, ApiMsg::TrainingJob{"j1", base::Err("HTTP 404: no such job")});
  update(s, 2.0f);
  EXPECT_TRUE(s.training.job.is_empty()) << "both replies were for j1";

  queue(s, ApiMsg::TrainingJob{"j2", base::Err("HTTP 500: boom")});
  update(s, 3.0f);
  ASSERT_TRUE(s.training.job.is_failed());
  EXPECT_EQ(*s.training.job.error(), "HTTP 500: boom");

  queue(s, ApiMsg::TrainingJob{"j2", job("j2")});
  // Queued after j2's reply, so simply keeping the last one would leave j1 shown. The j2 reply
  // also has to replace the failure from the frame before.
  queue(s, ApiMsg::TrainingJob{"j1", job("j1")});
  update(s, 4.0f);
  ASSERT_TRUE(s.training.job.is_loaded());
  EXPECT_EQ(s.training.job.value()->id, "j2");
}

}  // namespace
}  // namespace quarndesk::state
