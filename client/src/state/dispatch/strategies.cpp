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

// The capital as the form's number fields read numbers. A non-finite value is refused: the
// request body would carry it as null, storing no capital while the save reports success.
std::optional<double> read_capital(std::string_view text) {
  base::Result<double> v = base::parse_f64(base::trim_white_space(text));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v;
}

void save_config(AppState& state) {
  StrategyDetail& detail = *state.strategies.detail;
  const api::SchemaNode* schema = nullptr;
  if (const auto* held = detail.schema.value(); held && *held) schema = &**held;

  // The loaded configuration underlies a save in field mode, so that keys the schema does not
  // list (and so the form never showed) are sent back unchanged instead of being deleted.
  const api::StrategyRuntimeConfig* loaded = detail.config.value();
  const json::RawValue* loaded_custom = loaded && loaded->custom_config ? &*loaded->custom_config : nullptr;
  base::Result<json::RawValue> value = custom_config_from_form(detail.form, schema, loaded_custom);
  if (!value) {
    detail.form.error = value.error();
    return;
  }
  detail.form.error.reset();

  const std::optional<double> capital = read_capital(detail.form.capital);
  if (!capital) {
    detail.form.error = "capital must be a number";
    return;
  }

  api::StrategyRuntimeConfig config;
  config.status = detail.form.status.str();
  config.capital = *capital;
  config.custom_config = std::move(*value);

  // Only a save actually sent waits for a reply; without a connection nothing would ever
  // clear the flag and the form would stay busy.
  if (!state.connection) return;
  detail.saving = true;
  api::save_strategy_config(api_context(*state.connection), detail.name, std::move(config));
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
      },
      static_cast<StrategiesAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
