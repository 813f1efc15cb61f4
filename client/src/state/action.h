#pragma once
// Every user input that means something to the client arrives as one Action: the group (the
// part of the UI that produced it), then that group's own action. Actions are plain values the
// views copy into their handlers; they own their texts.

#include <cstdint>
#include <string>
#include <variant>

#include "api/messages.h"
#include "state/app_state.h"
#include "ui_components/table.h"

namespace quarndesk::state {

// The groups' own actions stand in namespaces named after the group (login::Url, ...), and
// each group's variant derives from std::variant so that std::visit works on it directly.
namespace login {
struct Url { std::string text; };
struct Username { std::string text; };
struct Password { std::string text; };
struct Connect {};
}  // namespace login
struct LoginAction : std::variant<login::Url, login::Username, login::Password, login::Connect> {
  using variant::variant;
  using Url = login::Url;
  using Username = login::Username;
  using Password = login::Password;
  using Connect = login::Connect;
};

namespace general {
struct SwitchPage { Page page = Page::Dashboard; };
struct DismissToast { uint64_t id = 0; };
struct ToggleTheme {};
struct ToggleHelp {};
struct Refresh {};
struct Escape {};
struct Window { uint8_t code = 0; };  // 0 drag, 1 minimise, 2 toggle maximise, 3 close
struct Quit {};
}  // namespace general
struct GeneralAction
    : std::variant<general::SwitchPage, general::DismissToast, general::ToggleTheme, general::ToggleHelp,
                   general::Refresh, general::Escape, general::Window, general::Quit> {
  using variant::variant;
  using SwitchPage = general::SwitchPage;
  using DismissToast = general::DismissToast;
  using ToggleTheme = general::ToggleTheme;
  using ToggleHelp = general::ToggleHelp;
  using Refresh = general::Refresh;
  using Escape = general::Escape;
  using Window = general::Window;
  using Quit = general::Quit;
};

namespace dashboard {
struct Refresh {};
struct AskStop { std::string name; };
struct AnswerStop { bool yes = false; };
}  // namespace dashboard
struct DashboardAction : std::variant<dashboard::Refresh, dashboard::AskStop, dashboard::AnswerStop> {
  using variant::variant;
  using Refresh = dashboard::Refresh;
  using AskStop = dashboard::AskStop;
  using AnswerStop = dashboard::AnswerStop;
};

namespace strategies {
struct Refresh {};
struct Table { ui_components::TableMsg msg; };
struct Select { std::string name; };
struct CloseDetail {};
struct AskStopAll {};
struct AnswerStopAll { bool yes = false; };
struct Start {};
struct AskStop {};
struct AnswerStop { bool yes = false; };
struct AskDelete {};
struct AnswerDelete { bool yes = false; };
struct SetField { std::string property; std::string text; };
struct SetCapital { std::string text; };
struct SetStatus { std::string text; };
struct SetRaw { std::string text; };
struct ToggleRaw {};
struct Save {};
}  // namespace strategies
struct StrategiesAction
    : std::variant<strategies::Refresh, strategies::Table, strategies::Select, strategies::CloseDetail,
                   strategies::AskStopAll, strategies::AnswerStopAll, strategies::Start, strategies::AskStop,
                   strategies::AnswerStop, strategies::AskDelete, strategies::AnswerDelete,
                   strategies::SetField, strategies::SetCapital, strategies::SetStatus, strategies::SetRaw,
                   strategies::ToggleRaw, strategies::Save> {
  using variant::variant;
  using Refresh = strategies::Refresh;
  using Table = strategies::Table;
  using Select = strategies::Select;
  using CloseDetail = strategies::CloseDetail;
  using AskStopAll = strategies::AskStopAll;
  using AnswerStopAll = strategies::AnswerStopAll;
  using Start = strategies::Start;
  using AskStop = strategies::AskStop;
  using AnswerStop = strategies::AnswerStop;
  using AskDelete = strategies::AskDelete;
  using AnswerDelete = strategies::AnswerDelete;
  using SetField = strategies::SetField;
  using SetCapital = strategies::SetCapital;
  using SetStatus = strategies::SetStatus;
  using SetRaw = strategies::SetRaw;
  using ToggleRaw = strategies::ToggleRaw;
  using Save = strategies::Save;
};

namespace backtest {
struct ChooseStrategy { std::string name; };
struct SetDate { std::string text; };
struct SetCapital { std::string text; };
struct SetBaseConfig { std::string text; };
struct SetPathValueOptions { std::string text; };
struct SetDataSource { std::string text; };
struct GenerateVariants {};
struct Run {};
struct Cancel {};
}  // namespace backtest
struct BacktestAction
    : std::variant<backtest::ChooseStrategy, backtest::SetDate, backtest::SetCapital, backtest::SetBaseConfig,
                   backtest::SetPathValueOptions, backtest::SetDataSource, backtest::GenerateVariants,
                   backtest::Run, backtest::Cancel> {
  using variant::variant;
  using ChooseStrategy = backtest::ChooseStrategy;
  using SetDate = backtest::SetDate;
  using SetCapital = backtest::SetCapital;
  using SetBaseConfig = backtest::SetBaseConfig;
  using SetPathValueOptions = backtest::SetPathValueOptions;
  using SetDataSource = backtest::SetDataSource;
  using GenerateVariants = backtest::GenerateVariants;
  using Run = backtest::Run;
  using Cancel = backtest::Cancel;
};

namespace symbols {
struct SetQuery { std::string text; };
struct Table { ui_components::TableMsg msg; };
struct Select { std::string symbol; };
struct SetDailySource { api::DailySource source = api::DailySource::Kite; };
struct ToggleMinute {};
struct SetMinuteBroker { api::MinuteBroker broker = api::MinuteBroker::Kite; };
struct SyncAll {};
struct SyncDaily {};
struct SyncMinute {};
struct ClearSelection {};
}  // namespace symbols
struct SymbolsAction
    : std::variant<symbols::SetQuery, symbols::Table, symbols::Select, symbols::SetDailySource,
                   symbols::ToggleMinute, symbols::SetMinuteBroker, symbols::SyncAll, symbols::SyncDaily,
                   symbols::SyncMinute, symbols::ClearSelection> {
  using variant::variant;
  using SetQuery = symbols::SetQuery;
  using Table = symbols::Table;
  using Select = symbols::Select;
  using SetDailySource = symbols::SetDailySource;
  using ToggleMinute = symbols::ToggleMinute;
  using SetMinuteBroker = symbols::SetMinuteBroker;
  using SyncAll = symbols::SyncAll;
  using SyncDaily = symbols::SyncDaily;
  using SyncMinute = symbols::SyncMinute;
  using ClearSelection = symbols::ClearSelection;
};

namespace executions {
struct SetFilter { std::string text; };
struct ApplyFilter {};
struct Table { ui_components::TableMsg msg; };
struct Open { std::string id; };
struct Page { int64_t step = 0; };
struct CloseDetail {};
}  // namespace executions
struct ExecutionsAction
    : std::variant<executions::SetFilter, executions::ApplyFilter, executions::Table, executions::Open,
                   executions::Page, executions::CloseDetail> {
  using variant::variant;
  using SetFilter = executions::SetFilter;
  using ApplyFilter = executions::ApplyFilter;
  using Table = executions::Table;
  using Open = executions::Open;
  using Page = executions::Page;
  using CloseDetail = executions::CloseDetail;
};

namespace events {
struct SetSymbol { std::string text; };
struct SetDays { std::string text; };
struct Apply {};
struct Sync {};
struct Table { ui_components::TableMsg msg; };
}  // namespace events
struct EventsAction
    : std::variant<events::SetSymbol, events::SetDays, events::Apply, events::Sync, events::Table> {
  using variant::variant;
  using SetSymbol = events::SetSymbol;
  using SetDays = events::SetDays;
  using Apply = events::Apply;
  using Sync = events::Sync;
  using Table = events::Table;
};

namespace news {
struct SetSymbol { std::string text; };
struct Search {};
struct Page { int64_t step = 0; };
}  // namespace news
struct NewsAction : std::variant<news::SetSymbol, news::Search, news::Page> {
  using variant::variant;
  using SetSymbol = news::SetSymbol;
  using Search = news::Search;
  using Page = news::Page;
};

namespace training {
struct SelectTab { TrainingTab tab = TrainingTab::Datasets; };
struct Refresh {};
struct DatasetsTable { ui_components::TableMsg msg; };
struct JobsTable { ui_components::TableMsg msg; };
struct ModelsTable { ui_components::TableMsg msg; };
struct OpenJob { std::string id; };
struct NewDataset {};
struct NewJob {};
struct CloseForm {};
struct SetDatasetName { std::string text; };
struct SetDatasetSpec { std::string text; };
struct SubmitDataset {};
struct SetJobDatasetId { std::string text; };
struct SetJobModelName { std::string text; };
struct SetJobPurpose { std::string text; };
struct SetJobHyperparameters { std::string text; };
struct SubmitJob {};
struct CancelJob { std::string id; };
struct ActivateModel { std::string id; };
}  // namespace training
struct TrainingAction
    : std::variant<training::SelectTab, training::Refresh, training::DatasetsTable, training::JobsTable,
                   training::ModelsTable, training::OpenJob, training::NewDataset, training::NewJob,
                   training::CloseForm, training::SetDatasetName, training::SetDatasetSpec,
                   training::SubmitDataset, training::SetJobDatasetId, training::SetJobModelName,
                   training::SetJobPurpose, training::SetJobHyperparameters, training::SubmitJob,
                   training::CancelJob, training::ActivateModel> {
  using variant::variant;
  using SelectTab = training::SelectTab;
  using Refresh = training::Refresh;
  using DatasetsTable = training::DatasetsTable;
  using JobsTable = training::JobsTable;
  using ModelsTable = training::ModelsTable;
  using OpenJob = training::OpenJob;
  using NewDataset = training::NewDataset;
  using NewJob = training::NewJob;
  using CloseForm = training::CloseForm;
  using SetDatasetName = training::SetDatasetName;
  using SetDatasetSpec = training::SetDatasetSpec;
  using SubmitDataset = training::SubmitDataset;
  using SetJobDatasetId = training::SetJobDatasetId;
  using SetJobModelName = training::SetJobModelName;
  using SetJobPurpose = training::SetJobPurpose;
  using SetJobHyperparameters = training::SetJobHyperparameters;
  using SubmitJob = training::SubmitJob;
  using CancelJob = training::CancelJob;
  using ActivateModel = training::ActivateModel;
};

namespace brokers {
struct Refresh {};
struct CopyKiteLoginUrl {};
struct CopyShoonyaLoginUrl {};
}  // namespace brokers
struct BrokersAction : std::variant<brokers::Refresh, brokers::CopyKiteLoginUrl, brokers::CopyShoonyaLoginUrl> {
  using variant::variant;
  using Refresh = brokers::Refresh;
  using CopyKiteLoginUrl = brokers::CopyKiteLoginUrl;
  using CopyShoonyaLoginUrl = brokers::CopyShoonyaLoginUrl;
};

// The groups, in order: Login 0, Global 1, Dashboard 2, Strategies 3, Backtest 4, Symbols 5,
// Executions 6, Events 7, News 8, Training 9, Brokers 10.
struct Action : std::variant<LoginAction, GeneralAction, DashboardAction, StrategiesAction, BacktestAction,
                             SymbolsAction, ExecutionsAction, EventsAction, NewsAction, TrainingAction,
                             BrokersAction> {
  using variant::variant;
  using Login = LoginAction;
  using Global = GeneralAction;
  using Dashboard = DashboardAction;
  using Strategies = StrategiesAction;
  using Backtest = BacktestAction;
  using Symbols = SymbolsAction;
  using Executions = ExecutionsAction;
  using Events = EventsAction;
  using News = NewsAction;
  using Training = TrainingAction;
  using Brokers = BrokersAction;
};

}  // namespace quarndesk::state
