#pragma once
// Every user input that means something to the client arrives as one Action: the group (the
// part of the UI that produced it), then that group's own action. Actions are plain values the
// views copy into their handlers; they own their texts and compare equal member by member.
//
// A group is one list of its actions, X(Name, members...): the list declares each action's
// struct, the group's variant and the group's names for them (LoginAction::Url), so a new
// action is one line in its group's list. Every dispatch group visits its variant
// exhaustively, so the new line does not compile until the group handles it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "api/messages.h"
#include "state/app_state.h"
#include "ui/element/chrome.h"
#include "ui_components/table.h"

namespace quarndesk::state {

namespace action_list {
// The list macros open with a comma before each alternative; the leading void absorbs the first.
template <class Void, class... Actions>
struct VariantOfRest {
  using type = std::variant<Actions...>;
};
}  // namespace action_list

#define QUARNDESK_ACTION_STRUCT(Name, ...) \
  struct Name {                            \
    __VA_ARGS__                            \
    bool operator==(const Name&) const = default; \
  };
#define QUARNDESK_ACTION_ALTERNATIVE(Name, ...) , Name
#define QUARNDESK_ACTION_NAME(Name, ...) using Name = this_group::Name;

// The actions of a group stand in a namespace named after the group (login::Url, ...), beside
// the group's variant, which derives from std::variant so that std::visit works on it directly
// and names its actions as its own members (LoginAction::Url).
#define QUARNDESK_ACTION_GROUP(Group, group, LIST)                                                    \
  namespace group {                                                                                   \
  namespace this_group = group;                                                                       \
  LIST(QUARNDESK_ACTION_STRUCT)                                                                       \
  struct Group : action_list::VariantOfRest<void LIST(QUARNDESK_ACTION_ALTERNATIVE)>::type {          \
    using variant::variant;                                                                           \
    LIST(QUARNDESK_ACTION_NAME)                                                                       \
  };                                                                                                  \
  }                                                                                                   \
  using group::Group;

#define QUARNDESK_LOGIN_ACTIONS(X) \
  X(Url, std::string text;)        \
  X(Username, std::string text;)   \
  X(Password, std::string text;)   \
  X(Connect)
QUARNDESK_ACTION_GROUP(LoginAction, login, QUARNDESK_LOGIN_ACTIONS)

#define QUARNDESK_GENERAL_ACTIONS(X)                                                         \
  X(SwitchPage, Page page = Page::Dashboard;)                                                \
  X(DismissToast, uint64_t id = 0;)                                                          \
  X(ToggleTheme)                                                                             \
  X(ToggleHelp)                                                                              \
  X(Refresh)                                                                                 \
  X(Escape)                                                                                  \
  X(Window, ui::element::WindowCode code = ui::element::WindowCode::Drag;)                   \
  X(Quit)                                                                                    \
  /* A long list's probe reported which part of the list is in view. */                      \
  X(ListScrolled, ListId list = ListId::NewsFeed; ui::element::ScrollMetrics in_view;)       \
  /* The page tab strip reported where it is scrolled: the active tab was brought into view, \
     or the user moved the strip. */                                                         \
  X(TabStripScrolled)
QUARNDESK_ACTION_GROUP(GeneralAction, general, QUARNDESK_GENERAL_ACTIONS)

// AskStop names the record at `position` of the active list whose slot had `list_version` when
// its row was built: a reply that replaced the list since then makes it ask nothing, so it can
// never ask about another strategy. It carries no name, so building it costs nothing per row.
#define QUARNDESK_DASHBOARD_ACTIONS(X)                      \
  X(Refresh)                                                \
  X(AskStop, uint64_t list_version = 0; size_t position = 0;) \
  X(AnswerStop, bool yes = false;)
QUARNDESK_ACTION_GROUP(DashboardAction, dashboard, QUARNDESK_DASHBOARD_ACTIONS)

#define QUARNDESK_STRATEGIES_ACTIONS(X)              \
  X(Refresh)                                         \
  X(Table, ui_components::TableMsg msg;)             \
  X(Select, std::string name;)                       \
  X(CloseDetail)                                     \
  X(AskStopAll)                                      \
  X(AnswerStopAll, bool yes = false;)                \
  X(Start)                                           \
  X(AskStop)                                         \
  X(AnswerStop, bool yes = false;)                   \
  X(AskDelete)                                       \
  X(AnswerDelete, bool yes = false;)                 \
  X(SetField, std::string property; std::string text;) \
  X(SetCapital, std::string text;)                   \
  X(SetStatus, std::string text;)                    \
  X(SetRaw, std::string text;)                       \
  X(ToggleRaw)                                       \
  X(Save)                                            \
  X(FieldFocused, size_t index = 0;)                 \
  X(FieldsScrolled, ui::element::ScrollMetrics in_view;)
QUARNDESK_ACTION_GROUP(StrategiesAction, strategies, QUARNDESK_STRATEGIES_ACTIONS)

#define QUARNDESK_BACKTEST_ACTIONS(X)      \
  X(ChooseStrategy, std::string name;)     \
  X(SetDate, std::string text;)            \
  X(SetCapital, std::string text;)         \
  X(SetBaseConfig, std::string text;)      \
  X(SetPathValueOptions, std::string text;) \
  X(SetDataSource, std::string text;)      \
  X(GenerateVariants)                      \
  X(Run)                                   \
  X(Cancel)
QUARNDESK_ACTION_GROUP(BacktestAction, backtest, QUARNDESK_BACKTEST_ACTIONS)

#define QUARNDESK_SYMBOLS_ACTIONS(X)                                   \
  X(SetQuery, std::string text;)                                       \
  X(Table, ui_components::TableMsg msg;)                               \
  X(Select, std::string symbol;)                                       \
  X(SetDailySource, api::DailySource source = api::DailySource::Kite;) \
  X(ToggleMinute)                                                      \
  X(SetMinuteBroker, api::MinuteBroker broker = api::MinuteBroker::Kite;) \
  X(SyncAll)                                                           \
  X(SyncDaily)                                                         \
  X(SyncMinute)                                                        \
  X(ClearSelection)
QUARNDESK_ACTION_GROUP(SymbolsAction, symbols, QUARNDESK_SYMBOLS_ACTIONS)

#define QUARNDESK_EXECUTIONS_ACTIONS(X)  \
  X(SetFilter, std::string text;)        \
  X(ApplyFilter)                         \
  X(Table, ui_components::TableMsg msg;) \
  X(Open, std::string id;)               \
  X(Page, int64_t step = 0;)             \
  X(CloseDetail)
QUARNDESK_ACTION_GROUP(ExecutionsAction, executions, QUARNDESK_EXECUTIONS_ACTIONS)

#define QUARNDESK_EVENTS_ACTIONS(X) \
  X(SetSymbol, std::string text;)   \
  X(SetDays, std::string text;)     \
  X(Apply)                          \
  X(Sync)                           \
  X(Table, ui_components::TableMsg msg;)
QUARNDESK_ACTION_GROUP(EventsAction, events, QUARNDESK_EVENTS_ACTIONS)

#define QUARNDESK_NEWS_ACTIONS(X)   \
  X(SetSymbol, std::string text;)   \
  X(Search)                         \
  X(Page, int64_t step = 0;)
QUARNDESK_ACTION_GROUP(NewsAction, news, QUARNDESK_NEWS_ACTIONS)

#define QUARNDESK_TRAINING_ACTIONS(X)                          \
  X(SelectTab, TrainingTab tab = TrainingTab::Datasets;)       \
  X(Refresh)                                                   \
  X(DatasetsTable, ui_components::TableMsg msg;)               \
  X(JobsTable, ui_components::TableMsg msg;)                   \
  X(ModelsTable, ui_components::TableMsg msg;)                 \
  X(OpenJob, std::string id;)                                  \
  X(NewDataset)                                                \
  X(NewJob)                                                    \
  X(CloseForm)                                                 \
  X(SetDatasetName, std::string text;)                         \
  X(SetDatasetSpec, std::string text;)                         \
  X(SubmitDataset)                                             \
  X(SetJobDatasetId, std::string text;)                        \
  X(SetJobModelName, std::string text;)                        \
  X(SetJobPurpose, std::string text;)                          \
  X(SetJobHyperparameters, std::string text;)                  \
  X(SubmitJob)                                                 \
  X(CancelJob)                                                 \
  X(ActivateModel, std::string id;)
QUARNDESK_ACTION_GROUP(TrainingAction, training, QUARNDESK_TRAINING_ACTIONS)

#define QUARNDESK_BROKERS_ACTIONS(X) \
  X(Refresh)                         \
  X(CopyKiteLoginUrl)                \
  X(CopyShoonyaLoginUrl)
QUARNDESK_ACTION_GROUP(BrokersAction, brokers, QUARNDESK_BROKERS_ACTIONS)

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
