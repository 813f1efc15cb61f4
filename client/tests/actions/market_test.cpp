// Symbols, executions, events and news actions: what each keeps in the state, which requests it
// starts (and with which arguments), and that the sync flags are raised only for a request.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "actions_fixture.h"

namespace quarndesk::testing {
namespace {

namespace sy = state::symbols;
namespace ex = state::executions;
namespace ev = state::events;
namespace nw = state::news;
using state::ExecutionsAction;
using state::EventsAction;
using state::Loadable;
using state::NewsAction;
using state::SymbolsAction;
using ui_components::table::Open;
using ui_components::table::Select;

// Fills in just the trading symbol, the part that opening a result row copies into the selection.
api::SymbolMeta symbol(std::string trading_symbol) {
  api::SymbolMeta m;
  m.trading_symbol = std::move(trading_symbol);
  return m;
}

// The id is what opening a row selects and asks the detail for; the first entry of the symbols is
// what the summary is asked for.
api::StrategyExecution execution(std::string id, json::StringList symbols) {
  api::StrategyExecution e;
  e.id = std::move(id);
  e.trading_symbols = std::move(symbols);
  return e;
}

// The two ends of the page type, used to push the paging sums past what an int64_t can hold.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// ---- symbols

using SymbolsActions = ActionsTest;

// An edit stores the text with its leading space, marks a search as pending and notes the frame
// time, here 3.5. Starting a request from the edit itself would send one for each key typed.
TEST_F(SymbolsActions, QueryEditOnlyArmsTheDebouncedSearch) {
  state.frame_time = 3.5f;
  EXPECT_EQ(requests_of(SymbolsAction{sy::SetQuery{" inf y"}}), Names{});
  EXPECT_EQ(state.symbols.query, " inf y");
  EXPECT_TRUE(state.symbols.search_pending);
  EXPECT_EQ(state.symbols.edited_at, 3.5f);
  EXPECT_EQ(state.symbols.last_query, "") << "the search has not started";
}

TEST_F(SymbolsActions, OpeningAResultRowChoosesThatSymbol) {
  struct Case {
    const char* name;
    Loadable<api::RecordList<api::SymbolMeta>> results;
    size_t row;
    std::optional<std::string> selected;
    Names requests;
  };
  const auto two = Loadable<api::RecordList<api::SymbolMeta>>::loaded({symbol("INFY"), symbol("M&M")});
  // The list has two rows, so row 1 is the last and row 2 is just past the end. Results that are
  // absent or failed have no rows, so even row 0 must select nothing and start nothing.
  const Case cases[] = {
      {"second_row", two, 1, "M&M", {"DailySamples", "LiveQuote"}},
      {"past_the_end", two, 2, std::nullopt, {}},
      {"results_not_loaded", {}, 0, std::nullopt, {}},
      {"results_failed", Loadable<api::RecordList<api::SymbolMeta>>::failed("HTTP 500: x"), 0, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the selection of the case before; otherwise "M&M" from the first case would still be
    // there where no selection is expected.
    state.symbols = state::SymbolsState{};
    state.symbols.results = c.results;
    EXPECT_EQ(requests_of(SymbolsAction{sy::Table{Open{c.row}}}), c.requests);
    EXPECT_EQ(state.symbols.selected, c.selected);
  }
}

// This Select is the table's and carries a row number, while sy::Select carries a symbol name.
// Moving the marked row must not choose a symbol. Row 4 is stored although no results are loaded.
TEST_F(SymbolsActions, TableMessagesReachTheTable) {
  act(SymbolsAction{sy::Table{Select{4}}});
  EXPECT_EQ(state.symbols_table.selected, 4u);
  EXPECT_FALSE(state.symbols.selected);
}

// Choosing by name starts the same two requests, in the same order, as opening a result row.
TEST_F(SymbolsActions, SelectChoosesTheSymbol) {
  EXPECT_EQ(requests_of(SymbolsAction{sy::Select{"TCS"}}), (Names{"DailySamples", "LiveQuote"}));
  EXPECT_EQ(state.symbols.selected, "TCS");
}

TEST_F(SymbolsActions, ChartChangesReloadTheChartOfTheSelectedSymbol) {
  struct Case {
    const char* name;
    bool selected;
    bool minute_mode;
    SymbolsAction action;
    bool minute_mode_after;
    Names requests;
  };
  // The rules behind the table: a new daily source reloads the daily chart in either mode, a new
  // broker reloads the minute chart in minute mode only, and a toggle loads the chart of the mode
  // it switches to. Without a selected symbol the setting still changes, but nothing is requested.
  const Case cases[] = {
      {"daily_source_in_daily_mode", true, false, SymbolsAction{sy::SetDailySource{api::DailySource::Nse}}, false,
       {"DailySamples"}},
      {"daily_source_in_minute_mode", true, true, SymbolsAction{sy::SetDailySource{api::DailySource::Nse}}, true,
       {"DailySamples"}},
      {"daily_source_without_symbol", false, false, SymbolsAction{sy::SetDailySource{api::DailySource::Nse}}, false,
       {}},
      {"toggle_to_minutes", true, false, SymbolsAction{sy::ToggleMinute{}}, true, {"MinuteSamples"}},
      {"toggle_to_days", true, true, SymbolsAction{sy::ToggleMinute{}}, false, {"DailySamples"}},
      {"toggle_without_symbol", false, false, SymbolsAction{sy::ToggleMinute{}}, true, {}},
      {"broker_in_minute_mode", true, true, SymbolsAction{sy::SetMinuteBroker{api::MinuteBroker::Shoonya}}, true,
       {"MinuteSamples"}},
      {"broker_in_daily_mode", true, false, SymbolsAction{sy::SetMinuteBroker{api::MinuteBroker::Shoonya}}, false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.symbols = state::SymbolsState{};
    if (c.selected) state.symbols.selected = "INFY";
    state.symbols.minute_mode = c.minute_mode;
    // Both chart slots start loaded, so an emptied one stands out. The failed live slot serves the
    // same purpose for a part the chart actions must leave alone.
    state.symbols.daily = Loadable<api::RecordList<api::DaySummary>>::loaded({});
    state.symbols.minute = Loadable<api::RecordList<api::Sample>>::loaded({});
    state.symbols.live = Loadable<api::LiveData>::failed("kept");
    EXPECT_EQ(requests_of(c.action), c.requests);
    EXPECT_EQ(state.symbols.minute_mode, c.minute_mode_after);
    // Exactly the slot that was requested again is emptied; live data is not part of the chart.
    EXPECT_EQ(state.symbols.daily.is_empty(), c.requests == Names{"DailySamples"});
    EXPECT_EQ(state.symbols.minute.is_empty(), c.requests == Names{"MinuteSamples"});
    EXPECT_TRUE(state.symbols.live.is_failed());
  }
}

TEST_F(SymbolsActions, ChartRequestsUseTheChosenSourceAndBroker) {
  state.symbols.selected = "INFY";
  act(SymbolsAction{sy::SetDailySource{api::DailySource::Nse}});
  // The broker is picked while the daily chart is showing, so this starts no request. The toggle
  // that follows must then use the stored choice, seen as broker=shoonya in the minute request.
  act(SymbolsAction{sy::SetMinuteBroker{api::MinuteBroker::Shoonya}});  // daily mode: stored only
  act(SymbolsAction{sy::ToggleMinute{}});
  drain();
  EXPECT_EQ(state.symbols.daily_source, api::DailySource::Nse);
  EXPECT_EQ(state.symbols.minute_broker, api::MinuteBroker::Shoonya);
  // The lines are compared sorted, so the test does not depend on which of the two requests
  // reaches the server first.
  EXPECT_EQ(sorted_request_lines(), (Names{"GET /api/nse/daily-samples?symbol=INFY&limit=250",
                                          "GET /api/symbols/minute-samples?symbol=INFY&broker=shoonya&limit=500"}));
}

TEST_F(SymbolsActions, SyncSendsTheKindAndTheSelectedSymbol) {
  struct Case {
    const char* name;
    SymbolsAction action;
    std::optional<std::string> selected;
    std::string line;
  };
  // "M&M" must go out as M%26M, since a bare & would end the symbol and begin another parameter.
  // With no symbol selected, the parameter is left out altogether.
  const Case cases[] = {
      {"all_without_symbol", SymbolsAction{sy::SyncAll{}}, std::nullopt, "POST /api/symbols/sync"},
      {"daily_with_symbol", SymbolsAction{sy::SyncDaily{}}, "M&M", "POST /api/symbols/sync-daily?symbol=M%26M"},
      {"minute_with_symbol", SymbolsAction{sy::SyncMinute{}}, "INFY", "POST /api/symbols/sync-minute?symbol=INFY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_log();
    // Lowered by hand so that each case shows its own action raising the flag, not one left over
    // from the case before.
    state.symbols.syncing = false;
    state.symbols.selected = c.selected;
    act(c.action);
    // Read before drain(), so the flag is seen while the request has just been started.
    EXPECT_TRUE(state.symbols.syncing);
    drain();
    EXPECT_EQ(request_lines(), Names{c.line});
  }
}

TEST_F(SymbolsActions, SyncSignedOutLeavesNoFlagBehind) {
  sign_out();
  for (auto a : {SymbolsAction{sy::SyncAll{}}, SymbolsAction{sy::SyncDaily{}}, SymbolsAction{sy::SyncMinute{}}}) {
    act(a);
    EXPECT_FALSE(state.symbols.syncing) << "no reply would ever clear it";
  }
}

// Only the choice of symbol is dropped. The daily samples stay loaded and no request is started.
TEST_F(SymbolsActions, ClearSelectionKeepsTheChart) {
  state.symbols.selected = "INFY";
  state.symbols.daily = Loadable<api::RecordList<api::DaySummary>>::loaded({});
  EXPECT_EQ(requests_of(SymbolsAction{sy::ClearSelection{}}), Names{});
  EXPECT_FALSE(state.symbols.selected);
  EXPECT_TRUE(state.symbols.daily.is_loaded());
}

// ---- executions

using ExecutionsActions = ActionsTest;

// The typed filter is kept and sent with its leading space, as %20. Going back from page 7 to 1
// matters because a new filter may have fewer pages than the old one.
TEST_F(ExecutionsActions, ApplyFilterAsksForPageOneOfTheTypedFilter) {
  act(ExecutionsAction{ex::SetFilter{" pairs it"}});
  EXPECT_EQ(state.executions.filter, " pairs it");
  state.executions.page = 7;
  state.executions.list = Loadable<api::RecordList<api::StrategyExecution>>::loaded({});
  act(ExecutionsAction{ex::ApplyFilter{}});
  EXPECT_EQ(state.executions.page, 1);
  EXPECT_TRUE(state.executions.list.is_empty());
  drain();
  EXPECT_EQ(request_lines(), Names{"GET /api/strats/executions?strategy=%20pairs%20it&limit=50&page=1"});
}

TEST_F(ExecutionsActions, PagingStaysOnPageOneOrLater) {
  struct Case {
    int64_t page;
    int64_t step;
    int64_t expected;
  };
  // The new page is page + step, held between 1 and the largest int64_t. So 2 - 5 = -3 becomes 1,
  // and kMax + 1 stays at kMax. A plain sum would overflow in the kMax and -4 + kMin cases, which
  // is undefined for signed integers.
  const Case cases[] = {
      {2, -5, 1}, {0, 1, 1},       {0, 0, 1},       {3, 2, 5},          {1, -1, 1},
      {kMax, 1, kMax}, {kMax, kMax, kMax}, {1, kMin, 1}, {-4, kMin, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.page << " + " << c.step);
    state.executions.page = c.page;
    // The request is started even when the page ends up where it was, as with 1 - 1, which is held
    // at 1.
    EXPECT_EQ(requests_of(ExecutionsAction{ex::Page{c.step}}), Names{"Executions"});
    EXPECT_EQ(state.executions.page, c.expected);
  }
}

TEST_F(ExecutionsActions, PagingSendsThePage) {
  state.executions.filter = "m";
  state.executions.page = 2;
  act(ExecutionsAction{ex::Page{1}});
  drain();
  EXPECT_EQ(request_lines(), Names{"GET /api/strats/executions?strategy=m&limit=50&page=3"});
}

// The page number changes without a connection, but the list is emptied only when a request is
// started. Here no reply would come to fill it again, so the loaded rows stay.
TEST_F(ExecutionsActions, SignedOutThePageStillMovesAndTheListStays) {
  sign_out();
  state.executions.list = Loadable<api::RecordList<api::StrategyExecution>>::loaded({});
  act(ExecutionsAction{ex::Page{-3}});
  EXPECT_EQ(state.executions.page, 1);
  state.executions.page = 4;
  act(ExecutionsAction{ex::ApplyFilter{}});
  EXPECT_EQ(state.executions.page, 1);
  EXPECT_TRUE(state.executions.list.is_loaded());
}

TEST_F(ExecutionsActions, OpeningARowAsksForTheDetailAndTheFirstSymbolsSummary) {
  struct Case {
    const char* name;
    size_t row;
    std::optional<std::string> selected;
    Names requests;
    bool summary_emptied;
  };
  // The second execution has no symbols, so no summary is requested, yet the old one is still
  // emptied: it belongs to another execution. A row past the end touches neither the selection nor
  // the summary.
  const Case cases[] = {
      {"with_symbols", 0, "e-1", {"ExecutionDetailLoaded", "SymbolSummary"}, true},
      {"without_symbols", 1, "e-2", {"ExecutionDetailLoaded"}, true},
      {"past_the_end", 2, std::nullopt, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.executions = state::ExecutionsState{};
    state.executions.list = Loadable<api::RecordList<api::StrategyExecution>>::loaded(
        {execution("e-1", {"NIFTY25DECFUT", "BANKNIFTY"}), execution("e-2", {})});
    state.executions.summary = Loadable<json::RawValue>::loaded(json::RawValue::from_value(json::Value("previous")));
    EXPECT_EQ(requests_of(ExecutionsAction{ex::Table{Open{c.row}}}), c.requests);
    EXPECT_EQ(state.executions.selected, c.selected);
    EXPECT_EQ(state.executions.summary.is_empty(), c.summary_emptied);
  }
}

// Of the two symbols, the first alone goes into the summary request. The space in the id must be
// sent as %20.
TEST_F(ExecutionsActions, OpenedRowSendsTheFirstTradingSymbol) {
  state.executions.list = Loadable<api::RecordList<api::StrategyExecution>>::loaded(
      {execution("e 1", {"NIFTY25DECFUT", "BANKNIFTY"})});
  act(ExecutionsAction{ex::Table{Open{0}}});
  drain();
  EXPECT_EQ(sorted_request_lines(), (Names{"GET /api/strats/execution?id=e%201",
                                          "GET /api/summaries/get?trading_symbol=NIFTY25DECFUT"}));
}

// No list is loaded here, so there are no trading symbols to take a summary from, and the detail
// is the one request started.
TEST_F(ExecutionsActions, OpenByIdAsksForTheDetailOnly) {
  EXPECT_EQ(requests_of(ExecutionsAction{ex::Open{"e-9"}}), Names{"ExecutionDetailLoaded"});
  EXPECT_EQ(state.executions.selected, "e-9");
}

// Closing clears the selection alone; the detail slot keeps its state, here a failed load.
TEST_F(ExecutionsActions, CloseDetailKeepsTheLoadedDetail) {
  state.executions.selected = "e-1";
  state.executions.detail = Loadable<api::ExecutionDetail>::failed("kept");
  act(ExecutionsAction{ex::CloseDetail{}});
  EXPECT_FALSE(state.executions.selected);
  EXPECT_TRUE(state.executions.detail.is_failed());
}

// ---- events

using EventsActions = ActionsTest;

TEST_F(EventsActions, ApplySendsTheFilterAndDays) {
  act(EventsAction{ev::SetSymbol{"A&B"}});
  // The days stay in the form as typed, spaces included, but are sent as a clean 3. The symbol
  // goes out as A%26B so that its & does not split the query.
  act(EventsAction{ev::SetDays{" 3 "}});
  EXPECT_EQ(state.events.symbol, "A&B");
  EXPECT_EQ(state.events.days, " 3 ");
  state.events.list = Loadable<api::RecordList<api::Event>>::loaded({});
  act(EventsAction{ev::Apply{}});
  EXPECT_TRUE(state.events.list.is_empty());
  drain();
  EXPECT_EQ(request_lines(), Names{"GET /api/events?days=3&limit=50&page=1&symbol=A%26B"});
}

TEST_F(EventsActions, SyncRaisesTheFlagOnlyForARequest) {
  EXPECT_EQ(requests_of(EventsAction{ev::Sync{}}), Names{"EventsSynced"});
  EXPECT_TRUE(state.events.syncing);

  // The first half left the flag raised and no reply has been handled, so it is lowered here;
  // otherwise the check after signing out would see the old value.
  state.events.syncing = false;
  sign_out();
  act(EventsAction{ev::Sync{}});
  EXPECT_FALSE(state.events.syncing) << "no reply would ever clear it";
}

// Applying without a connection must not empty the list, since there would be no reply to fill it
// again.
TEST_F(EventsActions, SignedOutApplyKeepsTheList) {
  sign_out();
  state.events.list = Loadable<api::RecordList<api::Event>>::loaded({});
  act(EventsAction{ev::Apply{}});
  EXPECT_TRUE(state.events.list.is_loaded());
}

// Unlike the symbols and executions tables, opening a row here requests nothing, even though the
// row exists. Select still moves the marked row.
TEST_F(EventsActions, AnOpenedRowOnlyMovesTheTable) {
  state.events.list = Loadable<api::RecordList<api::Event>>::loaded({api::Event::of(json::RawValue::from_value(json::Value("x")))});
  EXPECT_EQ(requests_of(EventsAction{ev::Table{Open{0}}}), Names{});
  act(EventsAction{ev::Table{Select{0}}});
  EXPECT_EQ(state.events_table.selected, 0u);
}

// ---- news

using NewsActions = ActionsTest;

TEST_F(NewsActions, SearchAsksForPageOneWithTheSymbolWhenNotBlank) {
  struct Case {
    const char* symbol;
    std::string line;
  };
  // A symbol of spaces and tabs counts as none, so the parameter is left out. Any other text is
  // sent as typed, which is why " INFY" keeps its leading space as %20.
  const Case cases[] = {
      {"", "GET /api/news?limit=50&page=1"},
      {" \t ", "GET /api/news?limit=50&page=1"},
      {" INFY", "GET /api/news?limit=50&page=1&symbol=%20INFY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    server->clear_log();
    act(NewsAction{nw::SetSymbol{c.symbol}});
    EXPECT_EQ(state.news.symbol, c.symbol);
    // Any page but 1 will do: it shows that a search goes back to the first page.
    state.news.page = 5;
    act(NewsAction{nw::Search{}});
    EXPECT_EQ(state.news.page, 1);
    EXPECT_TRUE(state.news.list.is_empty());
    drain();
    EXPECT_EQ(request_lines(), Names{c.line});
  }
}

TEST_F(NewsActions, PagingStaysOnPageOneOrLater) {
  state.news.page = 2;
  // 2 - 5 = -3 is held at 1, and the next step counts from there, so 1 + 2 gives 3 and not 2 - 5 +
  // 2.
  act(NewsAction{nw::Page{-5}});
  EXPECT_EQ(state.news.page, 1);
  act(NewsAction{nw::Page{2}});
  EXPECT_EQ(state.news.page, 3);
  drain();
  EXPECT_EQ(sorted_request_lines(), (Names{"GET /api/news?limit=50&page=1", "GET /api/news?limit=50&page=3"}));
}

TEST_F(NewsActions, SignedOutThePageStillMoves) {
  sign_out();
  state.news.list = Loadable<api::RecordList<api::Webpage>>::loaded({});
  act(NewsAction{nw::Search{}});
  EXPECT_EQ(state.news.page, 1);
  // The search has just set the page to 1, so this asks for 1 + kMax. The sum would overflow, and
  // the page must stop at kMax instead of wrapping to a negative number.
  act(NewsAction{nw::Page{kMax}});
  EXPECT_EQ(state.news.page, kMax);
  EXPECT_TRUE(state.news.list.is_loaded());
}

}  // namespace
}  // namespace quarndesk::testing
