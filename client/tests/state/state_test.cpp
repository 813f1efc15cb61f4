// The start-up state, entering pages and the shared request routines, against the fake server.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../libs/ui/tests/support/clipboard_fake.h"
#include "state/state.h"
#include "state/text.h"
#include "support/app_fixture.h"

namespace quarndesk::state {
namespace {

using quarndesk::testing::SignedInTest;
using quarndesk::testing::TempHome;
using Names = std::vector<std::string>;

// Reads the system clock in milliseconds since the epoch, the scale on which now_ms is compared
// below.
uint64_t wall_ms() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

TEST(Defaults, EverythingEmptyNoneZeroOrFalse) {
  // now_ms is taken from the clock inside default_app_state, so no fixed value can be expected;
  // the two readings around the call bound it instead.
  const uint64_t before = wall_ms();
  AppState s = default_app_state();
  const uint64_t after = wall_ms();
  EXPECT_FALSE(s.connection);
  EXPECT_FALSE(s.login);
  EXPECT_EQ(s.page, Page::Dashboard);
  EXPECT_EQ(s.slide, 0);
  EXPECT_FALSE(s.light_theme || s.show_help || s.custom_chrome);
  EXPECT_FALSE(s.ui_font);
  EXPECT_TRUE(s.toasts.toasts.empty());
  EXPECT_EQ(s.toasts.next_id, 0u);
  EXPECT_TRUE(s.window_commands.empty());
  EXPECT_GE(s.now_ms, before);
  EXPECT_LE(s.now_ms, after);
  EXPECT_EQ(s.frame_time, 0.0f);
  EXPECT_EQ(s.revision, 0u);
  EXPECT_TRUE(s.dashboard.active.is_empty() && s.dashboard.kite_status.is_empty());
  EXPECT_FALSE(s.dashboard.confirm_stop);
  EXPECT_TRUE(s.strategies.overview.is_empty() && s.strategies.names.is_empty());
  EXPECT_FALSE(s.strategies.detail || s.strategies.selected || s.strategies.confirm_stop_all);
  EXPECT_FALSE(s.backtest.cancel || s.backtest.running || s.backtest.strategy);
  EXPECT_TRUE(s.backtest.runs.empty() && s.backtest.variants.is_empty());
  EXPECT_EQ(s.symbols.minute_broker, api::MinuteBroker::Kite);
  EXPECT_EQ(s.symbols.daily_source, api::DailySource::Kite);
  EXPECT_FALSE(s.symbols.minute_mode || s.symbols.search_pending || s.symbols.syncing);
  // The page numbers are the exception to starting at zero: they begin at 1, the number sent with
  // a first load.
  EXPECT_EQ(s.executions.page, 1);
  EXPECT_EQ(s.news.page, 1);
  EXPECT_TRUE(s.events.days.empty() && s.events.symbol.empty());
  EXPECT_EQ(s.training.tab, TrainingTab::Datasets);
  EXPECT_FALSE(s.training.form);
  EXPECT_TRUE(s.brokers.accounts.is_empty() && s.brokers.kite_login_url.is_empty());
}

TEST(Defaults, TheResultsChannelHoldsTwoHundredFiftySixMessagesAndIsTheStatesOwn) {
  AppState s = default_app_state();
  for (int i = 0; i < 256; ++i) {
    // A false result means the message was accepted. The loop stops exactly at the bound, because
    // nothing receives here and one more send would wait for room.
    ASSERT_FALSE(s.results_tx.send(api::ApiMsg::EventsSynced{}));  // would block past the bound
  }
  EXPECT_EQ(s.results_rx.pending(), 256u);
  // Made while the first channel is full: a channel shared between states would report 256 here
  // instead of 0.
  AppState other = default_app_state();
  EXPECT_EQ(other.results_rx.pending(), 0u) << "each state has a channel of its own";
}

// ---- start-up

TEST(StartUp, WithoutASavedAccountTheLoginFormShowsAndNothingIsRequested) {
  // Start-up looks for the accounts file under HOME, so the temporary home must exist before
  // new_app_state runs; otherwise the test would depend on the accounts of whoever runs it.
  TempHome home;
  AppState s = new_app_state();
  EXPECT_FALSE(s.connection);
  ASSERT_TRUE(s.login);
  EXPECT_TRUE(s.login->url.empty() && s.login->username.empty() && s.login->password.empty());
  EXPECT_TRUE(s.login->status.idle());
  // new_app_state turns this on, whereas default_app_state leaves it false, so the two differ in
  // more than the login form.
  EXPECT_TRUE(s.custom_chrome);
  EXPECT_EQ(api::testing::running_workers(), 0);
  EXPECT_EQ(s.results_rx.pending(), 0u);
}

TEST(StartUp, WithoutHomeTheLoginFormShows) {
  // std::nullopt removes the variable instead of setting it to an empty text, so there is no place
  // to look for accounts.
  quarndesk::testing::ScopedEnv no_home("HOME", std::nullopt);
  AppState s = new_app_state();
  EXPECT_FALSE(s.connection);
  EXPECT_TRUE(s.login);
}

TEST(StartUp, AnUndecodableAccountsFileShowsTheLoginForm) {
  TempHome home;
  std::filesystem::create_directories(home.path() + "/.quarn");
  // The JSON breaks off inside the array, so it cannot be decoded. The stream is a temporary,
  // destroyed at the end of this statement, which flushes and closes the file before start-up
  // reads it.
  std::ofstream(home.path() + "/.quarn/accounts.json") << "{\"accounts\": [";
  AppState s = new_app_state();
  EXPECT_FALSE(s.connection);
  EXPECT_TRUE(s.login);
}

TEST(StartUp, WithASavedAccountTheDashboardIsRequestedBeforeTheFirstFrame) {
  TempHome home;
  auto srv = fake_server::Server::start({});
  ASSERT_TRUE(srv) << srv.error();
  // Signing in leaves a saved account in the temporary home, which new_app_state then finds. The
  // log is cleared afterwards so that the requests of the sign-in itself do not count as requests
  // of the start-up.
  ASSERT_TRUE(api::accounts::sign_in((*srv)->base_url(), "demo", "demo", quarndesk::testing::test_tweaks()));
  (*srv)->clear_log();

  AppState s = new_app_state();
  EXPECT_FALSE(s.login);
  ASSERT_TRUE(s.connection);
  EXPECT_EQ(s.connection->base_url, (*srv)->base_url());
  EXPECT_EQ(s.connection->authorization, (*srv)->authorization());
  EXPECT_TRUE(s.custom_chrome);

  // The requests run on worker threads, so the server's log and the channel are complete only
  // after these have finished.
  quarndesk::testing::wait_for_workers();
  Names lines;
  for (const auto& r : (*srv)->requests()) {
    lines.push_back(r.method + " " + r.path);
    EXPECT_EQ(r.header("Authorization"), (*srv)->authorization());
  }
  // The workers may reach the server in any order, so the lines are sorted before comparing; the
  // replies below are sorted for the same reason.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Names{"GET /api/kite/status", "GET /api/shoonya/status", "GET /api/strats/active"}));
  std::vector<std::string> replies;
  while (auto m = s.results_rx.try_receive()) replies.push_back(quarndesk::testing::message_name(*m));
  std::sort(replies.begin(), replies.end());
  EXPECT_EQ(replies, (Names{"ActiveStrategies", "KiteStatusLoaded", "ShoonyaStatusLoaded"}))
      << "the replies come back through the state's own channel";
}

// ---- entering pages

class LoadPage : public SignedInTest {};

// prepare runs on a fresh state before the page is entered. started lists the message names in the
// order the requests are begun, not sorted.
struct PageCase {
  const char* name;
  Page page;
  std::function<void(AppState&)> prepare;
  Names started;
};

// The default argument gives a value-initialised T. A slot holding an empty list still counts as
// loaded, which is the difference from an empty slot that these tests turn on.
template <class T>
Loadable<T> loaded(T v = {}) {
  return Loadable<T>::loaded(std::move(v));
}

// Dashboard and Backtest ask on every entry. The other pages with requests ask while their main
// slot is empty, and both a loaded and a failed slot stop them: after a failed overview, entering
// Strategies again starts nothing. Symbols asks for nothing on entry.
TEST_F(LoadPage, WhatEachPageRequestsInOrder) {
  const auto none = [](AppState&) {};
  const std::vector<PageCase> cases = {
      {"dashboard", Page::Dashboard, none, {"ActiveStrategies", "KiteStatusLoaded", "ShoonyaStatusLoaded"}},
      {"dashboard even when loaded", Page::Dashboard,
       [](AppState& s) { s.dashboard.active = loaded<api::RecordList<api::StrategyOverview>>(); },
       {"ActiveStrategies", "KiteStatusLoaded", "ShoonyaStatusLoaded"}},
      {"strategies", Page::Strategies, none, {"StrategiesOverview", "StrategyNames"}},
      {"strategies loaded", Page::Strategies,
       [](AppState& s) { s.strategies.overview = loaded<api::RecordList<api::StrategyOverview>>(); }, {}},
      {"strategies failed", Page::Strategies,
       [](AppState& s) { s.strategies.overview = Loadable<api::RecordList<api::StrategyOverview>>::failed("x"); },
       {}},
      {"backtest", Page::Backtest, none, {"StrategyNames"}},
      {"backtest with names loaded", Page::Backtest,
       [](AppState& s) { s.strategies.names = loaded<json::StringList>({"a"}); }, {"StrategyNames"}},
      {"symbols", Page::Symbols, none, {}},
      {"executions", Page::Executions, none, {"Executions"}},
      {"executions failed", Page::Executions,
       [](AppState& s) { s.executions.list = Loadable<api::RecordList<api::StrategyExecution>>::failed("x"); }, {}},
      {"events", Page::Events, none, {"Events"}},
      {"events loaded", Page::Events,
       [](AppState& s) { s.events.list = loaded<api::RecordList<api::Event>>(); }, {}},
      {"news", Page::News, none, {"News"}},
      {"news loaded", Page::News, [](AppState& s) { s.news.list = loaded<api::RecordList<api::Webpage>>(); }, {}},
      {"training datasets", Page::Training, none, {"Datasets"}},
      {"training datasets loaded, jobs empty", Page::Training,
       [](AppState& s) { s.training.datasets = loaded<api::RecordList<api::DatasetRecord>>(); }, {}},
      {"training jobs", Page::Training, [](AppState& s) { s.training.tab = TrainingTab::Jobs; },
       {"TrainingJobs"}},
      {"training jobs loaded", Page::Training,
       [](AppState& s) {
         // The open tab's own slot decides. With Jobs open and the jobs loaded nothing starts,
         // although the datasets slot is still empty.
         s.training.tab = TrainingTab::Jobs;
         s.training.jobs = loaded<api::RecordList<api::TrainingJobRecord>>();
       },
       {}},
      {"training models", Page::Training, [](AppState& s) { s.training.tab = TrainingTab::Models; },
       {"Models", "ModelCatalogLoaded"}},
      {"training models loaded, catalogue empty", Page::Training,
       [](AppState& s) {
         // The models slot decides for both requests of this tab: once it is loaded, the catalogue
         // is not asked for either, even though it is empty.
         s.training.tab = TrainingTab::Models;
         s.training.models = loaded<api::RecordList<api::ModelVersionRecord>>();
       },
       {}},
      {"brokers", Page::Brokers, none,
       {"Brokers", "KiteStatusLoaded", "ShoonyaStatusLoaded", "KiteLoginUrl", "ShoonyaLoginUrl"}},
      {"brokers loaded", Page::Brokers,
       [](AppState& s) { s.brokers.accounts = loaded<std::vector<api::BrokerAccounts>>(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    // The connection is tied to this state's own sender, so the replies of the case go into the
    // channel of the state made for it and not into the fixture's.
    s.connection = connection_to(*server, s.results_tx);
    c.prepare(s);
    EXPECT_EQ(quarndesk::testing::started_by(s, [&] { load_page(s, c.page); }), c.started);
    // Without a connection no page requests anything.
    AppState signed_out = default_app_state();
    // The same preparation is repeated on the signed-out state, so the connection is the one
    // difference between the two runs.
    c.prepare(signed_out);
    EXPECT_EQ(quarndesk::testing::started_by(signed_out, [&] { load_page(signed_out, c.page); }), Names{});
  }
}

TEST_F(LoadPage, TheDashboardEmptiesItsListAndAsksTwice) {
  state.dashboard.active = loaded<api::RecordList<api::StrategyOverview>>();
  load_page(state, Page::Dashboard);
  EXPECT_TRUE(state.dashboard.active.is_empty());
  // Called again before any reply to the first load is handled. Two requests per address, six in
  // all, show that a load under way does not hold back the next.
  load_page(state, Page::Dashboard);
  drain();
  EXPECT_EQ(sorted_request_lines(),
            (Names{"GET /api/kite/status", "GET /api/kite/status", "GET /api/shoonya/status",
                   "GET /api/shoonya/status", "GET /api/strats/active", "GET /api/strats/active"}));
}

// Pages count from 1 everywhere: a first load of 0 would be the first page on one server and
// an empty one after the last on another.
TEST_F(LoadPage, FirstLoadsOfExecutionsAndNewsSendPageOneAndTheFiltersAsTyped) {
  // The spaces on both ends and in the middle are there to show that the filter is sent without
  // trimming.
  state.executions.filter = " mean rev ";
  load_page(state, Page::Executions);
  load_page(state, Page::News);
  drain();
  auto ex = only_request("/api/strats/executions");
  ASSERT_TRUE(ex);
  EXPECT_EQ(ex->param("page"), "1");
  EXPECT_EQ(ex->param("limit"), "50");
  EXPECT_EQ(ex->param("strategy"), " mean rev ");
  auto news = only_request("/api/news");
  ASSERT_TRUE(news);
  EXPECT_EQ(news->param("page"), "1");
  EXPECT_FALSE(news->param("symbol")) << "a blank filter is no filter";
}

TEST_F(LoadPage, NewsSymbolFilter) {
  struct Case {
    const char* typed;
    // std::nullopt means that the parameter is absent from the request, which differs from sending
    // it empty. The blank cases include the non-breaking space and the ideographic space, so the
    // test for blank goes beyond ASCII. A filter that is not blank keeps its outer spaces.
    std::optional<std::string> sent;
  } cases[] = {{"", std::nullopt}, {"  \t", std::nullopt}, {"\u00a0\u3000", std::nullopt},
               {"INFY", "INFY"}, {" INFY ", " INFY "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    server->clear_log();
    // load_page asks for news while this slot is empty, so it is reset for each case; a loaded
    // list would make the page send nothing.
    state.news.list.set_empty();
    state.news.symbol = c.typed;
    load_page(state, Page::News);
    drain();
    auto news = only_request("/api/news");
    ASSERT_TRUE(news);
    EXPECT_EQ(news->param("symbol"), c.sent);
  }
}

// ---- events

class Events : public SignedInTest {};

// The text is trimmed, Unicode spaces included, and read as a signed 64-bit whole number; anything
// else becomes 7. So "+5" is sent as 5 and "-2" stays -2, as no lower limit applies. The largest
// value, 9223372036854775807, passes, and one more overflows and falls back to 7.
TEST_F(Events, DaysAsTypedOrSeven) {
  struct Case {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"14", "14"},   {"", "7"},          {"+", "7"},        {"-", "7"},
      {"abc", "7"},   {"99999999999999999999", "7"},         {" 3 ", "3"},
      {"-2", "-2"},   {"+5", "5"},        {"1 2", "7"},      {"0x10", "7"},
      {"+-1", "7"},   {"3.0", "7"},       {"\u00a030\u00a0", "30"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    server->clear_log();
    state.events.days = c.typed;
    // request_events is called directly because it asks whatever the list holds, while entering
    // the page would skip a loaded list.
    request_events(state, context());
    drain();
    auto r = only_request("/api/events");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->param("days"), c.sent);
    EXPECT_EQ(r->param("page"), "1") << "the events page has no paging";
  }
}

TEST_F(Events, SymbolFilterEmptiesTheListAndIsSentUntrimmed) {
  state.events.list = loaded<api::RecordList<api::Event>>();
  state.events.symbol = " TCS";
  request_events(state, context());
  // Checked before any reply is handled: the list is emptied when the request starts, so events of
  // the old filter do not stay under the new one.
  EXPECT_TRUE(state.events.list.is_empty());
  state.events.symbol = " ";
  request_events(state, context());
  drain();
  std::vector<std::optional<std::string>> symbols;
  for (const auto& r : server->requests()) symbols.push_back(r.param("symbol"));
  // The two requests may arrive in either order. An empty optional sorts before any text, so the
  // blank filter, sent as no parameter, comes first.
  std::sort(symbols.begin(), symbols.end());
  EXPECT_EQ(symbols, (std::vector<std::optional<std::string>>{std::nullopt, " TCS"}));
}

// ---- symbols

class Symbols : public SignedInTest {};

// A blank search ends the one before it: no search is under way, so a late reply of the earlier
// query is dropped instead of filling the results under the blank search text.
TEST_F(Symbols, ABlankSearchGivesNoResultsAtOnceAndNoRequest) {
  for (const char* q : {"", "   ", "\t\n", "\u2003"}) {
    SCOPED_TRACE(q);
    state.symbols.query = q;
    // Stands for an earlier search still waiting for its reply. The blank search must overwrite it
    // with an empty text, so that the echo "before" further down no longer matches.
    state.symbols.last_query = "before";
    EXPECT_EQ(started_by([&] { run_symbol_search(state); }), Names{});
    // The slot becomes loaded with an empty list, not empty: the search counts as answered with no
    // matches, although no request was made.
    ASSERT_TRUE(state.symbols.results.is_loaded());
    EXPECT_TRUE(state.symbols.results.value()->empty());
    EXPECT_EQ(state.symbols.last_query, "");
    handle_result(state, api::ApiMsg::SymbolSearchResults{"before", api::RecordList<api::SymbolMeta>(std::vector<api::SymbolMeta>(2))});
    ASSERT_TRUE(state.symbols.results.is_loaded());
    EXPECT_TRUE(state.symbols.results.value()->empty()) << "the earlier search's reply was shown";
  }
}

TEST_F(Symbols, ASearchRemembersTheUntrimmedQueryAndSendsIt) {
  state.symbols.results = loaded<api::RecordList<api::SymbolMeta>>();
  // The remembered query, the request and the echo in the reply must all hold the same untrimmed
  // text, because handle_result compares the echo with last_query exactly. Trimming just one of
  // them would get the reply dropped.
  state.symbols.query = " inf ";
  run_symbol_search(state);
  EXPECT_EQ(state.symbols.last_query, " inf ");
  EXPECT_TRUE(state.symbols.results.is_empty());
  auto reply = next();
  ASSERT_TRUE(reply);
  auto* results = std::get_if<api::ApiMsg::SymbolSearchResults>(&reply->v);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->query, " inf ");
  auto r = only_request("/api/symbols/search");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->param("q"), " inf ");
}

TEST_F(Symbols, SearchWithoutAConnectionChangesNothing) {
  state.connection.reset();
  // The connection is checked before the blank text: signed out, even a blank query leaves the
  // results empty instead of loaded with no matches.
  state.symbols.query = "   ";
  run_symbol_search(state);
  EXPECT_TRUE(state.symbols.results.is_empty());
  state.symbols.query = "x";
  run_symbol_search(state);
  EXPECT_TRUE(state.symbols.last_query.empty());
}

TEST_F(Symbols, ChoosingASymbolAsksForTheChartOfTheModeThenTheLiveData) {
  struct Case {
    const char* name;
    bool minute_mode;
    Names started;
    std::string chart_line;
  } cases[] = {
      {"daily", false, {"DailySamples", "LiveQuote"}, "GET /api/kite/daily-samples?symbol=SBIN&limit=250"},
      {"minute", true, {"MinuteSamples", "LiveQuote"},
       "GET /api/symbols/minute-samples?symbol=SBIN&broker=shoonya&limit=500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.symbols.minute_mode = c.minute_mode;
    // Set for both cases, yet it shows in the minute request alone; the daily chart follows
    // daily_source, whose default leads to the kite address.
    state.symbols.minute_broker = api::MinuteBroker::Shoonya;
    // All three slots are filled first, so the check below shows that the chart of the other mode
    // is emptied too, not just the one being requested.
    state.symbols.daily = loaded<api::RecordList<api::DaySummary>>();
    state.symbols.minute = loaded<api::RecordList<api::Sample>>();
    state.symbols.live = loaded<api::LiveData>();
    EXPECT_EQ(started_by([&] { select_symbol(state, "SBIN"); }), c.started);
    EXPECT_EQ(state.symbols.selected, "SBIN");
    EXPECT_TRUE(state.symbols.daily.is_empty() && state.symbols.minute.is_empty() && state.symbols.live.is_empty());
    server->clear_log();
    // SBIN is already selected by now, so this also shows that choosing the same symbol again
    // repeats both requests.
    select_symbol(state, "SBIN");
    drain();
    Names expected{c.chart_line, "GET /api/symbols/livedata?symbol=SBIN"};
    // The expected lines need sorting as well: the daily chart's address sorts before livedata,
    // but minute-samples sorts after it.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_request_lines(), expected);
  }
}

TEST_F(Symbols, WithoutAConnectionTheChoiceIsKeptAndTheSlotsEmptied) {
  // The selection and the emptying do not depend on the connection; just the requests are left
  // out. Otherwise the live data of the earlier symbol would show under the new name.
  state.connection.reset();
  state.symbols.live = loaded<api::LiveData>();
  EXPECT_EQ(started_by([&] { select_symbol(state, "X"); }), Names{});
  EXPECT_EQ(state.symbols.selected, "X");
  EXPECT_TRUE(state.symbols.live.is_empty());
}

// ---- strategies

class Strategies : public SignedInTest {};

TEST_F(Strategies, OpeningReplacesTheDetailAndAsksForStateConfigSchemaAndSymbols) {
  select_strategy(state, "old");
  drain();
  // Leaves traces of work on the old strategy: a save under way, an open question about deleting
  // and a typed capital. Opening another one must replace the whole detail, or the pending delete
  // could be confirmed against the wrong strategy.
  state.strategies.detail->saving = true;
  state.strategies.detail->confirm = PendingConfirm::Delete;
  state.strategies.detail->form.capital = "5";

  EXPECT_EQ(started_by([&] { select_strategy(state, "alpha one"); }),
            (Names{"StrategyState", "StrategyConfig", "StrategySchema", "TradingSymbols"}));
  EXPECT_EQ(state.strategies.selected, "alpha one");
  ASSERT_TRUE(state.strategies.detail);
  // This refers into the state's detail, which the next select_strategy replaces, so d must not be
  // used after that call.
  const StrategyDetail& d = *state.strategies.detail;
  EXPECT_EQ(d.name, "alpha one");
  EXPECT_FALSE(d.saving);
  EXPECT_EQ(d.confirm, PendingConfirm::None);
  EXPECT_TRUE(d.form.capital.empty());
  EXPECT_TRUE(d.config.is_empty() && d.schema.is_empty() && d.state.is_empty() && d.trading_symbols.is_empty());

  server->clear_log();
  select_strategy(state, "alpha one");
  drain();
  // The space in the name has to arrive as %20 in all four addresses. The trading symbols request
  // passes the name as id, where the other three use strategy.
  EXPECT_EQ(sorted_request_lines(),
            (Names{"GET /api/strats/config?strategy=alpha%20one", "GET /api/strats/schema?strategy=alpha%20one",
                   "GET /api/strats/state?strategy=alpha%20one", "GET /api/strats/tradingsymbols?id=alpha%20one"}));
}

TEST_F(Strategies, OpeningWithoutAConnectionStillOpensTheDetail) {
  state.connection.reset();
  EXPECT_EQ(started_by([&] { select_strategy(state, "s"); }), Names{});
  EXPECT_EQ(state.strategies.selected, "s");
  ASSERT_TRUE(state.strategies.detail);
  EXPECT_EQ(state.strategies.detail->name, "s");
}

// Unlike entering the page, which skips a loaded overview, a reload empties the slot first and
// asks regardless.
TEST_F(Strategies, ReloadEmptiesTheOverviewAndAsksAgain) {
  state.strategies.overview = loaded<api::RecordList<api::StrategyOverview>>();
  EXPECT_EQ(started_by([&] { reload_strategies(state, context()); }), (Names{"StrategiesOverview", "StrategyNames"}));
  EXPECT_TRUE(state.strategies.overview.is_empty());
}

// ---- executions

class Executions : public SignedInTest {};

TEST_F(Executions, OpeningWithASymbolAlsoAsksForItsSummary) {
  state.executions.detail = loaded<api::ExecutionDetail>();
  state.executions.summary = loaded<json::RawValue>(*json::RawValue::from_text("1.0"));
  // The detail is requested first and the summary second, the latter because a symbol was passed.
  EXPECT_EQ(started_by([&] { select_execution(state, "e1", "NIFTY"); }),
            (Names{"ExecutionDetailLoaded", "SymbolSummary"}));
  EXPECT_EQ(state.executions.selected, "e1");
  EXPECT_TRUE(state.executions.detail.is_empty());
  EXPECT_TRUE(state.executions.summary.is_empty());
  server->clear_log();
  select_execution(state, "e 1", "NIFTY 50");
  drain();
  EXPECT_EQ(sorted_request_lines(), (Names{"GET /api/strats/execution?id=e%201",
                                           "GET /api/summaries/get?trading_symbol=NIFTY%2050"}));
}

TEST_F(Executions, OpeningWithoutASymbolEmptiesThePreviousSummary) {
  state.executions.summary = loaded<json::RawValue>(*json::RawValue::from_text("1.0"));
  // With no symbol there is no summary request whose start could empty the slot, so
  // select_execution has to empty it in this case as well.
  EXPECT_EQ(started_by([&] { select_execution(state, "e2", std::nullopt); }), Names{"ExecutionDetailLoaded"});
  EXPECT_TRUE(state.executions.summary.is_empty()) << "another execution's summary never shows under this one";
  EXPECT_EQ(state.executions.summary_symbol, std::nullopt);
}

// The selection and the emptying of both slots come before the connection matters, so a signed-out
// user does not see the previous execution's data under the new id.
TEST_F(Executions, WithoutAConnectionOnlyTheSelectionChanges) {
  state.connection.reset();
  state.executions.detail = loaded<api::ExecutionDetail>();
  state.executions.summary = loaded<json::RawValue>(*json::RawValue::from_text("1.0"));
  EXPECT_EQ(started_by([&] { select_execution(state, "e3", "X"); }), Names{});
  EXPECT_EQ(state.executions.selected, "e3");
  EXPECT_TRUE(state.executions.detail.is_empty());
  EXPECT_TRUE(state.executions.summary.is_empty()) << "no request goes out, and the old summary is gone";
}

// ---- the context and the clipboard

TEST_F(SignedInTest, TheContextCarriesTheConnectionAndSendsIntoTheStatesChannel) {
  api::ApiContext ctx = api_context(*state.connection);
  EXPECT_EQ(ctx.base_url, server->base_url());
  EXPECT_EQ(ctx.authorization, server->authorization());
  // Sending through the context and finding one message pending in the state's receiver shows that
  // both ends belong to the same channel.
  ASSERT_FALSE(ctx.results.send(api::ApiMsg::EventsSynced{}));
  EXPECT_EQ(state.results_rx.pending(), 1u);
  drain();
}

TEST(Clipboard, AFailureBecomesAnErrorToastAndNothingElse) {
  // copy_to_clipboard is given no clipboard to use, so the fake has to be in place before the
  // call.
  ui::test::ClipboardFake clip;
  clip.board->busy = true;  // another program holds the clipboard
  AppState s = default_app_state();
  s.page = Page::News;
  copy_to_clipboard(s, "text");
  ASSERT_EQ(s.toasts.toasts.size(), 1u);
  const auto& t = s.toasts.toasts[0];
  EXPECT_EQ(t.kind, ui_components::ToastKind::Error);
  EXPECT_EQ(t.text, "copy failed: The native clipboard is not accessible due to being held by another party.");
  // The text must not have reached the fake board; the toast is the one trace of the attempt, and
  // neither the page nor the revision moves.
  EXPECT_FALSE(clip.board->text.has_value());
  EXPECT_EQ(s.page, Page::News);
  EXPECT_EQ(s.revision, 0u);
}

}  // namespace
}  // namespace quarndesk::state
