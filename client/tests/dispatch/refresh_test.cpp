// The refresh of the current page: what each page asks for again, which slots it empties, and
// the arguments that reach the server.

#include <functional>
#include <string>
#include <vector>

#include "dispatch_fixture.h"

namespace quarndesk::testing {
namespace {

using state::Loadable;
using state::Page;

// With no argument this is a slot that is loaded but has no content, which is enough to tell
// "loaded" from "empty" after a refresh. T cannot be deduced then and has to be written out.
template <class T>
Loadable<T> loaded(T v = {}) {
  return Loadable<T>::loaded(std::move(v));
}

struct RefreshCase {
  const char* name;
  Page page;
  // Runs after the page is set, and must not replace the state or its connection.
  std::function<void(state::AppState&)> setup;
  // Compared as a whole, so the order counts and an extra request fails the case.
  std::vector<std::string> requests;
  // Holds after the refresh (slots emptied, or left alone).
  std::function<bool(const state::AppState&)> after;
};

// Two tests share these cases. With a connection the requests and the check afterwards apply;
// without one only the page and the setup are used, and nothing may be requested.
std::vector<RefreshCase> refresh_cases() {
  auto none = [](state::AppState&) {};
  return {
      {"dashboard_even_when_loaded", Page::Dashboard,
       [](state::AppState& s) { s.dashboard.active = loaded<api::RecordList<api::StrategyOverview>>(); },
       {"ActiveStrategies", "KiteStatusLoaded", "ShoonyaStatusLoaded"},
       [](const state::AppState& s) { return s.dashboard.active.is_empty(); }},
      {"strategies_even_when_loaded", Page::Strategies,
       [](state::AppState& s) { s.strategies.overview = loaded<api::RecordList<api::StrategyOverview>>(); },
       {"StrategiesOverview", "StrategyNames"},
       [](const state::AppState& s) { return s.strategies.overview.is_empty(); }},
      {"backtest_names", Page::Backtest, none, {"StrategyNames"}, nullptr},
      {"symbols_search_without_selection", Page::Symbols, [](state::AppState& s) { s.symbols.query = "INF"; },
       {"SymbolSearchResults"}, [](const state::AppState& s) { return s.symbols.last_query == "INF"; }},
      {"symbols_blank_search_requests_nothing", Page::Symbols, [](state::AppState& s) { s.symbols.query = "  "; }, {},
       [](const state::AppState& s) { return s.symbols.results.is_loaded() && s.symbols.results.value()->empty(); }},
      {"symbols_daily_of_the_selection", Page::Symbols,
       [](state::AppState& s) {
         // Both series and the live quote are loaded although only the daily one is shown. The
         // check can then tell that the refresh emptied the daily series and the quote and left
         // the minute series alone.
         s.symbols.selected = "INFY";
         s.symbols.daily = loaded<api::RecordList<api::DaySummary>>();
         s.symbols.minute = loaded<api::RecordList<api::Sample>>();
         s.symbols.live = loaded<api::LiveData>();
       },
       {"DailySamples", "LiveQuote"},
       [](const state::AppState& s) {
         return s.symbols.daily.is_empty() && s.symbols.live.is_empty() && s.symbols.minute.is_loaded();
       }},
      {"symbols_minute_of_the_selection", Page::Symbols,
       [](state::AppState& s) {
         s.symbols.selected = "INFY";
         // The mode decides which series is asked for again: the same two loaded slots as above,
         // but now the minute series is emptied and the daily one stays.
         s.symbols.minute_mode = true;
         s.symbols.daily = loaded<api::RecordList<api::DaySummary>>();
         s.symbols.minute = loaded<api::RecordList<api::Sample>>();
       },
       {"MinuteSamples", "LiveQuote"},
       [](const state::AppState& s) { return s.symbols.minute.is_empty() && s.symbols.daily.is_loaded(); }},
      {"executions_even_when_loaded", Page::Executions,
       [](state::AppState& s) { s.executions.list = loaded<api::RecordList<api::StrategyExecution>>(); }, {"Executions"},
       [](const state::AppState& s) { return s.executions.list.is_empty(); }},
      {"events_even_when_failed", Page::Events,
       [](state::AppState& s) { s.events.list = Loadable<api::RecordList<api::Event>>::failed("HTTP 500: x"); }, {"Events"},
       [](const state::AppState& s) { return s.events.list.is_empty(); }},
      {"news_even_when_loaded", Page::News,
       [](state::AppState& s) { s.news.list = loaded<api::RecordList<api::Webpage>>(); }, {"News"},
       [](const state::AppState& s) { return s.news.list.is_empty(); }},
      {"training_tab_not_yet_loaded", Page::Training,
       [](state::AppState& s) { s.training.tab = state::TrainingTab::Jobs; }, {"TrainingJobs"}, nullptr},
      {"training_loaded_tab_is_kept", Page::Training,
       [](state::AppState& s) { s.training.datasets = loaded<api::RecordList<api::DatasetRecord>>(); }, {},
       [](const state::AppState& s) { return s.training.datasets.is_loaded(); }},
      {"brokers_even_when_loaded", Page::Brokers,
       [](state::AppState& s) { s.brokers.accounts = loaded<std::vector<api::BrokerAccounts>>(); },
       {"Brokers", "KiteStatusLoaded", "ShoonyaStatusLoaded", "KiteLoginUrl", "ShoonyaLoginUrl"},
       [](const state::AppState& s) { return s.brokers.accounts.is_empty(); }},
  };
}

TEST_F(DispatchTest, refresh_asks_the_current_page_again) {
  for (auto& c : refresh_cases()) {
    SCOPED_TRACE(c.name);
    // Replaces the whole state, the connection with it, so the connection has to be made after
    // this line and the page and setup have to follow too.
    state = state::default_app_state();
    state.connection = connection_to(*server, state.results_tx);
    state.page = c.page;
    c.setup(state);
    EXPECT_EQ(started_by([&] { act(state::GeneralAction{state::general::Refresh{}}); }), c.requests);
    // Some cases give no check, and calling an empty std::function would throw.
    if (c.after) {
      EXPECT_TRUE(c.after(state));
    }
    EXPECT_EQ(state.page, c.page);
  }
}

TEST_F(DispatchTest, refresh_without_a_connection_changes_nothing) {
  for (auto& c : refresh_cases()) {
    SCOPED_TRACE(c.name);
    // No connection is set after this, which is the condition under test.
    state = state::default_app_state();
    state.page = c.page;
    // Loaded for every case, whatever its page. On the dashboard and the executions page a
    // connected refresh empties one of these two slots, so finding them loaded afterwards shows
    // that the missing connection stopped it before it touched anything.
    state.dashboard.active = loaded<api::RecordList<api::StrategyOverview>>();
    state.executions.list = loaded<api::RecordList<api::StrategyExecution>>();
    c.setup(state);
    // The check stored with the case is not run here, as it describes the state after a connected
    // refresh.
    EXPECT_EQ(started_by([&] { act(state::GeneralAction{state::general::Refresh{}}); }), std::vector<std::string>{});
    EXPECT_TRUE(state.dashboard.active.is_loaded());
    EXPECT_TRUE(state.executions.list.is_loaded());
  }
}

// The dashboard has a refresh action of its own beside the general one; it must start the same
// three requests as the dashboard's case in the table above.
TEST_F(DispatchTest, dashboard_refresh_is_the_dashboard_row) {
  state.page = Page::Brokers;  // the dashboard's own refresh does not look at the page shown
  state.dashboard.active = loaded<api::RecordList<api::StrategyOverview>>();
  EXPECT_EQ(started_by([&] { act(state::DashboardAction{state::dashboard::Refresh{}}); }),
            (std::vector<std::string>{"ActiveStrategies", "KiteStatusLoaded", "ShoonyaStatusLoaded"}));
  EXPECT_TRUE(state.dashboard.active.is_empty());

  sign_out();
  // Loaded again, because the refresh above emptied it.
  state.dashboard.active = loaded<api::RecordList<api::StrategyOverview>>();
  EXPECT_EQ(started_by([&] { act(state::DashboardAction{state::dashboard::Refresh{}}); }), std::vector<std::string>{});
  // Had the slot been emptied here, there would be no request under way to fill it again.
  EXPECT_TRUE(state.dashboard.active.is_loaded());
}

// The arguments as the server reads them: the filter as typed, the page kept, a blank news
// symbol sent as no filter at all.
TEST_F(DispatchTest, refresh_sends_the_page_filters) {
  state.page = Page::Executions;
  state.executions.filter = "mean rev";
  state.executions.page = 3;
  // Neither refresh waits for the other's reply; the two requests are told apart by their paths
  // further down.
  act(state::GeneralAction{state::general::Refresh{}});
  state.page = Page::News;
  state.news.symbol = " \t ";
  state.news.page = 2;
  act(state::GeneralAction{state::general::Refresh{}});
  (void)drain();

  auto executions = only_request("/api/strats/executions");
  ASSERT_TRUE(executions);
  // The space in the filter has to survive being encoded into the address and read back.
  EXPECT_EQ(executions->param("strategy"), "mean rev");
  EXPECT_EQ(executions->param("page"), "3");
  auto news = only_request("/api/news");
  ASSERT_TRUE(news);
  // The parameter has to be absent altogether; an empty value would compare as a string, not as
  // nullopt.
  EXPECT_EQ(news->param("symbol"), std::nullopt);
  EXPECT_EQ(news->param("page"), "2");
}

}  // namespace
}  // namespace quarndesk::testing
