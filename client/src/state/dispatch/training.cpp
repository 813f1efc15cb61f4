// The training page: tabs, the job detail, the create forms, cancelling jobs and activating
// models.

#include <string>
#include <utility>
#include <variant>

#include "api/workers.h"
#include "json/decode.h"
#include "json/value.h"
#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"
#include "state/text.h"
#include "ui_components/table.h"

namespace quarndesk::state::dispatch {

namespace {

// Keeps the training page's tabs, its open job and its one create form, and starts their requests.
// Selecting a tab asks for its list only if that is empty, so a refresh empties the list before
// asking the same way. A form goes through its checks, then needs a context, and only then is
// marked as submitting and sent. Edits reach a form only while that kind of form is the open one.
void refresh_tab(AppState& state) {
  TrainingState& t = state.training;
  switch (t.tab) {
    case TrainingTab::Datasets:
      t.datasets.set_empty();
      break;
    case TrainingTab::Jobs:
      t.jobs.set_empty();
      break;
    case TrainingTab::Models:  // the catalogue keeps its content
      t.models.set_empty();
      break;
  }
  if (auto ctx = context_of(state)) requests::training_tab_if_empty(t, *ctx);
}

void open_job(AppState& state, std::string id) {
  state.training.selected_job = std::move(id);
  // Drops the previous job's detail, so that it is not shown, or cancelled, under the new
  // selection.
  state.training.job.set_empty();
  // The id was moved into the state above, so it is read back from there; the parameter no longer
  // holds it.
  if (auto ctx = context_of(state)) api::fetch_training_job(*ctx, *state.training.selected_job);
}

// Gives the open form if it is of this kind, and null when no form or the other kind is open. The
// pointer leads into t.form, so it must not be used after the form is replaced or closed.
template <class Form>
Form* open_form(TrainingState& t) {
  return t.form ? std::get_if<Form>(&*t.form) : nullptr;
}

void submit_dataset(AppState& state) {
  DatasetForm* form = open_form<DatasetForm>(state.training);
  // A second click while the first create is under way would create the dataset twice.
  if (!form || form->submitting) return;
  if (is_blank(form->name)) {
    form->error = "name is required";
    return;
  }
  // The text goes to the parser as it is: a blank spec gets no default, unlike a job's blank
  // hyperparameters.
  auto spec = json::parse(form->spec);
  if (!spec) {
    form->error = "invalid spec JSON: " + spec.error();
    return;
  }
  // The input checks come before the context is looked for, so a mistake in the form is reported
  // even when nothing can be sent.
  form->error.reset();
  auto ctx = context_of(state);
  // Submitting means a reply is coming that ends it; without a request the form stays editable.
  if (!ctx) return;
  json::Value body = json::Value::object();
  body["name"] = form->name;
  // The spec is sent as parsed JSON nested in the body, not as a quoted string.
  body["spec"] = std::move(*spec);
  form->submitting = true;
  api::create_dataset(*ctx, std::move(body));
}

void submit_job(AppState& state) {
  JobForm* form = open_form<JobForm>(state.training);
  if (!form || form->submitting) return;
  if (is_blank(form->dataset_id) || is_blank(form->model_name)) {
    form->error = "dataset id and model name are required";
    return;
  }
  // Blank hyperparameters are sent as an empty object; other text must parse and then replaces it.
  json::Value hyperparameters = json::Value::object();
  if (!is_blank(form->hyperparameters)) {
    auto parsed = json::parse(form->hyperparameters);
    if (!parsed) {
      form->error = "invalid hyperparameters JSON: " + parsed.error();
      return;
    }
    hyperparameters = std::move(*parsed);
  }
  form->error.reset();
  auto ctx = context_of(state);
  if (!ctx) return;
  json::Value body = json::Value::object();
  body["dataset_id"] = form->dataset_id;
  body["model_name"] = form->model_name;
  // The purpose is not among the required fields and is sent as typed, even when blank.
  body["purpose"] = form->purpose;
  body["hyperparameters"] = std::move(hyperparameters);
  // From here on the check at the top refuses another submit of this form.
  form->submitting = true;
  api::create_training_job(*ctx, std::move(body));
}

}  // namespace

bool training(AppState& state, TrainingAction action) {
  TrainingState& t = state.training;
  std::visit(base::Overloaded{
                 [&](training::SelectTab& a) {
                   t.tab = a.tab;
                   if (auto ctx = context_of(state)) requests::training_tab_if_empty(t, *ctx);
                 },
                 [&](training::Refresh&) { refresh_tab(state); },
                 [&](training::DatasetsTable& a) {
                   // The returned row is not used: opening a row of this table leads to no detail.
                   ui_components::table::update(state.datasets_table, std::move(a.msg));
                 },
                 [&](training::ModelsTable& a) {
                   ui_components::table::update(state.models_table, std::move(a.msg));
                 },
                 [&](training::JobsTable& a) {
                   auto opened = ui_components::table::update(state.jobs_table, std::move(a.msg));
                   const auto* jobs = t.jobs.value();
                   // The row index may come from a table drawn over an older list: with 5 jobs now
                   // in the list, index 5 or more is ignored.
                   if (opened && jobs && *opened < jobs->size()) open_job(state, std::string((*jobs)[*opened].id));
                 },
                 [&](training::OpenJob& a) { open_job(state, std::move(a.id)); },
                 [&](training::NewDataset&) { t.form = TrainingForm{DatasetForm{}}; },
                 [&](training::NewJob&) { t.form = TrainingForm{JobForm{}}; },
                 [&](training::CloseForm&) { t.form.reset(); },
                 [&](training::SetDatasetName& a) {
                   if (auto* f = open_form<DatasetForm>(t)) f->name = std::move(a.text);
                 },
                 [&](training::SetDatasetSpec& a) {
                   if (auto* f = open_form<DatasetForm>(t)) f->spec = std::move(a.text);
                 },
                 [&](training::SubmitDataset&) { submit_dataset(state); },
                 [&](training::SetJobDatasetId& a) {
                   if (auto* f = open_form<JobForm>(t)) f->dataset_id = std::move(a.text);
                 },
                 [&](training::SetJobModelName& a) {
                   if (auto* f = open_form<JobForm>(t)) f->model_name = std::move(a.text);
                 },
                 [&](training::SetJobPurpose& a) {
                   if (auto* f = open_form<JobForm>(t)) f->purpose = std::move(a.text);
                 },
                 [&](training::SetJobHyperparameters& a) {
                   if (auto* f = open_form<JobForm>(t)) f->hyperparameters = std::move(a.text);
                 },
                 [&](training::SubmitJob&) { submit_job(state); },
                 // The job whose detail is open: the button holds no copy of an id of any length.
                 [&](training::CancelJob&) {
                   // Read from the arrived detail, not from selected_job: between opening a job
                   // and its reply there is no value, and a cancel does nothing.
                   const api::TrainingJobRecord* job = t.job.value();
                   if (!job) return;
                   if (auto ctx = context_of(state)) api::cancel_training_job(*ctx, job->id);
                 },
                 [&](training::ActivateModel& a) {
                   if (auto ctx = context_of(state)) api::activate_model(*ctx, std::move(a.id));
                 },
             },
             static_cast<TrainingAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
