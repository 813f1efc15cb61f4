#pragma once
// Every user input that means something to the client arrives as one Action: the group (the
// part of the UI that produced it), then that group's own action. Actions are plain values the
// views copy into their handlers; they own their texts and compare equal member by member.

#include <cstdint>
#include <string>
#include <variant>

#include "api/messages.h"
#include "state/app_state.h"
#include "ui/element/chrome.h"
#include "ui_components/table.h"

namespace quarndesk::state {

// The groups' own actions stand in namespaces named after the group (login::Url, ...), and
// each group's variant derives from std::variant so that std::visit works on it directly.
namespace login {
struct Url { std::string text; bool operator==(const Url&) const = default; };
struct Username { std::string text; bool operator==(const Username&) const = default; };
struct Password { std::string text; bool operator==(const Password&) const = default; };
struct Connect { bool operator==(const Connect&) const = default; };
}  // namespace login
struct LoginAction : std::variant<login::Url, login::Username, login::Password, login::Connect> {
  using variant::variant;
  using Url = login::Url;
  using Username = login::Username;
  using Password = login::Password;
  using Connect = login::Connect;
};

namespace general {
struct SwitchPage { Page page = Page::Dashboard; bool operator==(const SwitchPage&) const = default; };
struct DismissToast { uint64_t id = 0; bool operator==(const DismissToast&) const = default; };
struct ToggleTheme { bool operator==(const ToggleTheme&) const = default; };
struct ToggleHelp { bool operator==(const ToggleHelp&) const = default; };
struct Refresh { bool operator==(const Refresh&) const = default; };
struct Escape { bool operator==(const Escape&) const = default; };
struct Window {
  ui::element::WindowCode code = ui::element::WindowCode::Drag;
  bool operator==(const Window&) const = default;
};
struct Quit { bool operator==(const Quit&) const = default; };
// A long list's probe reported which part of the list is in view.
struct ListScrolled {
  ListId list = ListId::NewsFeed;
  ui::element::ScrollMetrics in_view;
  bool operator==(const ListScrolled&) const = default;
};
// The page tab strip reported where it is scrolled: the active tab was brought into view, or
// the user moved the strip.
struct TabStripScrolled { bool operator==(const TabStripScrolled&) const = default; };
}  // namespace general
struct GeneralAction
    : std::variant<general::SwitchPage, general::DismissToast, general::ToggleTheme, general::ToggleHelp,
                   general::Refresh, general::Escape, general::Window, general::Quit, general::ListScrolled,
                   general::TabStripScrolled> {
  using variant::variant;
  using SwitchPage = general::SwitchPage;
  using DismissToast = general::DismissToast;
  using ToggleTheme = general::ToggleTheme;
  using ToggleHelp = general::ToggleHelp;
  using Refresh = general::Refresh;
  using Escape = general::Escape;
  using Window = general::Window;
  using Quit = general::Quit;
  using ListScrolled = general::ListScrolled;
  using TabStripScrolled = general::TabStripScrolled;
};

namespace dashboard {
struct Refresh { bool operator==(const Refresh&) const = default; };
struct AskStop { std::string name; bool operator==(const AskStop&) const = default; };
struct AnswerStop { bool yes = false; bool operator==(const AnswerStop&) const = default; };
}  // namespace dashboard
struct DashboardAction : std::variant<dashboard::Refresh, dashboard::AskStop, dashboard::AnswerStop> {
  using variant::variant;
  using Refresh = dashboard::Refresh;
  using AskStop = dashboard::AskStop;
  using AnswerStop = dashboard::AnswerStop;
};

namespace strategies {
struct Refresh { bool operator==(const Refresh&) const = default; };
struct Table { ui_components::TableMsg msg; bool operator==(const Table&) const = default; };
struct Select { std::string name; bool operator==(const Select&) const = default; };
struct CloseDetail { bool operator==(const CloseDetail&) const = default; };
struct AskStopAll { bool operator==(const AskStopAll&) const = default; };
struct AnswerStopAll { bool yes = false; bool operator==(const AnswerStopAll&) const = default; };
struct Start { bool operator==(const Start&) const = default; };
struct AskStop { bool operator==(const AskStop&) const = default; };
struct AnswerStop { bool yes = false; bool operator==(const AnswerStop&) const = default; };
struct AskDelete { bool operator==(const AskDelete&) const = default; };
struct AnswerDelete { bool yes = false; bool operator==(const AnswerDelete&) const = default; };
struct SetField { std::string property; std::string text; bool operator==(const SetField&) const = default; };
struct SetCapital { std::string text; bool operator==(const SetCapital&) const = default; };
struct SetStatus { std::string text; bool operator==(const SetStatus&) const = default; };
struct SetRaw { std::string text; bool operator==(const SetRaw&) const = default; };
struct ToggleRaw { bool operator==(const ToggleRaw&) const = default; };
struct Save { bool operator==(const Save&) const = default; };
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
struct ChooseStrategy { std::string name; bool operator==(const ChooseStrategy&) const = default; };
struct SetDate { std::string text; bool operator==(const SetDate&) const = default; };
struct SetCapital { std::string text; bool operator==(const SetCapital&) const = default; };
struct SetBaseConfig { std::string text; bool operator==(const SetBaseConfig&) const = default; };
struct SetPathValueOptions { std::string text; bool operator==(const SetPathValueOptions&) const = default; };
struct SetDataSource { std::string text; bool operator==(const SetDataSource&) const = default; };
struct GenerateVariants { bool operator==(const GenerateVariants&) const = default; };
struct Run { bool operator==(const Run&) const = default; };
struct Cancel { bool operator==(const Cancel&) const = default; };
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
struct SetQuery { std::string text; bool operator==(const SetQuery&) const = default; };
struct Table { ui_components::TableMsg msg; bool operator==(const Table&) const = default; };
struct Select { std::string symbol; bool operator==(const Select&) const = default; };
struct SetDailySource {
  api::DailySource source = api::DailySource::Kite;
  bool operator==(const SetDailySource&) const = default;
};
struct ToggleMinute { bool operator==(const ToggleMinute&) const = default; };
struct SetMinuteBroker {
  api::MinuteBroker broker = api::MinuteBroker::Kite;
  bool operator==(const SetMinuteBroker&) const = default;
};
struct SyncAll { bool operator==(const SyncAll&) const = default; };
struct SyncDaily { bool operator==(const SyncDaily&) const = default; };
struct SyncMinute { bool operator==(const SyncMinute&) const = default; };
struct ClearSelection { bool operator==(const ClearSelection&) const = default; };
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
struct SetFilter { std::string text; bool operator==(const SetFilter&) const = default; };
struct ApplyFilter { bool operator==(const ApplyFilter&) const = default; };
struct Table { ui_components::TableMsg msg; bool operator==(const Table&) const = default; };
struct Open { std::string id; bool operator==(const Open&) const = default; };
struct Page { int64_t step = 0; bool operator==(const Page&) const = default; };
struct CloseDetail { bool operator==(const CloseDetail&) const = default; };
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
struct SetSymbol { std::string text; bool operator==(const SetSymbol&) const = default; };
struct SetDays { std::string text; bool operator==(const SetDays&) const = default; };
struct Apply { bool operator==(const Apply&) const = default; };
struct Sync { bool operator==(const Sync&) const = default; };
struct Table { ui_components::TableMsg msg; bool operator==(const Table&) const = default; };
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
struct SetSymbol { std::string text; bool operator==(const SetSymbol&) const = default; };
struct Search { bool operator==(const Search&) const = default; };
struct Page { int64_t step = 0; bool operator==(const Page&) const = default; };
}  // namespace news
struct NewsAction : std::variant<news::SetSymbol, news::Search, news::Page> {
  using variant::variant;
  using SetSymbol = news::SetSymbol;
  using Search = news::Search;
  using Page = news::Page;
};

namespace training {
struct SelectTab { TrainingTab tab = TrainingTab::Datasets; bool operator==(const SelectTab&) const = default; };
struct Refresh { bool operator==(const Refresh&) const = default; };
struct DatasetsTable { ui_components::TableMsg msg; bool operator==(const DatasetsTable&) const = default; };
struct JobsTable { ui_components::TableMsg msg; bool operator==(const JobsTable&) const = default; };
struct ModelsTable { ui_components::TableMsg msg; bool operator==(const ModelsTable&) const = default; };
struct OpenJob { std::string id; bool operator==(const OpenJob&) const = default; };
struct NewDataset { bool operator==(const NewDataset&) const = default; };
struct NewJob { bool operator==(const NewJob&) const = default; };
struct CloseForm { bool operator==(const CloseForm&) const = default; };
struct SetDatasetName { std::string text; bool operator==(const SetDatasetName&) const = default; };
struct SetDatasetSpec { std::string text; bool operator==(const SetDatasetSpec&) const = default; };
struct SubmitDataset { bool operator==(const SubmitDataset&) const = default; };
struct SetJobDatasetId { std::string text; bool operator==(const SetJobDatasetId&) const = default; };
struct SetJobModelName { std::string text; bool operator==(const SetJobModelName&) const = default; };
struct SetJobPurpose { std::string text; bool operator==(const SetJobPurpose&) const = default; };
struct SetJobHyperparameters { std::string text; bool operator==(const SetJobHyperparameters&) const = default; };
struct SubmitJob { bool operator==(const SubmitJob&) const = default; };
struct CancelJob { std::string id; bool operator==(const CancelJob&) const = default; };
struct ActivateModel { std::string id; bool operator==(const ActivateModel&) const = default; };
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
struct Refresh { bool operator==(const Refresh&) const = default; };
struct CopyKiteLoginUrl { bool operator==(const CopyKiteLoginUrl&) const = default; };
struct CopyShoonyaLoginUrl { bool operator==(const CopyShoonyaLoginUrl&) const = default; };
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
