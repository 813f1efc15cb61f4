// Replies that start requests of their own while signed in: reloads after actions, the
// training tab after a create, and the sign-in that restores the saved connection.

#include <gtest/gtest.h>

#include <functional>

#include "api/accounts.h"
#include "results_fixture.h"
#include "support/app_fixture.h"

namespace quarndesk::state {
namespace {

using api::ApiMsg;
using quarndesk::testing::SignedInTest;
using quarndesk::testing::TempHome;
using testing::boom;
using testing::toasts_of;
using V = std::vector<std::string>;

// Feeds replies to handle_result and checks which requests it starts in return, by the names
// started_by collects while its lambda runs. Most tests use the signed-in state of the fixture;
// the sign-in tests first take the connection away and let the reply restore it from the accounts
// file. The loops reuse one state, so where the outcome depends on the page, the tab or a slot,
// that part is set again before each reply. Expected names are compared as ordered lists, so an
// extra, missing or misplaced request fails.
class ReplyRequests : public SignedInTest {};

TEST_F(ReplyRequests, EachReplyStartsExactlyItsFollowUps) {
  struct Case {
    const char* name;
    std::function<ApiMsg()> reply;
    // Empty for a reply that must start nothing, which here means the failures and two successes:
    // a saved configuration and a started symbol sync.
    V started;
  };
  const std::vector<Case> cases = {
      {"started", [] { return ApiMsg::StrategyStarted{std::string("ok")}; }, {"StrategiesOverview", "StrategyNames"}},
      {"stopped", [] { return ApiMsg::StrategyStopped{std::string("ok")}; }, {"StrategiesOverview", "StrategyNames"}},
      {"all stopped", [] { return ApiMsg::AllStrategiesStopped{std::string("ok")}; }, {"StrategiesOverview", "StrategyNames"}},
      {"stop failed", [] { return ApiMsg::StrategyStopped{boom()}; }, {}},
      {"deleted", [] { return ApiMsg::StrategyDeleted{"alpha", base::Status{}}; }, {"StrategiesOverview", "StrategyNames"}},
      {"delete failed", [] { return ApiMsg::StrategyDeleted{"alpha", boom()}; }, {}},
      {"events synced", [] { return ApiMsg::EventsSynced{base::Status{}}; }, {"Events"}},
      {"event sync failed", [] { return ApiMsg::EventsSynced{boom()}; }, {}},
      {"job cancelled", [] { return ApiMsg::JobCancelled{base::Status{}}; }, {"TrainingJobs"}},
      {"job cancel failed", [] { return ApiMsg::JobCancelled{boom()}; }, {}},
      {"model activated", [] { return ApiMsg::ModelActivated{base::Status{}}; }, {"Models"}},
      {"activation failed", [] { return ApiMsg::ModelActivated{boom()}; }, {}},
      {"config saved", [] { return ApiMsg::ConfigSaved{"alpha", base::Status{}}; }, {}},
      {"symbol sync", [] { return ApiMsg::SymbolSyncStarted{std::string("queued")}; }, {}},
  };
  // Away from the dashboard, whose list is not loaded (the dashboard's own reload is below).
  state.page = Page::Strategies;
  // The state is not reset between cases, so a reload may not be skipped because the same one was
  // just asked for: "stopped" expects the same two names that "started" has already caused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(started_by([&] { handle_result(state, c.reply()); }), c.started);
  }
}

// A start, stop or stop-all that succeeded changes what the dashboard lists as running: its
// active strategies are asked for again (the slot emptied, as its refresh does) when that list
// was loaded or the dashboard is the page shown; never after a failure, and never the broker
// statuses.
TEST_F(ReplyRequests, AStartOrStopReloadsTheDashboardsActiveStrategies) {
  using Active = Loadable<api::RecordList<api::StrategyOverview>>;
  const struct Reply {
    const char* name;
    // Called once for each of the seven places below, so each run gets a message of its own.
    std::function<ApiMsg()> make;
    bool ok;
  } replies[] = {
      {"started", [] { return ApiMsg::StrategyStarted{std::string("ok")}; }, true},
      {"stopped", [] { return ApiMsg::StrategyStopped{std::string("ok")}; }, true},
      {"all stopped", [] { return ApiMsg::AllStrategiesStopped{std::string("ok")}; }, true},
      {"start failed", [] { return ApiMsg::StrategyStarted{boom()}; }, false},
      {"stop failed", [] { return ApiMsg::StrategyStopped{boom()}; }, false},
      {"stop all failed", [] { return ApiMsg::AllStrategiesStopped{boom()}; }, false},
  };
  const struct Where {
    const char* name;
    Page page;
    // Called before the reply to fill the slot and again afterwards, as the model of what an
    // untouched slot looks like.
    std::function<Active()> active;
    bool reloads;  // after a success
  } wheres[] = {
      {"dashboard shown, list loaded", Page::Dashboard, [] { return Active::loaded({}); }, true},
      {"dashboard shown, list loading", Page::Dashboard, [] { return Active{}; }, true},
      {"dashboard shown, list failed", Page::Dashboard, [] { return Active::failed("HTTP 500: x"); }, true},
      {"strategies shown, list loaded", Page::Strategies, [] { return Active::loaded({}); }, true},
      {"executions shown, list loaded", Page::Executions, [] { return Active::loaded({}); }, true},
      {"strategies shown, list never loaded", Page::Strategies, [] { return Active{}; }, false},
      {"strategies shown, list failed", Page::Strategies, [] { return Active::failed("HTTP 500: x"); }, false},
  };
  for (const Reply& r : replies) {
    for (const Where& w : wheres) {
      SCOPED_TRACE(std::string(r.name) + ", " + w.name);
      // Page, slot and summary are all set again for each pair, because a reload in the pair
      // before has emptied the slot.
      state.page = w.page;
      state.dashboard.active = w.active();
      state.dashboard.summary = api::summarise_active({});
      // Ties the summary to the list now in the slot, as if it had been computed from it. Without
      // this, the later check that the tie was reset to 0 could pass on a value nobody had set.
      state.dashboard.summary_of = state.dashboard.active.version();
      // Both conditions are needed. A successful stop with the strategies page shown and the list
      // never loaded expects two names; the same stop with the dashboard shown expects three.
      const bool reload = r.ok && w.reloads;
      V want;
      if (r.ok) want = {"StrategiesOverview", "StrategyNames"};
      // Added last because the comparison is ordered: the dashboard's request comes after the two
      // for the strategies page.
      if (reload) want.push_back("ActiveStrategies");
      EXPECT_EQ(started_by([&] { handle_result(state, r.make()); }), want);
      if (reload) {
        EXPECT_TRUE(state.dashboard.active.is_empty());
        EXPECT_EQ(state.dashboard.summary_of, 0u) << "no summary tied to the emptied list";
      } else {
        // Loaded and failed are compared separately, which covers the empty slot too: it is the
        // one where both are false.
        EXPECT_EQ(state.dashboard.active.is_loaded(), w.active().is_loaded());
        EXPECT_EQ(state.dashboard.active.is_failed(), w.active().is_failed());
      }
    }
  }
}

TEST_F(ReplyRequests, ReloadsEmptyTheirSlotsButACancelledJobKeepsTheListShown) {
  state.strategies.overview = Loadable<api::RecordList<api::StrategyOverview>>::loaded({});
  state.events.list = Loadable<api::RecordList<api::Event>>::loaded({});
  // Two records, so the size checked at the end shows that this very list was kept and not merely
  // that something is loaded.
  state.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::loaded(std::vector<api::TrainingJobRecord>(2));
  // The names returned are not used here; only what the replies leave in the slots is checked.
  started_by([&] {
    handle_result(state, ApiMsg::StrategyStopped{std::string("ok")});
    handle_result(state, ApiMsg::EventsSynced{base::Status{}});
    handle_result(state, ApiMsg::JobCancelled{base::Status{}});
  });
  EXPECT_TRUE(state.strategies.overview.is_empty());
  EXPECT_TRUE(state.events.list.is_empty());
  // ASSERT, because the next line reads through value(), which needs a loaded slot.
  ASSERT_TRUE(state.training.jobs.is_loaded());
  EXPECT_EQ(state.training.jobs.value()->size(), 2u);
}

TEST_F(ReplyRequests, ACreateLoadsTheCurrentTabOnlyWhenItIsEmpty) {
  struct Case {
    const char* name;
    TrainingTab tab;
    bool loaded;
    V started;
  };
  const Case cases[] = {
      {"datasets empty", TrainingTab::Datasets, false, {"Datasets"}},
      {"datasets loaded", TrainingTab::Datasets, true, {}},
      {"jobs empty", TrainingTab::Jobs, false, {"TrainingJobs"}},
      {"models empty", TrainingTab::Models, false, {"Models", "ModelCatalogLoaded"}},
      {"models loaded", TrainingTab::Models, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole training state, so lists loaded for one case do not make the next one
    // look loaded.
    state.training = TrainingState{};
    state.training.tab = c.tab;
    // All three lists are filled or none, so in the empty cases the other tabs are empty as well,
    // and yet only the current tab's list is asked for. The catalog is not filled in either case:
    // "models loaded" expects no request, so the catalog is fetched along with an empty model list
    // and not for its own sake.
    if (c.loaded) {
      state.training.datasets = Loadable<api::RecordList<api::DatasetRecord>>::loaded({});
      state.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::loaded({});
      state.training.models = Loadable<api::RecordList<api::ModelVersionRecord>>::loaded({});
    }
    EXPECT_EQ(started_by([&] { handle_result(state, ApiMsg::JobCreated{base::Status{}}); }), c.started);
    // A failed create starts nothing on any of these tabs, even where the success just before it
    // did.
    EXPECT_EQ(started_by([&] { handle_result(state, ApiMsg::JobCreated{boom()}); }), V{});
  }
}

// Sign-in replies read the accounts file that the sign-in wrote, in a temporary HOME.
class SignInReply : public SignedInTest {
 protected:
  // The base runs first, since the lines after it use its state and server. The connection is then
  // dropped, so one found after the reply can only have come from the saved account.
  void SetUp() override {
    SignedInTest::SetUp();
    state.connection.reset();
    // The form as it stands while a sign-in is under way: filled in, with the status still
    // connecting.
    state.login = LoginForm{server->base_url(), "demo", "demo", LoginStatus{LoginStatus::Connecting{}}};
  }
  // A member of the fixture, which googletest creates anew for each test, so an account saved by
  // one test is not found by the other.
  TempHome home;
};

TEST_F(SignInReply, RestoresTheSavedConnectionAndLoadsTheCurrentPage) {
  // Writes the accounts file that the reply depends on. The SignedIn message carries only a
  // status, so the address and authorization checked below have to be read back from that file.
  ASSERT_TRUE(api::accounts::sign_in(server->base_url(), "demo", "demo", quarndesk::testing::test_tweaks()));
  V started = started_by([&] { handle_result(state, ApiMsg::SignedIn{base::Status{}}); });
  EXPECT_EQ(started, (V{"ActiveStrategies", "KiteStatusLoaded", "ShoonyaStatusLoaded"}));
  // The form goes when the connection comes; the failing test below expects the opposite pair, a
  // form and no connection.
  EXPECT_FALSE(state.login);
  ASSERT_TRUE(state.connection);
  EXPECT_EQ(state.connection->base_url, server->base_url());
  EXPECT_EQ(state.connection->authorization, server->authorization());
  EXPECT_EQ(toasts_of(state), V{"ok: connected"});
}

// The reply reports success but nothing can be restored from it. The handler must then leave the
// connection unset, start no requests, and turn the form's connecting status into an error.
TEST_F(SignInReply, AnUnreadableSavedAccountKeepsTheLoginFormWithAnError) {
  // Nothing was saved under this HOME: the restore finds no active account.
  V started = started_by([&] { handle_result(state, ApiMsg::SignedIn{base::Status{}}); });
  EXPECT_EQ(started, V{});
  EXPECT_FALSE(state.connection);
  ASSERT_TRUE(state.login) << "the user must be able to try again";
  // error() gives a null pointer when the status is not an error, so this is asserted before the
  // text is read through it.
  ASSERT_NE(state.login->status.error(), nullptr);
  EXPECT_EQ(*state.login->status.error(), "signed in, but the saved account could not be read");
  // What was typed stays in the form, and the error is shown there alone, without a toast.
  EXPECT_EQ(state.login->url, server->base_url());
  EXPECT_EQ(state.login->username, "demo");
  EXPECT_TRUE(state.toasts.toasts.empty());
}

}  // namespace
}  // namespace quarndesk::state
