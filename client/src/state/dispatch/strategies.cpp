// The strategies page: the list, the opened strategy with its confirmations, and the
// configuration form and its save.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "api/workers.h"
#include "base/numtext.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "state/config_form.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/state.h"
#include "ui_components/table.h"

namespace quarndesk::state::dispatch {

namespace {

// Saves the form. Its body (the configuration read back from the form, the capital read, the
// whole written) is made by the save's worker from a copy of the form, which shares every long
// text: the frame of the click copies and reads none of them. An error in the form comes back
// as the form's error text (api::ApiMsg::ConfigSaved, not sent), with `saving` cleared.
void save_config(AppState& state) {
  StrategyDetail& detail = *state.strategies.detail;
  // A configuration that never arrived has no form to read: the empty one would save a bare
  // {} over the server's.
  if (!detail.config.is_loaded()) {
    const std::string* failed = detail.config.error();
    detail.form.error = failed ? "configuration not loaded: " + *failed : std::string("configuration not loaded yet");
    return;
  }
  if (!state.connection) {
    // Nothing can be sent, so nothing waits: the form is read here, for what it says.
    const base::Result<std::string> body = config_save_body(detail.form);
    if (body) detail.form.error.reset();
    else detail.form.error = body.error();
    return;
  }
  // What the form said of an earlier save no longer holds; the worker's word replaces it.
  detail.form.error.reset();
  detail.saving = true;
  api::save_strategy_config(api_context(*state.connection), detail.name,
                            [form = detail.form]() { return config_save_body(form); });
}

}  // namespace

bool strategies(AppState& state, StrategiesAction action) {
  StrategiesState& s = state.strategies;
  // Actions on the opened strategy do nothing (their texts are dropped) while none is open.
  auto with_detail = [&](auto&& f) {
    if (s.detail) f(*s.detail);
  };
  // The open strategy's stop or delete question, shown or replacing the other.
  auto ask = [&](StrategyDetail& d, PendingConfirm question) {
    d.confirm = question;
    d.confirm_asked = ask_question(state);
  };
  std::visit(
      base::Overloaded{
          [&](strategies::Refresh&) {
            if (state.connection) reload_strategies(state, api_context(*state.connection));
          },
          [&](strategies::Table& a) {
            const std::optional<size_t> row = ui_components::table::update(state.strategies_table, std::move(a.msg));
            if (!row) return;
            const auto* list = s.overview.value();
            // A row index from a table built over an older list may lie beyond the current one.
            if (!list || *row >= list->size()) return;
            select_strategy(state, std::string((*list)[*row].name));
          },
          [&](strategies::Select& a) { select_strategy(state, std::move(a.name)); },
          [&](strategies::CloseDetail&) {
            s.selected.reset();
            s.detail.reset();
          },
          [&](strategies::AskStopAll&) {
            s.confirm_stop_all = true;
            s.confirm_asked = ask_question(state);
          },
          [&](strategies::AnswerStopAll& a) {
            s.confirm_stop_all = false;
            if (a.yes && state.connection) api::stop_all_strategies(api_context(*state.connection));
          },
          [&](strategies::Start&) {
            if (s.selected && state.connection) api::start_strategy(api_context(*state.connection), *s.selected);
          },
          [&](strategies::AskStop&) { with_detail([&](StrategyDetail& d) { ask(d, PendingConfirm::Stop); }); },
          [&](strategies::AskDelete&) { with_detail([&](StrategyDetail& d) { ask(d, PendingConfirm::Delete); }); },
          [&](strategies::AnswerStop& a) {
            with_detail([&](StrategyDetail& d) {
              d.confirm = PendingConfirm::None;
              if (a.yes && state.connection) {
                api::stop_strategy(api_context(*state.connection), api::StopTarget::strategy(d.name));
              }
            });
          },
          [&](strategies::AnswerDelete& a) {
            with_detail([&](StrategyDetail& d) {
              d.confirm = PendingConfirm::None;
              if (a.yes && state.connection) api::delete_strategy(api_context(*state.connection), d.name);
            });
          },
          [&](strategies::SetField& a) {
            with_detail([&](StrategyDetail& d) { set_field(d.form, std::move(a.property), std::move(a.text)); });
          },
          [&](strategies::SetCapital& a) {
            with_detail([&](StrategyDetail& d) { d.form.capital = std::move(a.text); });
          },
          [&](strategies::SetStatus& a) {
            with_detail([&](StrategyDetail& d) { d.form.status = std::move(a.text); });
          },
          [&](strategies::SetRaw& a) { with_detail([&](StrategyDetail& d) { d.form.raw = std::move(a.text); }); },
          [&](strategies::ToggleRaw&) { with_detail([](StrategyDetail& d) { d.form.raw_mode = !d.form.raw_mode; }); },
          [&](strategies::Save&) {
            if (s.detail) save_config(state);
          },
          [&](strategies::FieldFocused& a) {
            with_detail([&](StrategyDetail& d) {
              d.focused_field = a.index;
              d.reveal_field = true;  // until the rows in view are reported again
            });
          },
          [&](strategies::FieldsScrolled& a) {
            with_detail([&](StrategyDetail& d) {
              d.fields_in_view = a.in_view;
              d.reveal_field = false;
            });
          },
      },
      static_cast<StrategiesAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
