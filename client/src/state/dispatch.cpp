// The action dispatcher: one user action in, the state changed and the requests it needs
// started. Runs on the UI thread and never waits: a request is a worker thread whose single
// reply the result handler applies later.
//
// This file holds the common rules (dispatch_action) and the groups of the login screen, the
// whole window, the dashboard and the strategies page; the page groups from the backtest page
// on live in dispatch_pages*.cpp.

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "api/workers.h"
#include "base/overloaded.h"
#include "base/numtext.h"
#include "base/text.h"
#include "state/config_form.h"
#include "state/dispatch_groups.h"
#include "state/requests.h"
#include "state/state.h"
#include "state/text.h"
#include "ui/window_chrome.h"
#include "ui_components/table.h"
#include "ui_components/toast.h"

namespace quarndesk::state {

namespace {

// Re-requests the current page. Unlike entering a page, this also asks again for data that
// is already loaded or failed (except on the training page, whose own refresh does that).
void refresh_page(AppState& state) {
  if (!state.connection) return;
  const api::ApiContext ctx = api_context(*state.connection);
  switch (state.page) {
    case Page::Dashboard:
      requests::dashboard(state, ctx);
      break;
    case Page::Strategies:
      reload_strategies(state, ctx);
      break;
    case Page::Backtest:
      api::fetch_strategy_list(ctx);
      break;
    case Page::Symbols:
      if (state.symbols.selected) {
        const std::string symbol = *state.symbols.selected;
        state.symbols.live.set_empty();
        requests::chart(state, ctx, symbol);
        api::fetch_live_data(ctx, symbol);
      } else {
        run_symbol_search(state);
      }
      break;
    case Page::Executions:
      requests::executions(state, ctx);
      break;
    case Page::Events:
      request_events(state, ctx);
      break;
    case Page::News:
      requests::news(state, ctx);
      break;
    case Page::Training:
      load_page(state, Page::Training);
      break;
    case Page::Brokers:
      requests::brokers(state, ctx);
      break;
  }
}

void switch_page(AppState& state, Page to) {
  const auto from = static_cast<uint8_t>(state.page);
  const auto next = static_cast<uint8_t>(to);
  state.slide = next > from ? int8_t{1} : next < from ? int8_t{-1} : int8_t{0};
  state.page = to;
  load_page(state, to);
}

// Escape closes the innermost thing open, one per press: the help overlay above everything,
// then a training form (a modal that may be open over any page), then the current page's
// detail or selection.
void escape(AppState& state) {
  if (state.show_help) {
    state.show_help = false;
  } else if (state.training.form) {
    state.training.form.reset();
  } else if (state.page == Page::Executions && state.executions.selected) {
    state.executions.selected.reset();
  } else if (state.page == Page::Symbols && state.symbols.selected) {
    state.symbols.selected.reset();
  } else if (state.page == Page::Strategies && state.strategies.selected) {
    state.strategies.selected.reset();
    state.strategies.detail.reset();
  }
}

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
  const json::Value* loaded_custom = loaded && loaded->custom_config ? &*loaded->custom_config : nullptr;
  base::Result<json::Value> value = custom_config_from_form(detail.form, schema, loaded_custom);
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
  config.status = detail.form.status;
  config.capital = *capital;
  config.custom_config = std::move(*value);

  // Only a save actually sent waits for a reply; without a connection nothing would ever
  // clear the flag and the form would stay busy.
  if (!state.connection) return;
  detail.saving = true;
  api::save_strategy_config(api_context(*state.connection), detail.name, std::move(config));
}

}  // namespace

bool dispatch_action(AppState& state, Action action) {
  // Every action gets a new view, also one that turns out to change nothing.
  state.revision += 1;
  return std::visit(
      base::Overloaded{
          [&](LoginAction& a) { return dispatch::login(state, std::move(a)); },
          [&](GeneralAction& a) { return dispatch::global(state, std::move(a)); },
          [&](DashboardAction& a) { return dispatch::dashboard(state, std::move(a)); },
          [&](StrategiesAction& a) { return dispatch::strategies(state, std::move(a)); },
          [&](BacktestAction& a) { return dispatch::backtest(state, std::move(a)); },
          [&](SymbolsAction& a) { return dispatch::symbols(state, std::move(a)); },
          [&](ExecutionsAction& a) { return dispatch::executions(state, std::move(a)); },
          [&](EventsAction& a) { return dispatch::events(state, std::move(a)); },
          [&](NewsAction& a) { return dispatch::news(state, std::move(a)); },
          [&](TrainingAction& a) { return dispatch::training(state, std::move(a)); },
          [&](BrokersAction& a) { return dispatch::brokers(state, std::move(a)); },
      },
      static_cast<Action::variant&>(action));
}

namespace dispatch {

bool login(AppState& state, LoginAction action) {
  if (!state.login) return false;
  LoginForm& form = *state.login;
  std::visit(base::Overloaded{
                 [&](login::Url& a) { form.url = std::move(a.text); },
                 [&](login::Username& a) { form.username = std::move(a.text); },
                 [&](login::Password& a) { form.password = std::move(a.text); },
                 [&](login::Connect&) {
                   if (form.status.connecting()) return;
                   if (!login_fields_given(form.url, form.username, form.password)) {
                     form.status.v = LoginStatus::Error{"url, username, and password are required"};
                     return;
                   }
                   form.status.v = LoginStatus::Connecting{};
                   api::spawn_sign_in(state.results_tx, form.url, form.username, form.password);
                 },
             },
             static_cast<LoginAction::variant&>(action));
  return false;
}

bool global(AppState& state, GeneralAction action) {
  return std::visit(base::Overloaded{
                        [&](general::SwitchPage& a) {
                          switch_page(state, a.page);
                          return false;
                        },
                        [&](general::DismissToast& a) {
                          ui_components::toast::dismiss(state.toasts, a.id);
                          return false;
                        },
                        [&](general::ToggleTheme&) {
                          state.light_theme = !state.light_theme;
                          return false;
                        },
                        [&](general::ToggleHelp&) {
                          state.show_help = !state.show_help;
                          return false;
                        },
                        [&](general::Refresh&) {
                          refresh_page(state);
                          return false;
                        },
                        [&](general::Escape&) {
                          escape(state);
                          return false;
                        },
                        [&](general::Window& a) { return ui::push_pressed_code(state.window_commands, a.code); },
                        [&](general::Quit&) { return true; },
                    },
                    static_cast<GeneralAction::variant&>(action));
}

bool dashboard(AppState& state, DashboardAction action) {
  std::visit(base::Overloaded{
                 [&](dashboard::Refresh&) {
                   if (state.connection) requests::dashboard(state, api_context(*state.connection));
                 },
                 [&](dashboard::AskStop& a) { state.dashboard.confirm_stop = std::move(a.name); },
                 [&](dashboard::AnswerStop& a) {
                   std::optional<std::string> name = std::exchange(state.dashboard.confirm_stop, std::nullopt);
                   if (name && a.yes && state.connection) {
                     api::stop_strategy(api_context(*state.connection), api::StopTarget::strategy(std::move(*name)));
                   }
                 },
             },
             static_cast<DashboardAction::variant&>(action));
  return false;
}

bool strategies(AppState& state, StrategiesAction action) {
  StrategiesState& s = state.strategies;
  // Actions on the opened strategy do nothing (their texts are dropped) while none is open.
  auto with_detail = [&](auto&& f) {
    if (s.detail) f(*s.detail);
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
            select_strategy(state, (*list)[*row].name);
          },
          [&](strategies::Select& a) { select_strategy(state, std::move(a.name)); },
          [&](strategies::CloseDetail&) {
            s.selected.reset();
            s.detail.reset();
          },
          [&](strategies::AskStopAll&) { s.confirm_stop_all = true; },
          [&](strategies::AnswerStopAll& a) {
            s.confirm_stop_all = false;
            if (a.yes && state.connection) api::stop_all_strategies(api_context(*state.connection));
          },
          [&](strategies::Start&) {
            if (s.selected && state.connection) api::start_strategy(api_context(*state.connection), *s.selected);
          },
          [&](strategies::AskStop&) { with_detail([](StrategyDetail& d) { d.confirm = PendingConfirm::Stop; }); },
          [&](strategies::AskDelete&) { with_detail([](StrategyDetail& d) { d.confirm = PendingConfirm::Delete; }); },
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
            with_detail([&](StrategyDetail& d) { d.form.fields[std::move(a.property)] = std::move(a.text); });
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

}  // namespace dispatch

}  // namespace quarndesk::state
