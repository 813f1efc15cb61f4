// The result handler: where server replies reach the pages. A list or record fills its page's
// slot, the outcome of an action becomes a toast, and some outcomes start a reload. Replies
// that belong to a strategy, a search or a sweep that is no longer current are dropped, so a
// slow reply never overwrites what the user has moved on to.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "api/accounts.h"
#include "api/messages.h"
#include "api/workers.h"
#include "base/overloaded.h"
#include "state/config_form.h"
#include "state/printed_json.h"
#include "state/requests.h"
#include "state/state.h"
#include "ui_components/toast.h"

namespace quarndesk::state {

namespace {

using api::ApiMsg;
using ui_components::ToastKind;

// The sign-in worked, but the account it saved cannot be read back: without the login form
// the user would be left with neither a connection nor a way to try again.
constexpr const char* kRestoreFailed = "signed in, but the saved account could not be read";

template <class T>
void fill(Loadable<T>& slot, base::Result<T> reply) {
  slot = Loadable<T>::from(std::move(reply));
}

// The slot filled with the reply, and the text its page shows of it, which the message brought
// (printed where the reply was read): both moved in, nothing printed or copied here. A message
// made without its text (`made` false) leaves none, and the page prints the value itself.
template <class T>
void fill_printed(Loadable<T>& slot, PrintedJson& printed, base::Result<T> reply, std::string text, bool made) {
  fill(slot, std::move(reply));
  printed = slot.value() && made ? PrintedJson{slot.version(), std::move(text)} : PrintedJson{};
}

// The slot filled with the samples, and its chart with the bars the message brought.
template <class T>
void fill_charted(Loadable<T>& slot, SlotBars& chart, base::Result<T> reply,
                  std::shared_ptr<const views::chart::ChartBars> bars) {
  fill(slot, std::move(reply));
  chart = slot.value() && bars ? SlotBars{slot.version(), std::move(bars)} : SlotBars{};
}

// A page of a list with its total: the total changes only with a successful reply.
template <class List, class Page>
void fill_page(Loadable<List>& list, int64_t& total, base::Result<Page> reply) {
  if (!reply) {
    list = Loadable<List>::failed(reply.error());
    return;
  }
  total = reply->total;
  list = Loadable<List>::loaded(std::move(reply->data));
}

void toast_ok(AppState& state, std::string text) {
  ui_components::toast::push(state.toasts, ToastKind::Success, std::move(text));
}
// An error text as it came: a cut made where it arrived is known from the text's own data, never
// read from how the text ends.
void toast_error(AppState& state, const api::ErrorText& text) {
  ui_components::toast::push_str(state.toasts, ToastKind::Error, text, text.cut_from);
}
void toast_error(AppState& state, const std::string& text) {
  ui_components::toast::push_str(state.toasts, ToastKind::Error, text);
}
// The success text, or the error text itself.
template <class R>
void toast_outcome(AppState& state, const R& reply, std::string success) {
  if (reply) {
    toast_ok(state, std::move(success));
  } else {
    toast_error(state, reply.error());
  }
}

using requests::context_of;

// The open detail when it is the strategy the reply was requested for, byte for byte.
StrategyDetail* current_detail(AppState& state, const std::string& strategy) {
  if (!state.strategies.detail || state.strategies.detail->name != strategy) return nullptr;
  return &*state.strategies.detail;
}

const api::SchemaNode* held_schema(const StrategyDetail& detail) {
  const std::optional<api::SchemaNode>* schema = detail.schema.value();
  return schema && *schema ? &**schema : nullptr;
}

// The schema's fields as its worker made them, or made here for a schema put in its slot any
// other way; none without a schema.
std::shared_ptr<const api::SchemaFields> schema_fields(const StrategyDetail& detail) {
  const api::SchemaNode* schema = held_schema(detail);
  if (schema == nullptr) return nullptr;
  if (auto made = detail.schema_fields.of(detail.schema)) return made;
  return std::make_shared<const api::SchemaFields>(api::SchemaFields::of(*schema));
}

// A new form: nothing of the old one's fields is in view or focused.
void put_form(StrategyDetail& detail, ConfigForm form) {
  detail.form = std::move(form);
  detail.fields_in_view.reset();
  detail.focused_field.reset();
  detail.reveal_field = false;
}

// The configuration and the schema are asked for together and may come in either order. When
// the configuration came first, its form was built raw for want of a schema: once the schema is
// here, build it again with the schema, unless the user has changed anything since. An edited
// form is never replaced. The new form shares what was made of the configuration when it
// arrived: nothing long is printed again.
void rebuild_untouched_form(StrategyDetail& detail) {
  if (!detail.config.is_loaded() || !untouched(detail.form)) return;
  if (auto fields = schema_fields(detail)) put_form(detail, with_schema(detail.form, std::move(fields)));
}

// Start, stop and stop-all: a toast, a fresh overview after a success, and every stop or
// delete question closed whatever the outcome, since the answer has been acted on. A success
// also reloads the dashboard's active strategies when that list was loaded or the dashboard is
// shown (as its refresh does), so a stopped strategy does not stay there as running.
void apply_strategy_action_result(AppState& state, const api::Reply<std::string>& reply, std::string success) {
  toast_outcome(state, reply, std::move(success));
  if (reply) {
    if (auto ctx = context_of(state)) {
      reload_strategies(state, *ctx);
      if (state.dashboard.active.is_loaded() || state.page == Page::Dashboard) requests::active_strategies(state, *ctx);
    }
  }
  if (state.strategies.detail) state.strategies.detail->confirm = PendingConfirm::None;
  state.strategies.confirm_stop_all = false;
  state.dashboard.confirm_stop.reset();
}

// The current training tab's data, when its slot is empty; a loaded list is kept.
void request_training_tab(AppState& state) {
  if (auto ctx = context_of(state)) requests::training_tab_if_empty(state.training, *ctx);
}

// A create reply belongs to the form of its own kind. Success closes that form only while it
// is the one that was submitted: a form opened after the submission holds new typing. A
// failure goes into that form; with no such form open it is shown as a toast, never lost and
// never written into the other kind of form.
template <class Form>
void apply_create_result(AppState& state, const api::Done& reply, std::string success) {
  std::optional<TrainingForm>& open = state.training.form;
  Form* form = open ? std::get_if<Form>(&*open) : nullptr;
  if (reply) {
    toast_ok(state, std::move(success));
    if (form && form->submitting) open.reset();
    request_training_tab(state);
    return;
  }
  if (form) {
    form->error = reply.error();
    form->submitting = false;
  } else {
    toast_error(state, reply.error());
  }
}

// The one event a sweep that failed or ended early posts: status "error", the reason as error,
// no strategy, no execution and no progress. A run of the sweep that failed on the server
// always names its strategy and counts itself.
bool is_sweep_failure(const api::BacktestEvent::Result& r) {
  return r.status == "error" && r.strategy_name.empty() && !r.execution_id && r.completed == 0 && r.total == 0;
}

BacktestRunRow row_from(api::BacktestEvent::Result&& r) {
  BacktestRunRow row;
  row.execution_id = std::move(r.execution_id);
  row.strategy_name = std::move(r.strategy_name);
  row.config = std::move(r.config);
  row.pnl = r.pnl;
  row.orders_count = r.orders_count;
  row.order_updates_count = r.order_updates_count;
  row.error = std::move(r.error);
  row.outcome = r.status == "error" ? BacktestRunRow::Outcome::Error : BacktestRunRow::Outcome::Ok;
  return row;
}

// Only the running sweep's events count: those of an older sweep, or any that arrive after
// the sweep ended or was cancelled, would mix two sweeps or revive a finished one.
void apply_backtest_frame(AppState& state, ApiMsg::BacktestFrame&& frame) {
  BacktestState& bt = state.backtest;
  if (!bt.running || frame.generation != bt.generation) return;
  std::visit(base::Overloaded{
                 [&](api::BacktestEvent::Done& done) {
                   bt.completed = done.completed;
                   bt.total = done.total;
                   bt.running = false;
                   bt.cancel.reset();  // released, not set: the stream is over
                 },
                 [&](api::BacktestEvent::Result& r) {
                   if (is_sweep_failure(r)) {
                     bt.running = false;
                     bt.cancel.reset();
                     bt.error = r.error ? std::move(*r.error) : std::string("backtest failed");
                     return;
                   }
                   bt.completed = r.completed;
                   bt.total = r.total;
                   bt.runs.push_back(row_from(std::move(r)));
                 },
             },
             frame.event.v);
}

void apply_signed_in(AppState& state, base::Status&& reply) {
  if (!reply) {
    if (state.login) state.login->status.v = LoginStatus::Error{reply.error()};
    return;
  }
  std::optional<LoginForm> form = std::exchange(state.login, std::nullopt);
  std::optional<api::Connection> connection = api::accounts::restore_connection(state.results_tx);
  if (!connection) {
    if (state.connection) {
      toast_error(state, kRestoreFailed);
      return;
    }
    // What the user typed stays, so trying again is one click.
    LoginForm again = form ? std::move(*form) : LoginForm{};
    again.status.v = LoginStatus::Error{kRestoreFailed};
    state.login = std::move(again);
    return;
  }
  state.connection = std::move(*connection);
  toast_ok(state, "connected");
  load_page(state, state.page);
}

struct Apply {
  AppState& s;

  void operator()(ApiMsg::SignedIn& m) { apply_signed_in(s, std::move(m.result)); }
  void operator()(ApiMsg::StrategiesOverview& m) { fill(s.strategies.overview, std::move(m.result)); }
  void operator()(ApiMsg::ActiveStrategies& m) {
    fill(s.dashboard.active, std::move(m.result));
    // The summary the message brought, tied to the slot's new content.
    s.dashboard.summary = m.summary ? std::move(*m.summary) : api::ActiveSummary{};
    s.dashboard.summary_of = m.summary && s.dashboard.active.is_loaded() ? s.dashboard.active.version() : 0;
  }
  void operator()(ApiMsg::StrategyNames& m) { fill(s.strategies.names, std::move(m.result)); }
  void operator()(ApiMsg::StrategyState& m) {
    if (StrategyDetail* d = current_detail(s, m.strategy))
      fill_printed(d->state, d->state_text, std::move(m.result), std::move(m.printed), m.made);
  }
  void operator()(ApiMsg::StrategyConfig& m) {
    StrategyDetail* d = current_detail(s, m.strategy);
    if (!d) return;
    if (!m.result) {
      d->config = Loadable<api::StrategyRuntimeConfig>::failed(m.result.error());
      return;
    }
    // The form is rebuilt from what the server holds now, with the schema when it came first,
    // around what the worker made of it; the status moves into the form (which saves it).
    ui::edit::SharedText status = ui::edit::SharedText::with_index(std::move(m.result->status), std::move(m.status_index));
    const double capital = m.result->capital;
    d->config = Loadable<api::StrategyRuntimeConfig>::loaded(std::move(*m.result));
    // A configuration message that holds a configuration always holds what was made of it.
    d->made_config = {d->config.version(), m.made};
    put_form(*d, config_form(std::move(status), capital, std::move(m.made), schema_fields(*d)));
  }
  void operator()(ApiMsg::StrategySchema& m) {
    StrategyDetail* d = current_detail(s, m.strategy);
    if (!d) return;
    fill(d->schema, std::move(m.result));
    // The fields the worker made of it, which every form built under it shares.
    d->schema_fields = {d->schema.version(), std::move(m.fields)};
    rebuild_untouched_form(*d);
  }
  void operator()(ApiMsg::TradingSymbols& m) {
    if (StrategyDetail* d = current_detail(s, m.strategy)) fill(d->trading_symbols, std::move(m.result));
  }
  void operator()(ApiMsg::ConfigSaved& m) {
    StrategyDetail* d = current_detail(s, m.strategy);
    if (d != nullptr) d->saving = false;
    if (!m.sent) {
      // The form could not be saved: it says why, and nothing was sent.
      if (d != nullptr && !m.result) d->form.error = m.result.error();
      return;
    }
    toast_outcome(s, m.result, "config saved");
  }
  void operator()(ApiMsg::StrategyStarted& m) { apply_strategy_action_result(s, m.result, "started"); }
  void operator()(ApiMsg::StrategyStopped& m) { apply_strategy_action_result(s, m.result, "stopped"); }
  void operator()(ApiMsg::AllStrategiesStopped& m) {
    apply_strategy_action_result(s, m.result, "all strategies stopped");
  }
  void operator()(ApiMsg::StrategyDeleted& m) {
    if (!m.result) {
      toast_error(s, m.result.error());
      return;
    }
    // The name may be megabytes: the toast reads only the head it keeps.
    ui_components::toast::push(s.toasts, ToastKind::Success, m.strategy, " deleted");
    if (s.strategies.selected == m.strategy) {
      s.strategies.selected.reset();
      s.strategies.detail.reset();
    }
    // The table's selection is a position: in the list without the deleted strategy it would
    // stand on another one, which the next Enter would open. The user picks again.
    s.strategies_table.selected.reset();
    if (auto ctx = context_of(s)) reload_strategies(s, *ctx);
  }
  void operator()(ApiMsg::ConfigVariants& m) { fill(s.backtest.variants, std::move(m.result)); }
  void operator()(ApiMsg::BacktestFrame& m) { apply_backtest_frame(s, std::move(m)); }
  void operator()(ApiMsg::SymbolSearchResults& m) {
    if (m.query == s.symbols.last_query) fill(s.symbols.results, std::move(m.result));
  }
  // Replies for a symbol or execution the user has left are dropped.
  void operator()(ApiMsg::DailySamples& m) {
    if (s.symbols.selected == m.symbol) fill_charted(s.symbols.daily, s.symbols.daily_chart, std::move(m.result), std::move(m.bars));
  }
  void operator()(ApiMsg::MinuteSamples& m) {
    if (s.symbols.selected == m.symbol) fill_charted(s.symbols.minute, s.symbols.minute_chart, std::move(m.result), std::move(m.bars));
  }
  void operator()(ApiMsg::LiveQuote& m) {
    if (s.symbols.selected != m.symbol) return;
    // The page shows the last traded price when the data has one, else the data as it came.
    fill_printed(s.symbols.live, s.symbols.live_text, std::move(m.result), std::move(m.printed), m.made);
    s.symbols.live_price = m.price;
  }
  void operator()(ApiMsg::SymbolSyncStarted& m) {
    s.symbols.syncing = false;
    toast_outcome(s, m.result, "sync started");
  }
  void operator()(ApiMsg::Executions& m) {
    fill_page(s.executions.list, s.executions.total, std::move(m.result));
  }
  void operator()(ApiMsg::ExecutionDetailLoaded& m) {
    if (s.executions.selected != m.execution_id) return;
    s.executions.orders_lines.reset();
    fill_printed(s.executions.detail, s.executions.final_summary_text, std::move(m.result),
                 std::move(m.final_summary_printed), m.made);
    // The print and its lines were made with the message: they are only moved in.
    if (s.executions.detail.value() && m.made) {
      s.executions.orders_lines = PrintedOrders{m.execution_id, std::move(m.orders_lines)};
    }
  }
  void operator()(ApiMsg::SymbolSummary& m) {
    if (s.executions.selected && s.executions.summary_symbol == m.trading_symbol)
      fill_printed(s.executions.summary, s.executions.summary_text, std::move(m.result), std::move(m.printed), m.made);
  }
  void operator()(ApiMsg::Events& m) { fill_page(s.events.list, s.events.total, std::move(m.result)); }
  void operator()(ApiMsg::EventsSynced& m) {
    s.events.syncing = false;
    toast_outcome(s, m.result, "events synced");
    if (!m.result) return;
    if (auto ctx = context_of(s)) request_events(s, *ctx);
  }
  void operator()(ApiMsg::News& m) { fill_page(s.news.list, s.news.total, std::move(m.result)); }
  void operator()(ApiMsg::Datasets& m) {
    fill(s.training.datasets, std::move(m.result));
  }
  void operator()(ApiMsg::DatasetCreated& m) { apply_create_result<DatasetForm>(s, m.result, "dataset created"); }
  void operator()(ApiMsg::TrainingJobs& m) {
    fill(s.training.jobs, std::move(m.result));
  }
  void operator()(ApiMsg::TrainingJob& m) {
    // A late reply for a job opened before the current one (or since closed) is dropped.
    if (s.training.selected_job == m.job_id) fill(s.training.job, std::move(m.result));
  }
  void operator()(ApiMsg::JobCreated& m) { apply_create_result<JobForm>(s, m.result, "job created"); }
  void operator()(ApiMsg::JobCancelled& m) {
    toast_outcome(s, m.result, "job cancelled");
    if (!m.result) return;
    // The list on screen stays until the new one arrives.
    if (auto ctx = context_of(s)) api::fetch_training_jobs(*ctx);
  }
  void operator()(ApiMsg::Models& m) {
    fill(s.training.models, std::move(m.result));
  }
  void operator()(ApiMsg::ModelCatalogLoaded& m) { fill(s.training.catalog, std::move(m.result)); }
  void operator()(ApiMsg::ModelActivated& m) {
    toast_outcome(s, m.result, "model activated");
    if (!m.result) return;
    if (auto ctx = context_of(s)) api::fetch_models(*ctx);
  }
  void operator()(ApiMsg::Brokers& m) { fill(s.brokers.accounts, std::move(m.result)); }
  // The dashboard and the brokers page each show the status; each gets its own copy, made
  // with the message.
  void operator()(ApiMsg::KiteStatusLoaded& m) {
    fill(s.dashboard.kite_status, std::move(m.dashboard));
    fill(s.brokers.kite_status, std::move(m.result));
  }
  void operator()(ApiMsg::ShoonyaStatusLoaded& m) {
    fill(s.dashboard.shoonya_status, std::move(m.dashboard));
    fill(s.brokers.shoonya_status, std::move(m.result));
  }
  void operator()(ApiMsg::KiteLoginUrl& m) { fill(s.brokers.kite_login_url, std::move(m.result)); }
  void operator()(ApiMsg::ShoonyaLoginUrl& m) { fill(s.brokers.shoonya_login_url, std::move(m.result)); }
};

}  // namespace

void handle_result(AppState& state, api::ApiMsg msg) {
  // Every reply may change what is shown, also one that is dropped below.
  ++state.revision;
  std::visit(Apply{state}, msg.v);
}

}  // namespace quarndesk::state
