// Training and brokers actions: tabs and their requests, the job detail, the create forms with
// their checks and request bodies, a double submit, and copying the login links.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../libs/ui/tests/support/clipboard_fake.h"
#include "actions_fixture.h"
#include "api/bodies.h"
#include "json/decode.h"

namespace quarndesk::testing {
namespace {

namespace tr = state::training;
namespace br = state::brokers;
using state::BrokersAction;
using state::DatasetForm;
using state::JobForm;
using state::Loadable;
using state::TrainingAction;
using state::TrainingTab;
using ui_components::table::Open;
using ui_components::table::Select;

// Runs training and brokers actions through the ActionsTest fixture and checks what each one
// leaves in state, which requests it starts and, once drain() has run, the request line or body
// that went out. Many tests are tables of cases looped over one shared fixture, so each loop
// resets or reopens whatever state the next case depends on. Form tests open a form through
// actions, submit it, then read the error and submitting fields from the form still held in state.
// The sign_out() cases check how much of an action still happens when no request can be made.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

api::TrainingJobRecord job(std::string id) {
  api::TrainingJobRecord j;
  j.id = std::move(id);
  return j;
}

// Form access and setup shared by the training tests. A single slot, state.training.form, holds
// either kind of form or none, so opening one kind replaces the other.
class TrainingActions : public ActionsTest {
 protected:
  // Returns a reference into state, so a test can plant a value such as an old error. std::get
  // throws if the open form is of the other kind, which fails the test instead of reading the
  // wrong fields.
  DatasetForm& dataset_form() { return std::get<DatasetForm>(state.training.form.value()); }
  JobForm& job_form() { return std::get<JobForm>(state.training.form.value()); }

  // Starts with NewDataset, which replaces any open form, so a loop can call this for each case
  // without carrying over the last one's text or error.
  void open_dataset_form(std::string name, std::string spec) {
    act(TrainingAction{tr::NewDataset{}});
    act(TrainingAction{tr::SetDatasetName{std::move(name)}});
    act(TrainingAction{tr::SetDatasetSpec{std::move(spec)}});
  }
  // Fills every field through its own action, as typing would. Values are passed untrimmed, which
  // lets cases use blanks such as " " to reach the checks in SubmitJob.
  void open_job_form(std::string dataset, std::string model, std::string purpose, std::string hyper) {
    act(TrainingAction{tr::NewJob{}});
    act(TrainingAction{tr::SetJobDatasetId{std::move(dataset)}});
    act(TrainingAction{tr::SetJobModelName{std::move(model)}});
    act(TrainingAction{tr::SetJobPurpose{std::move(purpose)}});
    act(TrainingAction{tr::SetJobHyperparameters{std::move(hyper)}});
  }
  // A slot loaded with an empty list is still loaded: is_empty() means nothing has been fetched,
  // not that there are no rows. That is why {} is enough here to stop SelectTab from asking.
  void load_all_tabs() {
    state.training.datasets = Loadable<api::RecordList<api::DatasetRecord>>::loaded({});
    state.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::loaded({});
    state.training.models = Loadable<api::RecordList<api::ModelVersionRecord>>::loaded({});
    state.training.catalog = Loadable<api::ModelCatalog>::loaded({});
  }
};

TEST_F(TrainingActions, SelectTabAsksForItsDataOnlyWhenEmpty) {
  struct Case {
    const char* name;
    TrainingTab tab;
    bool loaded;
    bool failed;
    Names requests;
  };
  // A failed slot does not count as empty, so jobs_failed expects no request: coming back to the
  // tab does not retry, and Refresh is the action that reloads. Models has two slots to fill and
  // so asks twice, in this order.
  const Case cases[] = {
      {"datasets_empty", TrainingTab::Datasets, false, false, {"Datasets"}},
      {"datasets_loaded", TrainingTab::Datasets, true, false, {}},
      {"jobs_empty", TrainingTab::Jobs, false, false, {"TrainingJobs"}},
      {"jobs_failed", TrainingTab::Jobs, false, true, {}},
      {"models_empty_bring_the_catalogue", TrainingTab::Models, false, false, {"Models", "ModelCatalogLoaded"}},
      {"models_loaded", TrainingTab::Models, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from fresh slots; otherwise those loaded for datasets_loaded would still be
    // there for jobs_empty and suppress its request.
    state.training = state::TrainingState{};
    if (c.loaded) load_all_tabs();
    if (c.failed) state.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::failed("HTTP 500: x");
    EXPECT_EQ(requests_of(TrainingAction{tr::SelectTab{c.tab}}), c.requests);
    EXPECT_EQ(state.training.tab, c.tab);
  }
}

TEST_F(TrainingActions, RefreshEmptiesAndReloadsTheCurrentTab) {
  struct Case {
    TrainingTab tab;
    Names requests;
  };
  const Case cases[] = {
      {TrainingTab::Datasets, {"Datasets"}},
      {TrainingTab::Jobs, {"TrainingJobs"}},
      {TrainingTab::Models, {"Models", "ModelCatalogLoaded"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tab));
    // Loads every slot again because the previous round's Refresh emptied one of them, and the
    // checks below need the other tabs to start out loaded.
    load_all_tabs();
    state.training.tab = c.tab;
    EXPECT_EQ(requests_of(TrainingAction{tr::Refresh{}}), c.requests);
    // Each line compares emptiness with whether this is the current tab, so one set of checks
    // covers all rounds: with Jobs current, jobs must be empty while datasets and models must not.
    EXPECT_EQ(state.training.datasets.is_empty(), c.tab == TrainingTab::Datasets);
    EXPECT_EQ(state.training.jobs.is_empty(), c.tab == TrainingTab::Jobs);
    EXPECT_EQ(state.training.models.is_empty(), c.tab == TrainingTab::Models);
    EXPECT_TRUE(state.training.catalog.is_loaded()) << "the catalogue keeps its content until the reply";
  }
}

TEST_F(TrainingActions, RefreshSignedOutEmptiesTheSlotAndAsksNothing) {
  load_all_tabs();
  state.training.tab = TrainingTab::Jobs;
  // Signing out comes after the slots are loaded, so the test can tell the emptied jobs slot from
  // the datasets slot that Refresh leaves alone.
  sign_out();
  act(TrainingAction{tr::Refresh{}});
  EXPECT_TRUE(state.training.jobs.is_empty());
  EXPECT_TRUE(state.training.datasets.is_loaded());
}

TEST_F(TrainingActions, OpeningAJobRowFetchesThatJobEveryTime) {
  state.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::loaded({job("job-1"), job("job 2")});
  // Open carries a zero-based row, so Open{1} picks the second job, "job 2". Its id has a space to
  // show further down that the query is escaped as job%202.
  EXPECT_EQ(requests_of(TrainingAction{tr::JobsTable{Open{1}}}), Names{"TrainingJob"});
  EXPECT_EQ(state.training.selected_job, "job 2");
  EXPECT_TRUE(state.training.job.is_empty());

  state.training.job = Loadable<api::TrainingJobRecord>::loaded(job("job 2"));
  act(TrainingAction{tr::JobsTable{Open{1}}});
  EXPECT_TRUE(state.training.job.is_empty()) << "the same job is fetched again";
  drain();
  EXPECT_EQ(request_lines(), Names{"GET /api/models/job?id=job%202"});

  // Row 2 is one past the end of the two-job list. It must ask for nothing and leave the earlier
  // selection in place.
  EXPECT_EQ(requests_of(TrainingAction{tr::JobsTable{Open{2}}}), Names{});
  EXPECT_EQ(state.training.selected_job, "job 2");
}

TEST_F(TrainingActions, OpenJobById) {
  EXPECT_EQ(requests_of(TrainingAction{tr::OpenJob{"job-7"}}), Names{"TrainingJob"});
  EXPECT_EQ(state.training.selected_job, "job-7");
  // Without a connection the selection still moves to job-8, while the detail slot stays empty, so
  // no other job's detail is shown under the new id.
  sign_out();
  act(TrainingAction{tr::OpenJob{"job-8"}});
  EXPECT_EQ(state.training.selected_job, "job-8");
  EXPECT_TRUE(state.training.job.is_empty());
}

TEST_F(TrainingActions, OtherTablesOnlyMove) {
  state.training.datasets = Loadable<api::RecordList<api::DatasetRecord>>::loaded({api::DatasetRecord{}});
  EXPECT_EQ(requests_of(TrainingAction{tr::DatasetsTable{Open{0}}}), Names{});
  // Selecting a row changes only the table's own state, which lives in state.models_table and not
  // in state.training.
  EXPECT_EQ(requests_of(TrainingAction{tr::ModelsTable{Select{2}}}), Names{});
  EXPECT_EQ(state.models_table.selected, 2u);
}

TEST_F(TrainingActions, FormsOpenReplaceAndClose) {
  act(TrainingAction{tr::NewDataset{}});
  dataset_form().name = "half typed";
  act(TrainingAction{tr::NewDataset{}});
  EXPECT_EQ(dataset_form().name, "") << "a new form starts empty";
  act(TrainingAction{tr::NewJob{}});
  EXPECT_TRUE(std::holds_alternative<JobForm>(*state.training.form));
  act(TrainingAction{tr::CloseForm{}});
  EXPECT_FALSE(state.training.form);
}

TEST_F(TrainingActions, FieldEditsReachOnlyAFormOfTheirKind) {
  open_dataset_form("d", "{}");
  // Edits meant for a job form arrive while a dataset form is open. They must be dropped without
  // changing its fields or replacing it.
  act(TrainingAction{tr::SetJobDatasetId{"x"}});
  act(TrainingAction{tr::SetJobModelName{"x"}});
  act(TrainingAction{tr::SetJobPurpose{"x"}});
  act(TrainingAction{tr::SetJobHyperparameters{"x"}});
  EXPECT_EQ(dataset_form().name, "d");
  EXPECT_EQ(dataset_form().spec, "{}");

  open_job_form("ds", "m", "p", "{}");
  act(TrainingAction{tr::SetDatasetName{"x"}});
  act(TrainingAction{tr::SetDatasetSpec{"x"}});
  const JobForm& f = job_form();
  EXPECT_EQ(f.dataset_id, "ds");
  EXPECT_EQ(f.model_name, "m");
  EXPECT_EQ(f.purpose, "p");
  EXPECT_EQ(f.hyperparameters, "{}");

  // With no form open, an edit must not create one.
  act(TrainingAction{tr::CloseForm{}});
  act(TrainingAction{tr::SetDatasetName{"dropped"}});
  EXPECT_FALSE(state.training.form);
}

TEST_F(TrainingActions, DatasetChecksComeFirstAndSendNothing) {
  struct Case {
    const char* name;
    std::string dataset_name;
    std::string spec;
    std::string error_prefix;
  };
  // Spec errors end with the JSON parser's own text, so cases compare only the start. The name is
  // checked first: an empty name with the broken spec "{" reports the name. A blank spec is an
  // error here, unlike blank hyperparameters in a job, which become an empty object.
  const Case cases[] = {
      {"empty_name", "", "{}", "name is required"},
      {"name_of_spaces", " \t ", "{}", "name is required"},
      {"name_checked_before_spec", "", "{", "name is required"},
      {"blank_spec", "d", "  ", "invalid spec JSON: "},
      {"spec_cut_short", "d", R"({"symbols": [)", "invalid spec JSON: "},
      {"spec_with_more_after_it", "d", "{} []", "invalid spec JSON: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_dataset_form(c.dataset_name, c.spec);
    EXPECT_EQ(requests_of(TrainingAction{tr::SubmitDataset{}}), Names{});
    ASSERT_TRUE(dataset_form().error);
    EXPECT_TRUE(dataset_form().error->starts_with(c.error_prefix)) << *dataset_form().error;
    EXPECT_FALSE(dataset_form().submitting);
  }
  // Checks one whole message, prefix plus parser text, since the cases above would accept anything
  // after the prefix.
  open_dataset_form("d", "");
  act(TrainingAction{tr::SubmitDataset{}});
  EXPECT_EQ(dataset_form().error, "invalid spec JSON: " + json::parse("").error());
}

TEST_F(TrainingActions, DatasetSubmitSendsTheNameAsTypedAndTheSpecValue) {
  open_dataset_form(" d2 ", R"( {"symbols": ["INFY"], "days": 30} )");
  // Plants an error from an earlier attempt to show that a submit passing the checks clears it.
  dataset_form().error = "name is required";
  act(TrainingAction{tr::SubmitDataset{}});
  EXPECT_FALSE(dataset_form().error);
  EXPECT_TRUE(dataset_form().submitting);
  drain();
  auto req = only_request("/api/models/datasets");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->method, "POST");
  // Trimming serves only the check for a blank name; " d2 " is sent with its spaces. The spec goes
  // out as a parsed value, so its spacing is lost and days comes before symbols.
  EXPECT_EQ(req->body, api::json_body(parse(R"({"name":" d2 ","spec":{"days":30,"symbols":["INFY"]}})")));
}

TEST_F(TrainingActions, DoubleSubmitCreatesOnce) {
  struct Case {
    const char* name;
    std::function<void()> open;
    TrainingAction submit;
    const char* reply;
  };
  const Case cases[] = {
      {"dataset", [&] { open_dataset_form("d", "{}"); }, TrainingAction{tr::SubmitDataset{}}, "DatasetCreated"},
      {"job", [&] { open_job_form("ds-1", "m", "", ""); }, TrainingAction{tr::SubmitJob{}}, "JobCreated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    // Both submits run with no drain() between them, so the second meets a form still waiting for
    // its reply and must start nothing.
    EXPECT_EQ(started_by([&] {
                act(c.submit);
                act(c.submit);
              }),
              Names{c.reply});
  }
}

TEST_F(TrainingActions, SubmitSignedOutChecksButDoesNotStickInSubmitting) {
  sign_out();
  open_dataset_form("d", "{}");
  dataset_form().error = "name is required";
  act(TrainingAction{tr::SubmitDataset{}});
  EXPECT_FALSE(dataset_form().error);
  EXPECT_FALSE(dataset_form().submitting) << "no reply would ever end it";

  // The same form is used for both submits: the first fails on the missing dataset id, then
  // filling that one field is enough for the second to pass and clear the error.
  open_job_form("", "m", "", "");
  act(TrainingAction{tr::SubmitJob{}});
  EXPECT_EQ(job_form().error, "dataset id and model name are required");
  act(TrainingAction{tr::SetJobDatasetId{"ds"}});
  act(TrainingAction{tr::SubmitJob{}});
  EXPECT_FALSE(job_form().error);
  EXPECT_FALSE(job_form().submitting);
}

TEST_F(TrainingActions, JobChecksComeFirstAndSendNothing) {
  struct Case {
    const char* name;
    std::string dataset;
    std::string model;
    std::string hyper;
    std::string error_prefix;
  };
  const char* kRequired = "dataset id and model name are required";
  // The required-fields message wins over a JSON error: dataset " " with hyperparameters "{"
  // reports the missing field. Spaces alone count as missing for both the dataset id and the model
  // name.
  const Case cases[] = {
      {"no_dataset", "", "m", "", kRequired},
      {"model_of_spaces", "ds", "  ", "", kRequired},
      {"required_before_hyperparameters", " ", "m", "{", kRequired},
      {"hyperparameters_cut_short", "ds", "m", R"({"lr": )", "invalid hyperparameters JSON: "},
      {"hyperparameters_a_bare_word", "ds", "m", "fast", "invalid hyperparameters JSON: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_job_form(c.dataset, c.model, "", c.hyper);
    EXPECT_EQ(requests_of(TrainingAction{tr::SubmitJob{}}), Names{});
    ASSERT_TRUE(job_form().error);
    EXPECT_TRUE(job_form().error->starts_with(c.error_prefix)) << *job_form().error;
    EXPECT_GT(job_form().error->size(), c.error_prefix.size() - 1);
    EXPECT_FALSE(job_form().submitting);
  }
}

TEST_F(TrainingActions, JobSubmitSendsTheTextsAsTypedAndTheHyperparameters) {
  struct Case {
    const char* name;
    std::string purpose;
    std::string hyper;
    std::string body;
  };
  // Blank hyperparameters are sent as {}, and any other text is sent as the JSON value it parses
  // to, which need not be an object: "[1]" goes out as an array. The spaces in " ds-1" and "lstm "
  // are kept.
  const Case cases[] = {
      {"blank_hyperparameters_are_an_empty_object", "", " \n ",
       R"({"dataset_id":" ds-1","hyperparameters":{},"model_name":"lstm ","purpose":""})"},
      {"an_array", "entry", "[1]",
       R"({"dataset_id":" ds-1","hyperparameters":[1],"model_name":"lstm ","purpose":"entry"})"},
      {"an_object", "exit", R"({"lr": 0.01, "epochs": 5})",
       R"({"dataset_id":" ds-1","hyperparameters":{"epochs":5,"lr":0.01},"model_name":"lstm ","purpose":"exit"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // only_request expects a single match, so the previous case's POST has to leave the log first.
    server->clear_log();
    open_job_form(" ds-1", "lstm ", c.purpose, c.hyper);
    act(TrainingAction{tr::SubmitJob{}});
    EXPECT_TRUE(job_form().submitting);
    drain();
    auto req = only_request("/api/models/jobs");
    ASSERT_TRUE(req);
    EXPECT_EQ(req->method, "POST");
    EXPECT_EQ(req->body, api::json_body(parse(c.body)));
  }
}

TEST_F(TrainingActions, SubmitOfTheOtherKindDoesNothing) {
  // The job form is left blank on purpose: had SubmitDataset run the job checks by mistake, an
  // error would appear on it.
  open_job_form("", "", "", "");
  EXPECT_EQ(requests_of(TrainingAction{tr::SubmitDataset{}}), Names{});
  EXPECT_FALSE(job_form().error);
  act(TrainingAction{tr::CloseForm{}});
  EXPECT_EQ(requests_of(TrainingAction{tr::SubmitJob{}}), Names{});
  EXPECT_FALSE(state.training.form);
}

TEST_F(TrainingActions, CancelAndActivateSendTheIdAndChangeNothing) {
  // Cancel stops the job whose detail is open, and nothing while none is.
  state.training.selected_job = "job 1";
  // A selected id alone is not enough to cancel; the job's detail must be loaded. Here the slot is
  // empty, and next it holds a failure, and neither sends anything.
  EXPECT_EQ(requests_of(TrainingAction{tr::CancelJob{}}), Names{});
  state.training.job = Loadable<api::TrainingJobRecord>::failed("HTTP 404: no such job");
  EXPECT_EQ(requests_of(TrainingAction{tr::CancelJob{}}), Names{});
  state.training.job = Loadable<api::TrainingJobRecord>::loaded(job("job 1"));
  act(TrainingAction{tr::CancelJob{}});
  act(TrainingAction{tr::ActivateModel{"mv&1"}});
  drain();
  // Sorted, so the test does not depend on which request went out first. The ids are escaped:
  // "mv&1" becomes mv%261, which keeps the & from starting a new query parameter.
  EXPECT_EQ(sorted_request_lines(),
            (Names{"POST /api/models/activate?id=mv%261", "POST /api/models/jobs/cancel?id=job%201"}));
  // The job detail is still loaded at this point, so being signed out is what stops the cancel.
  sign_out();
  EXPECT_EQ(requests_of(TrainingAction{tr::CancelJob{}}), Names{});
  EXPECT_EQ(requests_of(TrainingAction{tr::ActivateModel{"mv"}}), Names{});
}

// ---- brokers

using BrokersActions = ActionsTest;

TEST_F(BrokersActions, RefreshAsksForEverythingInOrder) {
  state.brokers.accounts = Loadable<std::vector<api::BrokerAccounts>>::loaded({});
  // Preloads a login link as well as the accounts, to show that Refresh empties only the accounts
  // and leaves the old link usable until a new one arrives.
  state.brokers.kite_login_url = Loadable<std::string>::loaded("https://kite.example/login");
  EXPECT_EQ(requests_of(BrokersAction{br::Refresh{}}),
            (Names{"Brokers", "KiteStatusLoaded", "ShoonyaStatusLoaded", "KiteLoginUrl", "ShoonyaLoginUrl"}));
  EXPECT_TRUE(state.brokers.accounts.is_empty());
  EXPECT_TRUE(state.brokers.kite_login_url.is_loaded()) << "only the accounts slot is emptied";
}

// Differs from the training Refresh, which empties its slot even when signed out: here the
// accounts already loaded stay.
TEST_F(BrokersActions, RefreshSignedOutKeepsTheAccounts) {
  sign_out();
  state.brokers.accounts = Loadable<std::vector<api::BrokerAccounts>>::loaded({});
  act(BrokersAction{br::Refresh{}});
  EXPECT_TRUE(state.brokers.accounts.is_loaded());
}

TEST_F(BrokersActions, CopyOnlyALoadedLink) {
  struct Case {
    const char* name;
    BrokersAction action;
    Loadable<std::string> kite;
    Loadable<std::string> shoonya;
    bool toast;
  };
  const auto link = Loadable<std::string>::loaded("https://broker.example/login?x=1");
  const auto failed = Loadable<std::string>::failed("HTTP 502: down");
  // In each refused case the other broker's link is loaded, so an action that read the wrong slot
  // would copy it and fail the case. Both loaded cases leave the other slot empty for the same
  // reason.
  const Case cases[] = {
      {"kite_not_loaded", BrokersAction{br::CopyKiteLoginUrl{}}, {}, link, false},
      {"kite_failed", BrokersAction{br::CopyKiteLoginUrl{}}, failed, link, false},
      {"kite_loaded", BrokersAction{br::CopyKiteLoginUrl{}}, link, {}, true},
      {"shoonya_not_loaded", BrokersAction{br::CopyShoonyaLoginUrl{}}, link, {}, false},
      {"shoonya_failed", BrokersAction{br::CopyShoonyaLoginUrl{}}, link, failed, false},
      {"shoonya_loaded", BrokersAction{br::CopyShoonyaLoginUrl{}}, {}, link, true},
  };
  sign_out();  // copying needs no connection
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each case starts the write count afresh, so a copy made by an earlier case
    // cannot be taken for this one's.
    ui::test::ClipboardFake clip;
    state.toasts = {};
    state.brokers.kite_login_url = c.kite;
    state.brokers.shoonya_login_url = c.shoonya;
    act(c.action);
    // An ASSERT, because front() below needs a toast to be there. Refused copies are silent: they
    // give no toast, not even an error.
    ASSERT_EQ(state.toasts.toasts.size(), c.toast ? 1u : 0u);
    if (!c.toast) {
      EXPECT_EQ(clip.board->writes, 0);
      continue;
    }
    const auto& t = state.toasts.toasts.front();
    EXPECT_EQ(t.kind, ui_components::toast::ToastKind::Success);
    EXPECT_EQ(t.text, "copied");
    EXPECT_EQ(clip.board->text, std::optional<std::string>("https://broker.example/login?x=1"));
  }
}

}  // namespace
}  // namespace quarndesk::testing
