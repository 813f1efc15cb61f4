// The training page: the header and tabs, each tab's states and table, the job detail card,
// and the two create forms in their modal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/utf8.h"
#include "state/training_rows.h"
#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/pages.h"
#include "views/training/training.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using state::TrainingTab;
using ui::element::element_id;
using TA = state::TrainingAction;
using V = std::vector<std::string>;

// Wraps a C string as a JSON string, the shape whose display text is the bare string without
// quotes.
json::Value str(const char* s) { return json::Value(std::string(s)); }
// Dereferences the parse result directly, so the text passed in has to be valid JSON.
json::Value parsed_value(const char* text) { return *json::parse(text); }

// Builds an object holding exactly one member, such as {"failed":"out of memory"}. The views show
// such a value as its key alone, so this is how the tests make a status that carries a detail the
// page leaves out.
json::Value one_member(const char* key, json::Value v) {
  json::Value o = json::Value::object();
  o.as_object()->insert_or_assign(key, std::move(v));
  return o;
}

// Purpose and status take any JSON value and pass through RawValue into ShownValue, from which the
// cells and the detail card take their display text. Tests can therefore hand in strings, numbers,
// null or objects.
api::TrainingJobRecord job(std::string id, std::string model, json::Value purpose, json::Value status) {
  api::TrainingJobRecord j;
  j.id = std::move(id);
  j.model_name = std::move(model);
  j.purpose = api::ShownValue::of(json::RawValue::from_value(purpose));
  j.status = api::ShownValue::of(json::RawValue::from_value(status));
  return j;
}

// A dataset's status is a plain string, unlike that of a job or a model, so there is no JSON shape
// to reduce for display.
api::DatasetRecord dataset(std::string id, std::string name, std::string status) {
  api::DatasetRecord d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.status = std::move(status);
  return d;
}

api::ModelVersionRecord model(std::string id, std::string name, std::string version, json::Value status) {
  api::ModelVersionRecord m;
  m.id = std::move(id);
  m.model_name = std::move(name);
  m.version = std::move(version);
  m.status = api::ShownValue::of(json::RawValue::from_value(status));
  return m;
}

// Sets only the page and the tab. The three list slots keep their initial state, which the page
// draws as loading, so a test that wants rows, an error or an empty list must fill the slot
// itself.
AppState on_training(TrainingTab tab) {
  AppState s = test::signed_in();
  s.page = state::Page::Training;
  s.training.tab = tab;
  return s;
}

// The second job has a one-member status, which reads "failed" in the table and on the card. The
// card tests take it as demo_jobs()[1], so the order of the two matters.
std::vector<api::TrainingJobRecord> demo_jobs() {
  return {job("job-1", "nifty-lstm", str("forecast"), str("running")),
          job("job-2", "bank-gbm", str("signal"), one_member("failed", str("out of memory")))};
}

// Lists jobs but opens none: the detail card stays away until a test sets selected_job, and its
// content then depends on the separate job slot.
AppState with_jobs() {
  AppState s = on_training(TrainingTab::Jobs);
  s.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::loaded(demo_jobs());
  return s;
}

AppState with_datasets() {
  AppState s = on_training(TrainingTab::Datasets);
  s.training.datasets = Loadable<api::RecordList<api::DatasetRecord>>::loaded(
      {dataset("ds-1", "nifty minute bars", "ready"), dataset("ds-2", "bank news", "building")});
  return s;
}

// The page alone, built in its own arena.
struct TrainingPage : test::Tree {
  explicit TrainingPage(const AppState& s)
      : Tree([&](ui::element::Arena& a) { return views::training::view(a, s, ui::runtime::dark_theme()); }) {}
  // What typing "x" into the input with this id raises.
  std::optional<Action> typed(std::string_view a, std::string_view b) const { return edit(a, b, "x"); }
};

TEST(TrainingPage, HeaderTabsAndCreateButtonPerTab) {
  struct Case {
    TrainingTab tab;
    // Empty for a tab that offers nothing to create.
    std::optional<Action> create;
  };
  const Case cases[] = {{TrainingTab::Datasets, Action(TA::NewDataset{})},
                        {TrainingTab::Jobs, Action(TA::NewJob{})},
                        {TrainingTab::Models, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tab));
    TrainingPage p(on_training(c.tab));
    EXPECT_TRUE(p.has("training"));
    EXPECT_EQ(test::press(p.find("refresh")), Action(TA::Refresh{}));
    // Pressing an element that was not found gives nullopt, which is what the Models case expects.
    // The next check looks for the label as well, so a create button that is drawn but does
    // nothing would still fail there.
    EXPECT_EQ(test::press(p.find("create")), c.create);
    EXPECT_EQ(p.has("create"), c.create.has_value());
    const std::pair<const char*, TrainingTab> tabs[] = {
        {"datasets", TrainingTab::Datasets}, {"jobs", TrainingTab::Jobs}, {"models", TrainingTab::Models}};
    // Pressing a tab raises SelectTab for that tab even when it is the one already open.
    for (const auto& [label, tab] : tabs) {
      EXPECT_EQ(test::press(p.find("training-tabs", "tab", label)), Action(TA::SelectTab{tab})) << label;
    }
    EXPECT_NE(p.find("training-tabs", "pill"), nullptr);
    EXPECT_EQ(p.find("page-scroll"), nullptr) << "the tables scroll themselves";
  }
}

TEST(TrainingPage, EachTabShowsLoadingFailedOrEmpty) {
  struct Case {
    TrainingTab tab;
    const char* title;
    const char* hint;
  };
  const Case cases[] = {{TrainingTab::Datasets, "no datasets", "create one to get started"},
                        {TrainingTab::Jobs, "no training jobs", "create one to get started"},
                        {TrainingTab::Models, "no models", "train a job to produce one"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    AppState s = on_training(c.tab);
    // One state is taken through three stages: untouched slots show loading, then failed slots,
    // then loaded but empty ones. A list that has loaded with no rows must not look like one still
    // on its way.
    EXPECT_TRUE(TrainingPage(s).has("loading..."));

    // The other tabs' slots do not count: only the current tab's is read.
    s.training.datasets = Loadable<api::RecordList<api::DatasetRecord>>::failed("HTTP 500: datasets down");
    s.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::failed("HTTP 500: jobs down");
    s.training.models = Loadable<api::RecordList<api::ModelVersionRecord>>::failed("HTTP 500: models down");
    TrainingPage failed(s);
    EXPECT_TRUE(failed.has("failed to load"));
    const V errors = {"HTTP 500: datasets down", "HTTP 500: jobs down", "HTTP 500: models down"};
    for (std::size_t i = 0; i < errors.size(); ++i) {
      // The index of the error is compared with the tab's numeric value, so the errors must be
      // listed in the order of the enum. For the Jobs tab, only errors[1], the jobs one, may be on
      // the page. A reordered TrainingTab needs this list reordered too.
      EXPECT_EQ(failed.has(errors[i]), i == static_cast<std::size_t>(c.tab)) << errors[i];
    }
    EXPECT_FALSE(failed.has("loading..."));

    s.training.datasets = Loadable<api::RecordList<api::DatasetRecord>>::loaded({});
    s.training.jobs = Loadable<api::RecordList<api::TrainingJobRecord>>::loaded({});
    s.training.models = Loadable<api::RecordList<api::ModelVersionRecord>>::loaded({});
    TrainingPage empty(s);
    EXPECT_TRUE(empty.has(c.title));
    EXPECT_TRUE(empty.has(c.hint));
  }
}

TEST(TrainingPage, RowsShowDisplayTextsOfJsonValues) {
  EXPECT_EQ(views::training::dataset_cells(dataset("d", "n", "ready")), (V{"d", "n", "ready"}));
  // An object with two members has no single key to stand for it, so its cell shows the whole
  // object as compact JSON.
  json::Value two = json::Value::object();
  two.as_object()->insert_or_assign("a", 1);
  two.as_object()->insert_or_assign("b", 2);
  struct Case {
    json::Value status;
    const char* shown;
  };
  const Case cases[] = {{one_member("failed", str("disk full")), "failed"},
                        {json::Value(3), "3"},
                        {str("queued"), "queued"},
                        {two, "{\"a\":1,\"b\":2}"},
                        {json::Value(), "null"}};
  // Each status goes through both the job cells and the model cells, which must agree. For example
  // {"failed":"disk full"} becomes "failed" in both, and the detail is dropped.
  for (const Case& c : cases) {
    EXPECT_EQ(views::training::job_cells(job("j", "m", str("p"), c.status)), (V{"j", "m", "p", c.shown}));
    EXPECT_EQ(views::training::model_cells(model("m1", "gbm", "7", c.status)), (V{"m1", "gbm", "7", c.shown}));
  }
}

TEST(TrainingPage, TablesRaiseTheirTabsTableActions) {
  struct Case {
    std::function<AppState()> state;
    const char* table;
    // Wraps a table's own message in the action of its tab. All three tables raise the same
    // Select{0}, so only this wrapper tells which list the press was for.
    std::function<Action(ui_components::TableMsg)> wrap;
    const char* cell;
  };
  // The status here is {"active":null}. Finding the cell "active" shows that the key is used even
  // when its value is null.
  auto with_models = [] {
    AppState s = on_training(TrainingTab::Models);
    s.training.models = Loadable<api::RecordList<api::ModelVersionRecord>>::loaded(
        {model("mv-1", "nifty-lstm", "3", one_member("active", json::Value()))});
    return s;
  };
  const Case cases[] = {
      {with_datasets, "datasets", [](ui_components::TableMsg m) { return Action(TA::DatasetsTable{m}); },
       "nifty minute bars"},
      {with_jobs, "jobs", [](ui_components::TableMsg m) { return Action(TA::JobsTable{m}); }, "bank-gbm"},
      {with_models, "models", [](ui_components::TableMsg m) { return Action(TA::ModelsTable{m}); }, "active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TrainingPage p(c.state());
    EXPECT_TRUE(p.has(c.cell));
    // A row's id is made from the table's name, the word "row" and the row's zero-based index.
    const test::El* row = test::find(*p.root, element_id(c.table, "row", std::size_t{0}));
    ASSERT_NE(row, nullptr);
    // Rows select on a press; opening is a second step (Enter or a press on the selection).
    EXPECT_EQ(test::press(row), c.wrap(ui_components::table::Select{0}));
  }
}

TEST(TrainingPage, JobCardFollowsTheOpenedJob) {
  AppState s = with_jobs();
  EXPECT_FALSE(TrainingPage(s).has("job detail"));

  // The id alone opens the card. The job slot is still untouched, so the card shows its title and
  // loading, with no cancel button until a record has arrived.
  s.training.selected_job = "job-2";
  TrainingPage loading(s);
  EXPECT_TRUE(loading.has("job detail"));
  EXPECT_TRUE(loading.has("job-2"));
  EXPECT_TRUE(loading.has("loading..."));
  EXPECT_EQ(loading.find("cancel-job"), nullptr);

  s.training.job = Loadable<api::TrainingJobRecord>::failed("HTTP 404: no such job");
  TrainingPage failed(s);
  EXPECT_TRUE(failed.has("HTTP 404: no such job"));
  EXPECT_FALSE(failed.has("loading..."));
  EXPECT_EQ(failed.find("cancel-job"), nullptr);

  // Loaded: the status, and "cancel job" (of the job open), whatever its status.
  s.training.job = Loadable<api::TrainingJobRecord>::loaded(demo_jobs()[1]);
  TrainingPage shown(s);
  // The page's texts include the table, where "job-2" also appears. Reading from the card's title
  // to the end leaves the table out and also proves that nothing follows the cancel button.
  const V t = test::texts(*shown.root);
  const auto at = std::find(t.begin(), t.end(), "job detail");
  ASSERT_NE(at, t.end());
  EXPECT_EQ(V(at, t.end()), (V{"job detail", "job-2", "status: failed", "cancel job"}));
  EXPECT_EQ(test::press(shown.find("cancel-job")), Action(TA::CancelJob{}));
}

// A status of any length and shape shows what the one-line text keeps of the whole
// "status: ..." line (a string bare, an object of one member its key, anything else compact
// JSON), read from the head of the status alone.
TEST(TrainingPage, JobCardShowsTheHeadOfAStatusOfAnyLength) {
  // Each character takes two bytes, 1.2 million in all, so a cut made by bytes alone could split
  // one in half.
  std::string accented;
  for (int i = 0; i < 600'000; ++i) accented += "\xc3\xa9";
  json::Value nested = json::Value::array();
  for (int i = 0; i < 200'000; ++i) nested.push_back(json::Value(static_cast<std::uint64_t>(i % 10)));
  // The expected compact JSON is written by hand: 200,000 single digits, each followed by a comma
  // or the closing bracket, after the opening one. That makes 400,001 bytes.
  std::string nested_text = "[";
  for (int i = 0; i < 200'000; ++i) nested_text += std::to_string(i % 10) + (i + 1 < 200'000 ? "," : "]");
  // The third entry is the full text of the status before any cut. "status: " takes 8 bytes, so a
  // status of kMaxTextBytes - 8 fills the line exactly and loses nothing. In the last case the
  // source has b before a, while the expected text has a first.
  const std::vector<std::tuple<const char*, json::Value, std::string>> cases = {
      {"short", str("failed"), "failed"},
      {"a megabyte", json::Value(std::string(1'000'000, 's')), std::string(1'000'000, 's')},
      {"accented", json::Value(accented), accented},
      {"one member named at length", one_member(accented.c_str(), json::Value::object()), accented},
      {"exactly what a line keeps", json::Value(std::string(ui::element::kMaxTextBytes - 8, 's')),
       std::string(ui::element::kMaxTextBytes - 8, 's')},
      {"many small values", nested, nested_text},
      {"two members", parsed_value(R"({"b":[1],"a":"x"})"), R"({"a":"x","b":[1]})"},
  };
  for (const auto& [name, status, text] : cases) {
    SCOPED_TRACE(name);
    AppState s = with_jobs();
    s.training.selected_job = "job-2";
    api::TrainingJobRecord j = demo_jobs()[1];
    j.status = api::ShownValue::of(json::RawValue::from_value(status));
    s.training.job = Loadable<api::TrainingJobRecord>::loaded(std::move(j));
    const std::string whole = "status: " + text;
    // The page is a temporary that ends with this statement. The texts are held as strings of
    // their own, so they can still be searched afterwards.
    const V t = test::texts(*TrainingPage(s).root);
    const auto line = std::find_if(t.begin(), t.end(), [](const std::string& x) { return x.starts_with("status: "); });
    ASSERT_NE(line, t.end());
    // The limit applies to the whole line, prefix included, and the cut keeps UTF-8 characters
    // whole. Cutting the status first and adding the prefix after would give a longer line.
    EXPECT_EQ(*line, base::utf8_cut(whole, ui::element::kMaxTextBytes));
  }
}

TEST(TrainingPage, JobCardOnlyOnTheJobsTabWithJobsListed) {
  // A state in which the card does show. It is checked first, so that each absence below comes
  // from the one thing changed: the jobs list or the tab.
  auto opened = [] {
    AppState s = with_jobs();
    s.training.selected_job = "job-1";
    s.training.job = Loadable<api::TrainingJobRecord>::loaded(demo_jobs()[0]);
    return s;
  };
  EXPECT_TRUE(TrainingPage(opened()).has("job detail"));
  // The list in turn not loaded, loaded without rows, and failed. The opened job stays loaded
  // throughout, yet its card must not appear without a table of jobs.
  for (const auto& jobs : {Loadable<api::RecordList<api::TrainingJobRecord>>{},
                           Loadable<api::RecordList<api::TrainingJobRecord>>::loaded({}),
                           Loadable<api::RecordList<api::TrainingJobRecord>>::failed("gone")}) {
    AppState other = opened();
    other.training.jobs = jobs;
    EXPECT_FALSE(TrainingPage(other).has("job detail"));
  }
  for (const TrainingTab tab : {TrainingTab::Datasets, TrainingTab::Models}) {
    AppState other = opened();
    other.training.tab = tab;
    EXPECT_FALSE(TrainingPage(other).has("job detail"));
  }
}

TEST(TrainingPage, JobFormFieldsAndButtons) {
  AppState s = with_jobs();
  state::JobForm form;
  form.dataset_id = "ds-1";
  form.model_name = "nifty-lstm";
  form.purpose = "forecast";
  s.training.form = state::TrainingForm{form};
  TrainingPage p(s);
  // The page stays underneath, the modal over it.
  EXPECT_TRUE(p.has("bank-gbm"));
  EXPECT_NE(p.find("training-modal", "scrim"), nullptr);
  const test::El* wrapper = p.find("training-modal");
  ASSERT_NE(wrapper, nullptr);
  // Only the modal's texts are read, because the page beneath also contains "nifty-lstm". The
  // empty entry is the value of the untouched hyperparameters input; its "{}" placeholder is not
  // among the texts and is checked on the payload below.
  const V t = test::texts(*wrapper);
  EXPECT_EQ(t, (V{"create training job", "dataset id", "ds-1", "model name", "nifty-lstm", "purpose", "forecast",
                  "hyperparameters (json)", "", "cancel", "submit"}));

  const std::pair<const char*, Action> inputs[] = {{"dataset id", TA::SetJobDatasetId{"x"}},
                                                   {"model name", TA::SetJobModelName{"x"}},
                                                   {"purpose", TA::SetJobPurpose{"x"}},
                                                   {"hyperparameters (json)", TA::SetJobHyperparameters{"x"}}};
  // An input's id is made from the form's name and its label, so rewording a label changes the id
  // as well.
  for (const auto& [label, expected] : inputs) EXPECT_EQ(p.typed("job", label), expected) << label;
  const test::El* hyper = p.find("job", "hyperparameters (json)");
  ASSERT_NE(hyper, nullptr);
  EXPECT_EQ(std::get<ui::element::TextInputPayload>(hyper->node().kind).placeholder, "{}");

  EXPECT_EQ(test::press(p.find("job-cancel")), Action(TA::CloseForm{}));
  EXPECT_EQ(test::press(p.find("job-submit")), Action(TA::SubmitJob{}));
  EXPECT_FALSE(p.find("job-submit")->node().style->disabled);
  EXPECT_EQ(p.find("dataset-submit"), nullptr);

  // The card closes on Escape and on its dismiss (a press outside it).
  const test::El& card = wrapper->child_list()[0];
  EXPECT_EQ(test::binding(&card, ui::element::KeySpec::named(gfx::window::NamedKey::Escape)),
            Action(TA::CloseForm{}));
  ASSERT_NE(card.handlers, nullptr);
  EXPECT_EQ(card.handlers->dismiss, Action(TA::CloseForm{}));
}

TEST(TrainingPage, DatasetFormErrorAndSubmitting) {
  AppState s = with_datasets();
  state::DatasetForm form;
  form.name = "bars";
  // The view does not produce the error: it shows the one stored in the form, between the last
  // field and the buttons.
  form.spec = "{";
  form.error = "invalid spec JSON: unexpected end of input";
  // Disables only the submit button. The inputs still raise their edits and cancel still closes
  // the form while the request runs.
  form.submitting = true;
  s.training.form = state::TrainingForm{form};
  TrainingPage p(s);
  const test::El* wrapper = p.find("training-modal");
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(test::texts(*wrapper), (V{"create dataset", "name", "bars", "spec (json)", "{",
                                      "invalid spec JSON: unexpected end of input", "cancel", "submit"}));
  EXPECT_EQ(p.typed("dataset", "name"), Action(TA::SetDatasetName{"x"}));
  EXPECT_EQ(p.typed("dataset", "spec (json)"), Action(TA::SetDatasetSpec{"x"}));
  EXPECT_EQ(test::press(p.find("dataset-cancel")), Action(TA::CloseForm{}));
  const test::El* submit = p.find("dataset-submit");
  ASSERT_NE(submit, nullptr);
  EXPECT_TRUE(submit->node().style->disabled) << "a create request is in flight";
  EXPECT_EQ(p.find("job-submit"), nullptr);
}

TEST(TrainingPage, FormFieldIsMutedLabelOverInput) {
  ui::element::Arena arena;
  const auto& theme = ui::runtime::dark_theme();
  // The second child can be any element, so plain text stands in for an input here.
  test::El f = views::training::form_field(arena, theme, "purpose", ui::element::text<Action>(arena, "inner"));
  ASSERT_EQ(f.child_list().size(), 2u);
  const test::El& label = f.child_list()[0];
  EXPECT_EQ(test::texts(label), V{"purpose"});
  EXPECT_EQ(label.node().height, ui::element::SizeSpec::fixed(1));
  EXPECT_EQ(label.node().style->fg, theme.text_muted);
  EXPECT_EQ(test::texts(f.child_list()[1]), V{"inner"});
}

// The tree drawn as it stands once its entry fades are over: lowered a second time, a second
// after it first appeared (the modal fades in on its first frame).
test::Lowered settled(test::El& root, float w, float h) {
  ui::test::BasicLowerHarness<Action> harness;
  harness.state.now = 10.0;
  harness.lower(root, w, h);
  // Tells the second lowering that these elements have been seen before. Without it they would
  // count as new and start their fade again.
  harness.state.seen_ids = harness.painted;
  harness.lower(root, w, h, 1.0f);
  // Moves the results out of the harness, so this has to come after the last lowering.
  test::Lowered out{std::move(harness.scene), std::move(harness.records), std::move(harness.focus),
                    std::move(harness.box)};
  out.scene.background = ui::runtime::dark_theme().background;
  return out;
}

TEST(TrainingPage, Screenshots) {
  AppState jobs = with_jobs();
  jobs.training.selected_job = "job-2";
  jobs.training.job = Loadable<api::TrainingJobRecord>::loaded(demo_jobs()[1]);
  AppState job_form = with_jobs();
  state::JobForm jf;
  jf.dataset_id = "ds-1";
  jf.model_name = "nifty-lstm";
  jf.error = "dataset id and model name are required";
  job_form.training.form = state::TrainingForm{jf};
  AppState dataset_form = with_datasets();
  state::DatasetForm df;
  df.name = "bank news";
  df.spec = "{\"symbols\": [\"HDFCBANK\"]}";
  dataset_form.training.form = state::TrainingForm{df};
  AppState failed = on_training(TrainingTab::Models);
  failed.training.models = Loadable<api::RecordList<api::ModelVersionRecord>>::failed("HTTP 503: trainer offline");
  // Each shot names its state, its width in columns, the image file and a text that must be found
  // in the drawn screen. The jobs shot looks for "cancel job", which is there only when the detail
  // card is drawn with a loaded job.
  const test::Shot shots[] = {{with_datasets(), 120, "views_training_datasets.png", "nifty minute bars"},
                              {std::move(jobs), 120, "views_training_jobs.png", "cancel job"},
                              {std::move(job_form), 120, "views_training_job_form.png", "create training job"},
                              {std::move(dataset_form), 120, "views_training_dataset_form.png", "create dataset"},
                              {std::move(failed), 120, "views_training_failed.png", "trainer offline"}};
  // The page is built without regard to the width, which comes in when the tree is lowered.
  // Lowering through settled keeps the three form and card shots from being taken in the middle of
  // a fade.
  test::expect_screenshots(
      shots, 36, test::ShowsIn::Anywhere, [](const AppState& s, float) { return TrainingPage(s); }, settled);
}

}  // namespace
}  // namespace quarndesk
