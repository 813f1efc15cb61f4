// Replies that fill a page's slot: the decoded data on success, the error text on failure,
// one revision each; status replies fill both pages that show them.

#include <gtest/gtest.h>

#include <functional>

#include "results_fixture.h"

namespace quarndesk::state {
namespace {

using api::ApiMsg;
using testing::boom;
using testing::kBoom;
using testing::slot_of;

// Hands replies to handle_result on a default state and reads back what the slots then hold,
// mostly as the short strings that slot_of makes of them. The case tables pair a function that
// makes a reply with functions that read its slots, which lets one loop cover replies of many
// different types. In both table tests a failure follows a success on the same state, so they also
// show what a failure replaces and what it leaves. Two smaller tests look at the content itself.
struct FillCase {
  const char* name;
  // Called with true and then with false against the same state.
  std::function<ApiMsg(bool ok)> reply;
  std::function<std::vector<std::string>(const AppState&)> slots;  // every slot the reply fills
};

// Gives the value or the error of boom() as one result type. T is taken from the value, so the
// caller builds a value even for the failing reply, where it is not used.
template <class T>
base::Result<T> maybe(bool ok, T value) {
  if (ok) return value;
  return boom();
}

std::vector<FillCase> fill_cases() {
  using V = std::vector<std::string>;
  // Replies about a symbol carry "INFY" and the execution detail carries "e1". The test must open
  // exactly these first, or the replies would be dropped and the slots stay empty. Row counts
  // differ from case to case but do not matter, since slot_of tells only whether a slot is loaded.
  return {
      {"overview", [](bool ok) { return ApiMsg::StrategiesOverview{maybe(ok, api::RecordList<api::StrategyOverview>(std::vector<api::StrategyOverview>(2)))}; },
       [](const AppState& s) { return V{slot_of(s.strategies.overview)}; }},
      {"active", [](bool ok) { return ApiMsg::ActiveStrategies{maybe(ok, api::RecordList<api::StrategyOverview>(std::vector<api::StrategyOverview>(1)))}; },
       [](const AppState& s) { return V{slot_of(s.dashboard.active)}; }},
      {"names", [](bool ok) { return ApiMsg::StrategyNames{maybe(ok, json::StringList{"a", "b"})}; },
       [](const AppState& s) { return V{slot_of(s.strategies.names)}; }},
      {"variants", [](bool ok) { return ApiMsg::ConfigVariants{maybe(ok, json::RawList(std::vector<json::RawValue>(2)))}; },
       [](const AppState& s) { return V{slot_of(s.backtest.variants)}; }},
      {"daily", [](bool ok) { return ApiMsg::DailySamples{"INFY", maybe(ok, api::RecordList<api::DaySummary>(std::vector<api::DaySummary>(3)))}; },
       [](const AppState& s) { return V{slot_of(s.symbols.daily)}; }},
      {"minute", [](bool ok) { return ApiMsg::MinuteSamples{"INFY", maybe(ok, api::RecordList<api::Sample>(std::vector<api::Sample>(3)))}; },
       [](const AppState& s) { return V{slot_of(s.symbols.minute)}; }},
      {"live", [](bool ok) { return ApiMsg::LiveQuote{"INFY", maybe(ok, api::LiveData{})}; },
       [](const AppState& s) { return V{slot_of(s.symbols.live)}; }},
      {"execution detail", [](bool ok) { return ApiMsg::ExecutionDetailLoaded{"e1", maybe(ok, api::ExecutionDetail{})}; },
       [](const AppState& s) { return V{slot_of(s.executions.detail)}; }},
      {"summary", [](bool ok) { return ApiMsg::SymbolSummary{"INFY", maybe(ok, *json::RawValue::from_text("{}"))}; },
       [](const AppState& s) { return V{slot_of(s.executions.summary)}; }},
      {"datasets", [](bool ok) { return ApiMsg::Datasets{maybe(ok, api::RecordList<api::DatasetRecord>(std::vector<api::DatasetRecord>(1)))}; },
       [](const AppState& s) { return V{slot_of(s.training.datasets)}; }},
      {"jobs", [](bool ok) { return ApiMsg::TrainingJobs{maybe(ok, api::RecordList<api::TrainingJobRecord>(std::vector<api::TrainingJobRecord>(1)))}; },
       [](const AppState& s) { return V{slot_of(s.training.jobs)}; }},
      {"models", [](bool ok) { return ApiMsg::Models{maybe(ok, api::RecordList<api::ModelVersionRecord>(std::vector<api::ModelVersionRecord>(1)))}; },
       [](const AppState& s) { return V{slot_of(s.training.models)}; }},
      {"catalog", [](bool ok) { return ApiMsg::ModelCatalogLoaded{maybe(ok, api::ModelCatalog{})}; },
       [](const AppState& s) { return V{slot_of(s.training.catalog)}; }},
      {"brokers", [](bool ok) { return ApiMsg::Brokers{maybe(ok, std::vector<api::BrokerAccounts>(1))}; },
       [](const AppState& s) { return V{slot_of(s.brokers.accounts)}; }},
      {"kite status", [](bool ok) { return ApiMsg::KiteStatusLoaded{maybe(ok, api::KiteStatus{})}; },
       [](const AppState& s) { return V{slot_of(s.brokers.kite_status), slot_of(s.dashboard.kite_status)}; }},
      {"shoonya status", [](bool ok) { return ApiMsg::ShoonyaStatusLoaded{maybe(ok, api::ShoonyaStatus{})}; },
       [](const AppState& s) { return V{slot_of(s.brokers.shoonya_status), slot_of(s.dashboard.shoonya_status)}; }},
      {"kite link", [](bool ok) { return ApiMsg::KiteLoginUrl{maybe(ok, std::string("https://kite/login"))}; },
       [](const AppState& s) { return V{slot_of(s.brokers.kite_login_url)}; }},
      {"shoonya link", [](bool ok) { return ApiMsg::ShoonyaLoginUrl{maybe(ok, std::string("https://shoonya/login"))}; },
       [](const AppState& s) { return V{slot_of(s.brokers.shoonya_login_url)}; }},
  };
}

TEST(ResultSlots, SuccessLoadsFailureCarriesTheErrorText) {
  for (const FillCase& c : fill_cases()) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    // Replies about a symbol or an execution find it open.
    s.symbols.selected = "INFY";
    s.executions.selected = "e1";
    // The selections are written directly, without select_symbol or select_execution, so the
    // symbol that belongs to the open execution has to be set here as well.
    s.executions.summary_symbol = "INFY";
    // One for most replies and two for the broker statuses, which fill the dashboard and the
    // brokers page. The expected lists below are made to this length: two slots give "loaded"
    // twice.
    const size_t filled = c.slots(s).size();

    handle_result(s, c.reply(true));
    // The default state starts at 0 and a reply adds one, even when it fills two slots.
    EXPECT_EQ(s.revision, 1u);
    EXPECT_EQ(c.slots(s), std::vector<std::string>(filled, "loaded"));

    // A later failure replaces what was loaded: the latest reply wins.
    handle_result(s, c.reply(false));
    // A failure counts as a change too, so the revision goes from 1 to 2.
    EXPECT_EQ(s.revision, 2u);
    EXPECT_EQ(c.slots(s), std::vector<std::string>(filled, kBoom));
    EXPECT_TRUE(s.toasts.toasts.empty()) << "a load shows in its slot, not as a toast";
  }
}

TEST(ResultSlots, StatusFillsDashboardAndBrokersWithEqualCopies) {
  AppState s = default_app_state();
  api::KiteStatus kite;
  // Three members are set so that the checks can tell this status from a default one.
  kite.connected = true;
  kite.kite_username = "ZX1";
  kite.access_token_masked = "ab***yz";
  handle_result(s, ApiMsg::KiteStatusLoaded{kite});
  // Both slots must be loaded before the lines below read through value().
  ASSERT_TRUE(s.dashboard.kite_status.is_loaded() && s.brokers.kite_status.is_loaded());
  // The username is read from the dashboard's slot and the masked token from the brokers' slot,
  // which shows that each holds real content and not just a loaded mark.
  EXPECT_EQ(s.dashboard.kite_status.value()->kite_username, "ZX1");
  EXPECT_EQ(s.brokers.kite_status.value()->access_token_masked, "ab***yz");
}

// The link must arrive in the slot unchanged, query part included; the table above checks only
// that the slot is loaded.
TEST(ResultSlots, LoginLinkIsTheLinkText) {
  AppState s = default_app_state();
  handle_result(s, ApiMsg::KiteLoginUrl{std::string("https://kite.example/connect?api_key=k")});
  ASSERT_TRUE(s.brokers.kite_login_url.is_loaded());
  EXPECT_EQ(*s.brokers.kite_login_url.value(), "https://kite.example/connect?api_key=k");
}

// Lists with a total: the total follows only successful replies.
struct PageCase {
  const char* name;
  // Total and row count are separate arguments because a reply may hold one page of a longer list:
  // here 3 rows out of 120.
  std::function<ApiMsg(int64_t total, size_t rows)> ok;
  std::function<ApiMsg()> fail;
  // The slot's text and the total as one pair, so a single comparison covers both.
  std::function<std::pair<std::string, int64_t>(const AppState&)> list;
  // Reads through value(), so it may be called only while the slot is loaded.
  std::function<size_t(const AppState&)> rows;
};

TEST(ResultSlots, PagedListsKeepTheLastGoodTotal) {
  const std::vector<PageCase> cases = {
      {"executions",
       [](int64_t total, size_t n) {
         // The rows are default records; the test looks at their number alone.
         return ApiMsg::Executions{json::DataTotal<api::StrategyExecution>{std::vector<api::StrategyExecution>(n), total}};
       },
       [] { return ApiMsg::Executions{boom()}; },
       [](const AppState& s) { return std::pair{slot_of(s.executions.list), s.executions.total}; },
       [](const AppState& s) { return s.executions.list.value()->size(); }},
      {"events",
       [](int64_t total, size_t n) {
         return ApiMsg::Events{json::DataTotal<api::Event>{std::vector<api::Event>(n), total}};
       },
       [] { return ApiMsg::Events{boom()}; },
       [](const AppState& s) { return std::pair{slot_of(s.events.list), s.events.total}; },
       [](const AppState& s) { return s.events.list.value()->size(); }},
      {"news",
       [](int64_t total, size_t n) {
         return ApiMsg::News{json::DataTotal<api::Webpage>{std::vector<api::Webpage>(n), total}};
       },
       [] { return ApiMsg::News{boom()}; },
       [](const AppState& s) { return std::pair{slot_of(s.news.list), s.news.total}; },
       [](const AppState& s) { return s.news.list.value()->size(); }},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = default_app_state();
    // The total differs from the row count on purpose: a handler that took the total from the rows
    // would give 3 here and fail.
    handle_result(s, c.ok(120, 3));
    EXPECT_EQ(c.list(s), std::pair(std::string("loaded"), int64_t{120}));
    EXPECT_EQ(c.rows(s), 3u);
    handle_result(s, c.fail());
    // The slot now holds the error text while the total is still 120 from the reply before. Rows
    // are not asked for, because a failed slot has no list to count.
    EXPECT_EQ(c.list(s), std::pair(kBoom, int64_t{120}));
  }
}

}  // namespace
}  // namespace quarndesk::state
