// Create replies of the training forms go to the form of their own kind; the other replies of
// the page and of the symbol and event syncs.

#include <gtest/gtest.h>

#include "results_fixture.h"

namespace quarndesk::state {
namespace {

using api::ApiMsg;
using testing::boom;
using testing::kBoom;
using testing::toasts_of;

// The state the page is in when the reply arrives. The Submitting variants differ from their plain
// ones in the form's submitting flag alone, and that flag decides whether a success closes the
// form: DatasetOk closes DatasetSubmitting but leaves Dataset open.
enum class Open { None, Dataset, DatasetSubmitting, Job, JobSubmitting };
enum class Reply { DatasetOk, DatasetFailed, JobOk, JobFailed };

// What is left open afterwards: "none", "dataset" or "job", with the form's error and flag.
struct FormView {
  // An empty {} in the case table therefore means that no form is left open.
  std::string kind = "none";
  std::optional<std::string> error;
  bool submitting = false;
  std::string name;  // the dataset name or the job's model name, to see the typing survive
  bool operator==(const FormView&) const = default;
};

// Flattens the optional form into one comparable value. Whatever is not a DatasetForm is read with
// std::get<JobForm>, which throws for any other alternative, so a further kind of form needs a
// branch of its own here.
FormView view_of(const AppState& s) {
  FormView v;
  if (!s.training.form) return v;
  if (const auto* d = std::get_if<DatasetForm>(&*s.training.form)) {
    return {"dataset", d->error, d->submitting, d->name};
  }
  const auto& j = std::get<JobForm>(*s.training.form);
  return {"job", j.error, j.submitting, j.model_name};
}

// Writes the form straight into the state instead of submitting it, so no request goes out and the
// submitting flag is set by hand. Open::None relies on the default state having no form.
void open(AppState& s, Open which) {
  switch (which) {
    case Open::None: break;
    case Open::Dataset:
    case Open::DatasetSubmitting: {
      DatasetForm f;
      f.name = "d1";
      f.submitting = which == Open::DatasetSubmitting;
      s.training.form = f;
      break;
    }
    case Open::Job:
    case Open::JobSubmitting: {
      JobForm f;
      f.model_name = "m1";
      f.submitting = which == Open::JobSubmitting;
      s.training.form = f;
      break;
    }
  }
}

// All four enumerators return inside the switch; the return after it is there for the compiler,
// which cannot assume that an enum holds a listed value.
ApiMsg reply(Reply r) {
  switch (r) {
    case Reply::DatasetOk: return ApiMsg::DatasetCreated{base::Status{}};
    case Reply::DatasetFailed: return ApiMsg::DatasetCreated{boom()};
    case Reply::JobOk: return ApiMsg::JobCreated{base::Status{}};
    case Reply::JobFailed: return ApiMsg::JobCreated{boom()};
  }
  return ApiMsg::JobCreated{base::Status{}};
}

// Each row opens a form, feeds one reply to handle_result and compares both the form and the
// toasts. A failure of the form's own kind lands in the form with no toast, while one of the other
// kind, or with no form open, becomes a toast.
TEST(CreateReplies, GoToTheFormOfTheirOwnKind) {
  struct Case {
    const char* name;
    Open open;
    Reply reply;
    FormView after;
    std::vector<std::string> toasts;
  };
  const std::string e = "error: " + kBoom;
  const Case cases[] = {
      {"dataset created closes the submitted dataset form", Open::DatasetSubmitting, Reply::DatasetOk, {}, {"ok: dataset created"}},
      {"job created closes the submitted job form", Open::JobSubmitting, Reply::JobOk, {}, {"ok: job created"}},
      {"dataset failure returns its form to editing", Open::DatasetSubmitting, Reply::DatasetFailed,
       {"dataset", kBoom, false, "d1"}, {}},
      {"job failure returns its form to editing", Open::JobSubmitting, Reply::JobFailed, {"job", kBoom, false, "m1"}, {}},
      // A reply of the other kind leaves the open form as the user left it.
      {"job failure with the dataset form open", Open::DatasetSubmitting, Reply::JobFailed,
       {"dataset", std::nullopt, true, "d1"}, {e}},
      {"dataset failure with the job form open", Open::Job, Reply::DatasetFailed, {"job", std::nullopt, false, "m1"}, {e}},
      {"dataset created with the job form open", Open::JobSubmitting, Reply::DatasetOk,
       {"job", std::nullopt, true, "m1"}, {"ok: dataset created"}},
      // A form opened after the submission holds new typing: a success does not close it.
      {"dataset created with a new dataset form open", Open::Dataset, Reply::DatasetOk,
       {"dataset", std::nullopt, false, "d1"}, {"ok: dataset created"}},
      // Closed meanwhile: the failure is still told.
      {"failure with no form open", Open::None, Reply::JobFailed, {}, {e}},
      {"success with no form open", Open::None, Reply::DatasetOk, {}, {"ok: dataset created"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each row, because toasts left by an earlier row would break the comparison
    // of the whole list.
    AppState s = default_app_state();
    open(s, c.open);
    handle_result(s, reply(c.reply));
    EXPECT_EQ(view_of(s), c.after) << "left: " << view_of(s).kind;
    EXPECT_EQ(toasts_of(s), c.toasts);
  }
}

// The default state has no connection, so the success arrives while signed out; the dataset list
// must still be empty after it.
TEST(CreateReplies, SignedOutSuccessRequestsNothingAndKeepsTheLists) {
  AppState s = default_app_state();
  open(s, Open::DatasetSubmitting);
  handle_result(s, reply(Reply::DatasetOk));
  EXPECT_TRUE(s.training.datasets.is_empty());
}

TEST(OutcomeToasts, SyncsClearTheirFlagsWhateverTheOutcome) {
  struct Case {
    const char* name;
    std::function<ApiMsg(bool)> reply;
    const char* text;
    std::function<bool(const AppState&)> flag;
  };
  // The flag function picks out what the reply has to clear. Cancelling a job and activating a
  // model have no such flag in this test, so theirs returns a constant false and the toast is what
  // those rows check.
  const std::vector<Case> cases = {
      {"symbol sync",
       [](bool ok) {
         // Both arms are wrapped in the same Result type because the conditional operator needs a
         // common one. The value "queued" does not reach the toast, which reads "ok: sync
         // started".
         return ApiMsg::SymbolSyncStarted{ok ? base::Result<std::string>(std::string("queued")) : base::Result<std::string>(boom())};
       },
       "sync started", [](const AppState& s) { return s.symbols.syncing; }},
      {"event sync", [](bool ok) { return ApiMsg::EventsSynced{ok ? base::Status{} : base::Status{boom()}}; }, "events synced",
       [](const AppState& s) { return s.events.syncing; }},
      {"job cancelled", [](bool ok) { return ApiMsg::JobCancelled{ok ? base::Status{} : base::Status{boom()}}; },
       "job cancelled", [](const AppState&) { return false; }},
      {"model activated", [](bool ok) { return ApiMsg::ModelActivated{ok ? base::Status{} : base::Status{boom()}}; },
       "model activated", [](const AppState&) { return false; }},
  };
  for (const Case& c : cases) {
    for (bool ok : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (ok ? " ok" : " failed"));
      AppState s = default_app_state();
      // Both flags start as true, so a false afterwards shows that the handler cleared it and not
      // that it was never set.
      s.symbols.syncing = true;
      s.events.syncing = true;
      handle_result(s, c.reply(ok));
      EXPECT_FALSE(c.flag(s));
      EXPECT_EQ(toasts_of(s), std::vector<std::string>{ok ? std::string("ok: ") + c.text : "error: " + kBoom});
    }
  }
}

TEST(SearchReplies, OnlyTheLastQueryStartedFillsTheResults) {
  struct Case {
    const char* echo;
    const char* expected;
  };
  // The echoed query must equal last_query exactly: a prefix, another case, a trailing space and
  // an empty text all count as replies to a different search and leave the slot empty.
  const Case cases[] = {{"abc", "loaded"}, {"ab", "empty"}, {"ABC", "empty"}, {"abc ", "empty"}, {"", "empty"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echo);
    AppState s = default_app_state();
    s.symbols.last_query = "abc";
    handle_result(s, ApiMsg::SymbolSearchResults{c.echo, api::RecordList<api::SymbolMeta>(std::vector<api::SymbolMeta>(2))});
    EXPECT_EQ(testing::slot_of(s.symbols.results), c.expected);
  }
  // A failure for the current query shows as the failed search.
  AppState s = default_app_state();
  s.symbols.last_query = "abc";
  handle_result(s, ApiMsg::SymbolSearchResults{"abc", boom()});
  EXPECT_EQ(testing::slot_of(s.symbols.results), kBoom);
}

TEST(SignInReplies, FailureGoesIntoTheLoginFormOrNowhere) {
  AppState s = default_app_state();
  s.login = LoginForm{"http://h", "u", "p", LoginStatus{LoginStatus::Connecting{}}};
  handle_result(s, ApiMsg::SignedIn{base::Err("HTTP 401: unauthorized")});
  ASSERT_TRUE(s.login);
  // error() gives a pointer that is null when the status is not a failure, so this has to be an
  // ASSERT: the next line dereferences it.
  ASSERT_NE(s.login->status.error(), nullptr);
  EXPECT_EQ(*s.login->status.error(), "HTTP 401: unauthorized");
  EXPECT_EQ(s.login->url, "http://h");

  // With no login form open the failure is dropped: it neither opens a form nor raises a toast.
  AppState signed_in = default_app_state();
  handle_result(signed_in, ApiMsg::SignedIn{base::Err("late")});
  EXPECT_FALSE(signed_in.login);
  EXPECT_TRUE(signed_in.toasts.toasts.empty());
}

}  // namespace
}  // namespace quarndesk::state
