#pragma once
// The whole state of the client: the connection or the login form, the page shown, one group
// of fields per page, the forms being filled in, the toasts, the window requests and the
// revision counter. One value, owned by the UI runtime and touched only on the UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/messages.h"
#include "api/records.h"
#include "api/stream_cancel.h"
#include "api/workers.h"
#include "gfx/geom.h"
#include "gfx/window_command.h"
#include "json/envelopes.h"
#include "json/string_list.h"
#include "json/value.h"
#include "state/config_form.h"
#include "state/loadable.h"
#include "state/printed_json.h"
#include "state/training_rows.h"
#include "ui/element/handlers.h"
#include "ui_components/table.h"
#include "ui_components/toast.h"

namespace quarndesk::views::chart {
class ChartBars;
}

namespace quarndesk::state {

// The nine pages in tab order; the index is the ctrl+1..ctrl+9 shortcut.
enum class Page : uint8_t {
  Dashboard = 0,
  Strategies = 1,
  Backtest = 2,
  Symbols = 3,
  Executions = 4,
  Events = 5,
  News = 6,
  Training = 7,
  Brokers = 8,
};
inline constexpr int kPageCount = 9;

// The long lists that build only the rows in view (ui_components/list_window.h). Each keeps the
// last report of the part of it in view (its probe's scroll metrics) in its page's state.
enum class ListId : uint8_t {
  NewsFeed,
  ActiveStrategies,
  BacktestRuns,
  KiteAccounts,
  ShoonyaAccounts,
  ExecutionOrders,
  TradingSymbols,
};
using ListInView = std::optional<ui::element::ScrollMetrics>;

struct LoginStatus {
  struct Idle {};
  struct Connecting {};
  struct Error { std::string text; };
  std::variant<Idle, Connecting, Error> v;
  bool idle() const { return v.index() == 0; }
  bool connecting() const { return v.index() == 1; }
  const std::string* error() const {
    const Error* e = std::get_if<Error>(&v);
    return e ? &e->text : nullptr;
  }
};

struct LoginForm {
  std::string url;
  std::string username;
  std::string password;
  LoginStatus status;
};

struct DashboardState {
  Loadable<api::RecordList<api::StrategyOverview>> active;
  // What the dashboard shows of `active` beyond its rows in view, made where the reply was read;
  // `summary_of` is the version of the slot it was made for (Loadable::version): a list put there
  // any other way does not match, and the view works its own out.
  api::ActiveSummary summary;
  uint64_t summary_of = 0;
  std::optional<std::string> confirm_stop;  // the strategy whose stop question is shown
  uint64_t confirm_asked = 0;               // the number of that question (AppState::questions_asked)
  Loadable<api::KiteStatus> kite_status;
  Loadable<api::ShoonyaStatus> shoonya_status;
  ListInView rows_in_view;
};

enum class PendingConfirm : uint8_t { None, Stop, Delete };

// What a worker made of a reply beside its slot's content, tied to that content by the slot's
// version: content put in the slot any other way (a new version) does not match it.
template <class T>
struct MadeOf {
  std::uint64_t version = 0;
  std::shared_ptr<const T> made;
  template <class Content>
  std::shared_ptr<const T> of(const Loadable<Content>& slot) const {
    return made && version == slot.version() ? made : nullptr;
  }
};

struct StrategyDetail {
  Loadable<json::StringList> trading_symbols;
  Loadable<std::optional<api::SchemaNode>> schema;  // loaded with none: the server has no schema
  MadeOf<api::SchemaFields> schema_fields;           // made of the schema where it was read
  std::string name;                                  // replies are matched against it
  ConfigForm form;
  // As loaded, but for its status, which the form took over (form.status).
  Loadable<api::StrategyRuntimeConfig> config;
  MadeOf<api::MadeConfig> made_config;  // made of the configuration where it was read
  Loadable<json::RawValue> state;
  PrintedJson state_text;  // the runtime state, pretty
  ListInView symbols_in_view;
  // A form of many fields builds only those in view (views/strategies): the last report of its
  // rows in view, and the field the focus is in (kept built while it is scrolled away, and
  // scrolled into view once when the focus moves to it).
  ListInView fields_in_view;
  std::optional<size_t> focused_field;
  bool reveal_field = false;
  bool saving = false;
  PendingConfirm confirm = PendingConfirm::None;
  uint64_t confirm_asked = 0;  // the number of its stop or delete question (AppState::questions_asked)
};

// What the strategies view measured of the overview's names (views/strategies/view.cpp), kept for
// the frames after while the overview's version and the font stay: a frame reads no name again.
// The view writes it through a const state; nothing the state's value means depends on it.
struct NamesMeasured {
  uint64_t version = 0;  // the overview's; 0, which no slot has: nothing measured
  gfx::FontId font = 0;
  float widest = 0.0f;  // the cells the widest name asks of the table's name column
};

struct StrategiesState {
  Loadable<api::RecordList<api::StrategyOverview>> overview;
  mutable NamesMeasured names_measured;
  Loadable<json::StringList> names;
  std::optional<StrategyDetail> detail;
  std::optional<std::string> selected;
  bool confirm_stop_all = false;
  // The number of the stop-all question (AppState::questions_asked); the open strategy's own
  // questions number theirs in StrategyDetail, so neither is taken for the other.
  uint64_t confirm_asked = 0;
};

// Shared with the running sweep's worker, which reads it before the first line and after
// every line of the stream.
using api::CancelFlag;

struct BacktestRunRow {
  enum class Outcome : uint8_t { Ok, Error };
  std::optional<std::string> execution_id;
  std::string strategy_name;
  json::RawValue config;  // as the server sent it
  std::optional<double> pnl;
  std::optional<uint64_t> orders_count;
  std::optional<uint64_t> order_updates_count;
  std::optional<std::string> error;
  Outcome outcome = Outcome::Ok;  // Error exactly when the run's status is "error"
};

struct BacktestState {
  std::string date;
  std::string capital;
  std::string base_config;
  std::string path_value_options;
  std::string data_source;  // blank means none
  std::optional<std::string> strategy;
  Loadable<json::RawList> variants;  // as the server sent them, sent back so
  std::vector<BacktestRunRow> runs;  // the current sweep's finished runs, in arrival order
  std::optional<std::string> error;
  uint64_t completed = 0;
  uint64_t total = 0;
  std::optional<CancelFlag> cancel;
  bool running = false;
  // Raised for every sweep started; events carry the generation of their sweep, so events of
  // an older sweep are recognised and dropped.
  uint64_t generation = 0;
  ListInView runs_in_view;
};

// The bars of a slot's chart, made where the reply was read (the message brings them) and kept
// for the slot's content of version `of` (Loadable::version; a version names its slot's
// content, so copies may share them). A slot whose content was put there any other way does not
// match, and its view makes the bars for the frame it draws.
struct SlotBars {
  std::uint64_t of = 0;  // 0: no bars (no slot has version 0)
  std::shared_ptr<const views::chart::ChartBars> bars;
  // The bars when made for that slot's content, else null.
  const std::shared_ptr<const views::chart::ChartBars>* bars_for(std::uint64_t version) const {
    return of != 0 && of == version && bars ? &bars : nullptr;
  }
};

struct SymbolsState {
  Loadable<api::RecordList<api::SymbolMeta>> results;
  Loadable<api::RecordList<api::DaySummary>> daily;
  Loadable<api::RecordList<api::Sample>> minute;
  SlotBars daily_chart;   // of `daily`
  SlotBars minute_chart;  // of `minute`
  std::string query;
  std::string last_query;  // a search reply for another query is dropped
  std::optional<std::string> selected;
  Loadable<api::LiveData> live;
  PrintedJson live_text;  // the live data, compact, when it has no last traded price to show
  std::optional<double> live_price;  // its last traded price, read with it (for live_text.of)
  bool search_pending = false;
  float edited_at = 0.0f;  // frame_time of the last edit of the search text
  bool minute_mode = false;
  api::MinuteBroker minute_broker = api::MinuteBroker::Kite;
  bool syncing = false;
  api::DailySource daily_source = api::DailySource::Kite;
};

// An execution's orders printed (pretty JSON, a head within api::orders_bound) and their lines
// found when its detail was read, on the worker: the view builds only the lines in view of many
// orders.
struct PrintedOrders {
  std::string execution_id;
  TextLines lines;
};

struct ExecutionsState {
  Loadable<api::RecordList<api::StrategyExecution>> list;
  int64_t total = 0;
  std::string filter;
  int64_t page = 1;  // pages count from 1, on the first load as on every later one
  std::optional<std::string> selected;
  Loadable<api::ExecutionDetail> detail;
  Loadable<json::RawValue> summary;
  std::optional<std::string> summary_symbol;  // the symbol whose summary is awaited; others are dropped
  std::optional<PrintedOrders> orders_lines;
  PrintedJson final_summary_text;  // of the detail, pretty
  PrintedJson summary_text;        // pretty
  ListInView orders_in_view;
};

struct EventsState {
  Loadable<api::RecordList<api::Event>> list;  // each with its cells
  int64_t total = 0;
  std::string symbol;  // blank means no filter
  std::string days;    // blank or invalid means 7
  bool syncing = false;
};

struct NewsState {
  Loadable<api::RecordList<api::Webpage>> list;
  int64_t total = 0;
  std::string symbol;
  int64_t page = 1;  // pages count from 1
  ListInView feed_in_view;
};

enum class TrainingTab : uint8_t { Datasets = 0, Jobs = 1, Models = 2 };

struct DatasetForm {
  std::string name;
  std::string spec;  // JSON text
  std::optional<std::string> error;
  bool submitting = false;
};

struct JobForm {
  std::string dataset_id;
  std::string model_name;
  std::string purpose;
  std::string hyperparameters;  // JSON text
  std::optional<std::string> error;
  bool submitting = false;
};

using TrainingForm = std::variant<DatasetForm, JobForm>;

struct TrainingState {
  Loadable<api::RecordList<api::DatasetRecord>> datasets;
  Loadable<api::RecordList<api::TrainingJobRecord>> jobs;
  Loadable<api::RecordList<api::ModelVersionRecord>> models;
  std::optional<std::string> selected_job;
  std::optional<TrainingForm> form;
  Loadable<api::TrainingJobRecord> job;
  Loadable<api::ModelCatalog> catalog;
  TrainingTab tab = TrainingTab::Datasets;
};

struct BrokersState {
  Loadable<std::vector<api::BrokerAccounts>> accounts;
  Loadable<std::string> kite_login_url;
  Loadable<std::string> shoonya_login_url;
  Loadable<api::KiteStatus> kite_status;
  Loadable<api::ShoonyaStatus> shoonya_status;
  ListInView kite_accounts_in_view;
  ListInView shoonya_accounts_in_view;
};

struct AppState {
  std::optional<api::Connection> connection;  // present = signed in
  std::optional<LoginForm> login;             // present only while signed out
  Page page = Page::Dashboard;
  int8_t slide = 0;  // +1 to a later page, -1 to an earlier one, 0 to the same
  // The page tab strip brings the active tab into view: set by every page switch, cleared once
  // the strip reports its scroll position (after which the user may scroll it freely).
  bool reveal_tab = true;
  bool light_theme = false;
  bool show_help = false;
  bool custom_chrome = false;
  std::optional<gfx::FontId> ui_font;
  ui_components::Toasts toasts;
  std::vector<gfx::window::WindowCommand> window_commands;
  api::ResultsSender results_tx;
  api::ResultsReceiver results_rx;
  uint64_t now_ms = 0;
  float frame_time = 0.0f;
  uint64_t revision = 0;
  // Confirmation questions asked so far. Each ask numbers its question, and the question's "no"
  // takes the focus whenever a new number shows: first shown, asked again, replaced, or shown in
  // place of another question (the list's stop all after an open strategy's stop).
  uint64_t questions_asked = 0;

  ui_components::TableState strategies_table;
  ui_components::TableState symbols_table;
  ui_components::TableState executions_table;
  ui_components::TableState events_table;
  ui_components::TableState datasets_table;
  ui_components::TableState jobs_table;
  ui_components::TableState models_table;

  DashboardState dashboard;
  StrategiesState strategies;
  BacktestState backtest;
  SymbolsState symbols;
  ExecutionsState executions;
  EventsState events;
  NewsState news;
  TrainingState training;
  BrokersState brokers;
};

}  // namespace quarndesk::state
