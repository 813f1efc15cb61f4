/*
 * Builds the training page from the app state: a header, a tab strip, the chosen tab's table and,
 * while a form is open, a modal over them. The tab in the state drives the header's buttons, the
 * marked tab and the content alike. Each tab's records sit in a loadable slot, and tab_content
 * settles the pending, failed and empty cases before a table is made, which lets tab_table
 * dereference the slot. Nothing here changes the state: presses, typed text and table messages
 * leave as training actions.
 */
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui_components/table_records.h"
#include "ui_components/table_view.h"
#include "views/frame.h"
#include "views/help.h"
#include "views/page_states.h"
#include "views/pages.h"
#include "views/training/training.h"

namespace quarndesk::views::training {

namespace el = ui::element;
namespace table = ui_components::table;
using state::TrainingTab;
using TA = state::TrainingAction;

namespace {

using W = table::ColumnWidth;

// The tabs' tables: each column reads its cell from a record when the table asks for it.
using D = api::ListedDataset;
using J = api::ListedJob;
using M = api::ListedModel;

// Built once, on the first call, and used by both the tab and dataset_cells, so a changed column
// shows in both. The cells are views into the record's own strings, so the list must stay alive
// while they are read.
const table::RecordTable<D>& dataset_table() {
  static const table::RecordTable<D> kTable("datasets",
                                            {{"id", W::flex(1), [](const D& d) -> std::string_view { return d.id; }},
                                             {"name", W::flex(1), [](const D& d) -> std::string_view { return d.name; }},
                                             {"status", W::fixed(12), [](const D& d) -> std::string_view { return d.status; }}},
                                            table::Suggestions::On);
  return kTable;
}

// The purpose and status columns read a text already held by the listed record, so drawing a row
// formats nothing.
const table::RecordTable<J>& job_table() {
  static const table::RecordTable<J> kTable("jobs",
                                            {{"id", W::flex(1), [](const J& j) -> std::string_view { return j.id; }},
                                             {"model", W::flex(1), [](const J& j) -> std::string_view { return j.model_name; }},
                                             {"purpose", W::fixed(14), [](const J& j) -> std::string_view { return j.purpose.text; }},
                                             {"status", W::fixed(12), [](const J& j) -> std::string_view { return j.status.text; }}},
                                            table::Suggestions::On);
  return kTable;
}

// Here the version is a column of the model record, unrelated to the slot version that tab_table
// passes along with the rows.
const table::RecordTable<M>& model_table() {
  static const table::RecordTable<M> kTable("models",
                                            {{"id", W::flex(1), [](const M& m) -> std::string_view { return m.id; }},
                                             {"model", W::flex(1), [](const M& m) -> std::string_view { return m.model_name; }},
                                             {"version", W::fixed(10), [](const M& m) -> std::string_view { return m.version; }},
                                             {"status", W::fixed(12), [](const M& m) -> std::string_view { return m.status.text; }}},
                                            table::Suggestions::On);
  return kTable;
}

}  // namespace

std::vector<std::string> dataset_cells(const api::DatasetRecord& d) {
  // The table's columns read listed records, so the single record is wrapped in a list of one. The
  // list is a named local because the cells are read from it before they are returned as strings.
  const api::RecordList<api::DatasetRecord> one{d};
  return dataset_table().cells(one[0]);
}
std::vector<std::string> job_cells(const api::TrainingJobRecord& j) {
  const api::RecordList<api::TrainingJobRecord> one{j};
  return job_table().cells(one[0]);
}
std::vector<std::string> model_cells(const api::ModelVersionRecord& m) {
  const api::RecordList<api::ModelVersionRecord> one{m};
  return model_table().cells(one[0]);
}

// The label is held at one cell high, so the input below it starts at the same offset in every
// field.
El form_field(Arena& arena, const Theme& theme, std::string_view label, El input) {
  return el::column<Action>(arena)
      .child(el::text<Action>(arena, label).height(SizeSpec::fixed(1)).fg(theme.text_muted))
      .child(std::move(input));
}

namespace {

// Returns an empty card; callers append the children, and the order of those calls is the order
// from top to bottom.
El card(Arena& arena, const Theme& theme) {
  return el::column<Action>(arena).padding(Padding{1, 2, 1, 2}).gap(1).bg(theme.card).radius(theme.control_radius);
}

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

// One tab's table over its slot's records, its messages wrapped into the tab's own action. The
// slot's version names the records, so the table keeps their order and texts while it holds.
template <class Listed, class Record, class Wrap>
El tab_table(Arena& arena, const Theme& theme, const table::RecordTable<Listed>& t, const table::TableState& state,
             const state::Loadable<api::RecordList<Record>>& slot, Wrap wrap) {
  // The slot must hold a list here, as value() is dereferenced untested; content calls this only
  // from inside tab_content's callback. The wrap function is captured by value because messages
  // arrive after this call has returned.
  return table::view(t.config(), table::ViewContext{arena, is_touch()}, theme, state,
                     t.rows(*slot.value(), slot.version()))
      .map([wrap](table::TableMsg msg) -> Action { return wrap(std::move(msg)); });
}

// The opened job: its id, then its status (the head of its text, read with the reply) and
// "cancel job" once the detail arrived;
// "loading..." until then, the request's error if it failed.
El job_card(Arena& arena, const Theme& theme, const state::TrainingState& t) {
  const api::TrainingJobRecord* job = t.job.value();
  // Before the detail arrives the id comes from the selection, so the title can name the job while
  // it loads or after it failed. Without a detail, selected_job must be set; content checks that
  // before calling.
  const std::string_view id = job ? std::string_view(job->id) : std::string_view(*t.selected_job);
  El title = el::row<Action>(arena)
                 .height(SizeSpec::fixed(1))
                 .gap(1)
                 .child(el::text<Action>(arena, "job detail").bold().fg(theme.text))
                 .child(muted(arena, theme, id));
  El body = el::column<Action>(arena).gap(0.5f);
  // The detail is tested before the error, so a job that is present stays on show even if the slot
  // also reports an error. The cancel button exists only in this branch.
  if (job) {
    body = std::move(body)
               .child(el::text<Action>(arena, "status: " + std::string(table::cell_head(job->status.text))))
               .child(el::button<Action>(arena, "cancel job", TA::CancelJob{}).id("cancel-job"));
  } else if (const std::string* error = t.job.error()) {
    body = std::move(body).child(el::text_wrapped<Action>(arena, *error).fg(theme.error));
  } else {
    body = std::move(body).child(muted(arena, theme, kLoadingText));
  }
  return card(arena, theme).child(std::move(title)).child(std::move(body));
}

// A tab's content: "loading...", the error, the empty block or the table.
template <class Record, class Table>
El tab_content(Arena& arena, const Theme& theme, const state::Loadable<api::RecordList<Record>>& slot,
               std::string_view empty_title, std::string_view empty_hint, Table&& make_table) {
  // The order is a precondition for the rest: this return covers a slot with no list to show, so
  // the dereference below is reached only with one present.
  if (auto pending = page_slot_state(arena, theme, slot)) return std::move(*pending);
  const api::RecordList<Record>& records = *slot.value();
  if (records.empty()) return empty_state(arena, theme, empty_title, empty_hint);
  // The callback runs only for a list with at least one record. It is handed the records, but the
  // callers below ignore them and go back to the slot, since tab_table needs its version too.
  return make_table(records);
}

El content(Arena& arena, const state::AppState& s, const Theme& theme) {
  const state::TrainingState& t = s.training;
  // There is no default case, so a compiler can warn when a new tab is added to the enum but not
  // handled here.
  switch (t.tab) {
    case TrainingTab::Datasets:
      return tab_content(arena, theme, t.datasets, "no datasets", "create one to get started", [&](const auto&) {
        return tab_table(arena, theme, dataset_table(), s.datasets_table, t.datasets,
                         [](table::TableMsg m) { return TA::DatasetsTable{std::move(m)}; });
      });
    case TrainingTab::Jobs:
      return tab_content(arena, theme, t.jobs, "no training jobs", "create one to get started", [&](const auto&) {
        El column = el::column<Action>(arena).gap(1).height(SizeSpec::flex(1)).child(
            tab_table(arena, theme, job_table(), s.jobs_table, t.jobs,
                      [](table::TableMsg m) { return TA::JobsTable{std::move(m)}; }));
        // The job card belongs to the table's callback, so it disappears along with the table:
        // while the job list is pending, failed or empty, a selected job shows no card.
        if (t.selected_job) column = std::move(column).child(job_card(arena, theme, t));
        return column;
      });
    case TrainingTab::Models:
      return tab_content(arena, theme, t.models, "no models", "train a job to produce one", [&](const auto&) {
        return el::column<Action>(arena).gap(1).height(SizeSpec::flex(1)).child(
            tab_table(arena, theme, model_table(), s.models_table, t.models,
                      [](table::TableMsg m) { return TA::ModelsTable{std::move(m)}; }));
      });
  }
  // Reached only if the tab holds a value outside the three cases; the page then gets an empty
  // column.
  return el::column<Action>(arena);
}

El header(Arena& arena, const state::AppState& s, const Theme& theme) {
  // A vector, because the number of buttons depends on the tab: datasets and jobs get "refresh"
  // and "create", models only "refresh". Both create buttons share the id "create", which does not
  // clash as at most one of them is built.
  std::vector<El> trailing;
  trailing.push_back(refresh_button(arena, theme, TA::Refresh{}));
  if (s.training.tab == TrainingTab::Datasets) {
    trailing.push_back(el::button<Action>(arena, "create", TA::NewDataset{}).id("create"));
  } else if (s.training.tab == TrainingTab::Jobs) {
    trailing.push_back(el::button<Action>(arena, "create", TA::NewJob{}).id("create"));
  }
  return text_field_row(arena, theme, "training", std::move(trailing));
}

El tabs(Arena& arena, const state::AppState& s, const Theme& theme) {
  // The order must follow the values of TrainingTab, because the enum is cast to an index to mark
  // the active tab. If jobs is the second enumerator, with value 1, it must be the second item;
  // reordering one side alone would mark the wrong tab.
  const std::vector<TabItem> items = {{TA::SelectTab{TrainingTab::Datasets}, "datasets", std::nullopt},
                                      {TA::SelectTab{TrainingTab::Jobs}, "jobs", std::nullopt},
                                      {TA::SelectTab{TrainingTab::Models}, "models", std::nullopt}};
  return tab_strip(arena, theme, "training-tabs", items, static_cast<std::size_t>(s.training.tab), 1.0f);
}

// A type of its own rather than a bool, so a call reads Focus::OnOpen and a plain true does not
// compile in its place.
enum class Focus : bool { No = false, OnOpen = true };

// A single-line input of a form, raising `Edit` with the text on every change. The first field
// of a form takes the keyboard focus when the form opens, so typing starts there at once.
template <class Edit>
El form_input(Arena& arena, const Theme& theme, std::string_view form, std::string_view label, std::string_view value,
              std::string_view placeholder = {}, Focus focus = Focus::No) {
  // The id is made of the form's name and the label, so two fields of one form must not share a
  // label, and renaming a label changes the field's id.
  El input = el::text_input<Action>(arena, value, [](std::string text) -> Action { return Edit{std::move(text)}; })
                 .id2(form, label)
                 .width(SizeSpec::flex(1));
  // An empty view means no placeholder. In the calls below, a bare {} is that empty view, while
  // the quoted "{}" is placeholder text showing a pair of braces.
  if (!placeholder.empty()) input = std::move(input).placeholder(placeholder);
  if (focus == Focus::OnOpen) input = std::move(input).autofocus();
  return form_field(arena, theme, label, std::move(input));
}

// The end of a form: its error, if any, over "cancel" and "submit".
El form_end(Arena& arena, const Theme& theme, El card, const std::optional<std::string>& error, bool submitting,
            std::string_view form, Action submit) {
  // Within this function card is the element passed in, hiding the function of the same name. The
  // error is appended first, which puts it between the fields and the buttons.
  if (error) card = std::move(card).child(el::text_wrapped<Action>(arena, *error).fg(theme.error));
  // The form's name keeps the ids of the two forms apart: "dataset" gives "dataset-cancel" and
  // "dataset-submit".
  const std::string cancel_id = std::string(form) + "-cancel";
  const std::string submit_id = std::string(form) + "-submit";
  // Submit is disabled while a request is under way, so a second press cannot send the form again.
  // Cancel stays open to use throughout.
  return std::move(card).child(
      el::row<Action>(arena)
          .gap(1)
          .child(el::button<Action>(arena, "cancel", TA::CloseForm{}).id(cancel_id))
          .child(el::button<Action>(arena, "submit", std::move(submit)).id(submit_id).disabled(submitting)));
}

// Wide enough to see what is typed into the JSON fields: a card as wide as its texts leaves them
// a few words wide.
constexpr float kFormWidth = 48.0f;

El form_card(Arena& arena, const Theme& theme, const state::TrainingForm& form) {
  // Escape, dismissing the card and the cancel button all raise the same CloseForm action, so the
  // ways out of a form behave alike.
  El c = card(arena, theme)
             .width(SizeSpec::fixed(kFormWidth))
             .bind_key(gfx::window::NamedKey::Escape, TA::CloseForm{})
             .on_dismiss(TA::CloseForm{});
  // The variant's alternative picks the form. Each branch adds its title and fields, then hands
  // the card to form_end, which must come last since it appends the error and the buttons.
  if (const auto* d = std::get_if<state::DatasetForm>(&form)) {
    c = std::move(c)
            .child(el::text<Action>(arena, "create dataset").bold())
            .child(form_input<TA::SetDatasetName>(arena, theme, "dataset", "name", d->name, {}, Focus::OnOpen))
            .child(form_input<TA::SetDatasetSpec>(arena, theme, "dataset", "spec (json)", d->spec, "{}"));
    return form_end(arena, theme, std::move(c), d->error, d->submitting, "dataset", TA::SubmitDataset{});
  }
  // Anything but a dataset form is taken to be a job form. std::get throws if the variant holds
  // another alternative, so a new kind of form needs its own branch above this line.
  const auto& j = std::get<state::JobForm>(form);
  c = std::move(c)
          .child(el::text<Action>(arena, "create training job").bold())
          .child(form_input<TA::SetJobDatasetId>(arena, theme, "job", "dataset id", j.dataset_id, {}, Focus::OnOpen))
          .child(form_input<TA::SetJobModelName>(arena, theme, "job", "model name", j.model_name))
          .child(form_input<TA::SetJobPurpose>(arena, theme, "job", "purpose", j.purpose))
          .child(form_input<TA::SetJobHyperparameters>(arena, theme, "job", "hyperparameters (json)",
                                                       j.hyperparameters, "{}"));
  return form_end(arena, theme, std::move(c), j.error, j.submitting, "job", TA::SubmitJob{});
}

}  // namespace

// The page is built in full even while a form is open, as it stays visible as the lower layer.
El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  El page = el::column<Action>(arena)
                .gap(1)
                .height(SizeSpec::flex(1))
                .child(header(arena, s, theme))
                .child(tabs(arena, s, theme))
                .child(content(arena, s, theme));
  // Without a form the page is returned as it is, with no stack around it; this test also guards
  // the dereference of the form below.
  if (!s.training.form) return page;
  // Children of the stack lie over one another in the order they are added, so the page goes in
  // first and the modal after it.
  return el::stack<Action>(arena)
      .height(SizeSpec::flex(1))
      .child(std::move(page))
      .child(modal_frame(arena, theme, "training-modal", true, 6.0f, form_card(arena, theme, *s.training.form)));
}

}  // namespace quarndesk::views::training
