// Every list reply filled with the smallest records it accepts, in each of their forms: what the
// client holds for it stays within 4 times the reply and 32 bytes a record, at every moment from
// reading the reply to the page shown, sorted and filtered.
//
// The reply (about 1 MB of records, each a few bytes) is read as the request worker reads it,
// applied by the frame whose update takes it from the results channel, and its page is built;
// then, on a page with a table, the table is sorted on every column (and turned), filtered (a
// filter that keeps rows and one that keeps none), filtered and sorted at once. The allocations
// of all of it are counted with AddressSanitizer's hooks from before the reply's text is made:
// the most held at any moment, and what is held at the end. Each page is given a few records of
// the same form once first (its fonts loaded, what it shows laid out once), so neither counts.
// Without AddressSanitizer the memory checks are skipped.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "allocations.h"
#include "api/http_json.h"
#include "api/messages.h"
#include "api/records.h"
#include "entry/app.h"
#include "gfx/frame_source.h"
#include "long_fields/long_replies.h"
#include "long_fields/memory_guard.h"
#include "json/raw.h"
#include "state/action.h"
#include "state/state.h"
#include "ui_components/table.h"

namespace quarndesk::tiny_records {
namespace {

using api::ApiMsg;
using state::Action;
using ui_components::TableMsg;
namespace table = ui_components::table;

constexpr std::size_t kReplyBytes = 1000 * 1000;

// A reply body around its list of records (the list's JSON text).
using Body = std::string (*)(const std::string& list);
// The reply decoded as its request worker decodes it, as the message it posts.
using Decode = std::optional<ApiMsg> (*)(const std::string& body);
// The page's table message as the page's action; none for a page without a table.
using TableAction = std::optional<Action> (*)(TableMsg msg);

struct ListCase {
  const char* name;
  const char* record;  // one record in one of its smallest forms
  void (*setup)(state::AppState&);
  Body body;
  Decode decode;
  TableAction table = nullptr;
  std::size_t columns = 0;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

std::string bare(const std::string& list) { return list; }
std::string with_total(const std::string& list) { return R"({"data":)" + list + R"(,"total":7})"; }

template <class M, class T>
std::optional<ApiMsg> plain(const std::string& body) {
  base::Result<T> r = api::decode_reply_text<T>(body);
  if (!r) return std::nullopt;
  return ApiMsg(M{std::move(r)});
}

void page(state::AppState& s, state::Page p) { s.page = p; }

std::optional<ApiMsg> active(const std::string& body) {
  base::Result<api::ListTotal<api::StrategyOverview>> r = api::decode_reply_text<api::ListTotal<api::StrategyOverview>>(body);
  if (!r) return std::nullopt;
  return ApiMsg(api::active_strategies_message(std::move(r->data)));
}

constexpr const char* kSymbol = "X";
constexpr const char* kQuery = "q";

void symbol(state::AppState& s, bool minutes) {
  s.page = state::Page::Symbols;
  state::select_symbol(s, kSymbol);  // no connection: nothing is requested
  s.symbols.minute_mode = minutes;
}

std::optional<ApiMsg> daily(const std::string& body) {
  base::Result<api::ListPage<api::DaySummary>> r = api::decode_reply_text<api::ListPage<api::DaySummary>>(body);
  if (!r) return std::nullopt;
  return ApiMsg(ApiMsg::DailySamples{kSymbol, std::move(r->data)});
}

// As the worker has them: in time order.
std::optional<ApiMsg> minutes(const std::string& body) {
  base::Result<api::ListPage<api::Sample>> r = api::decode_reply_text<api::ListPage<api::Sample>>(body);
  if (!r) return std::nullopt;
  return ApiMsg(ApiMsg::MinuteSamples{kSymbol, api::in_time_order(std::move(r->data))});
}

std::optional<ApiMsg> search(const std::string& body) {
  base::Result<api::RecordList<api::SymbolMeta>> r = api::decode_reply_text<api::RecordList<api::SymbolMeta>>(body);
  if (!r) return std::nullopt;
  return ApiMsg(ApiMsg::SymbolSearchResults{kQuery, std::move(r)});
}

template <class A>
std::optional<Action> table_of(TableMsg m) {
  return Action{A{std::move(m)}};
}

void training(state::AppState& s, state::TrainingTab tab) {
  s.page = state::Page::Training;
  s.training.tab = tab;
}

const std::vector<ListCase>& cases() {
  using E = state::EventsAction;
  using T = state::TrainingAction;
  static const auto events = [](state::AppState& s) { page(s, state::Page::Events); };
  static const auto news = [](state::AppState& s) { page(s, state::Page::News); };
  static const auto executions = [](state::AppState& s) { page(s, state::Page::Executions); };
  static const auto strategies = [](state::AppState& s) { page(s, state::Page::Strategies); };
  static const auto dashboard = [](state::AppState& s) { page(s, state::Page::Dashboard); };
  static const auto datasets = [](state::AppState& s) { training(s, state::TrainingTab::Datasets); };
  static const auto jobs = [](state::AppState& s) { training(s, state::TrainingTab::Jobs); };
  static const auto models = [](state::AppState& s) { training(s, state::TrainingTab::Models); };
  static const auto days = [](state::AppState& s) { symbol(s, false); };
  static const auto minute_bars = [](state::AppState& s) { symbol(s, true); };
  static const auto searched = [](state::AppState& s) {
    s.page = state::Page::Symbols;
    s.symbols.query = kQuery;
    s.symbols.last_query = kQuery;
  };
  static const auto backtest = [](state::AppState& s) { page(s, state::Page::Backtest); };
  static const std::vector<ListCase> kCases = {
      {"events number", "0", events, with_total, plain<ApiMsg::Events, api::ListTotal<api::Event>>, table_of<E::Table>, 4},
      {"events object", "{}", events, with_total, plain<ApiMsg::Events, api::ListTotal<api::Event>>, table_of<E::Table>, 4},
      {"events string", R"("")", events, with_total, plain<ApiMsg::Events, api::ListTotal<api::Event>>,
       table_of<E::Table>, 4},
      {"news object", R"({"url":"","title":""})", news, with_total, plain<ApiMsg::News, api::ListTotal<api::Webpage>>},
      {"news array", R"(["","",null,null,null,null])", news, with_total,
       plain<ApiMsg::News, api::ListTotal<api::Webpage>>},
      {"executions object", R"({"id":"","strategy_name":"","capital":0,"config":0})", executions, with_total,
       plain<ApiMsg::Executions, api::ListTotal<api::StrategyExecution>>, table_of<state::ExecutionsAction::Table>, 5},
      {"executions array", R"(["","",null,null,0,null,0,null])", executions, with_total,
       plain<ApiMsg::Executions, api::ListTotal<api::StrategyExecution>>, table_of<state::ExecutionsAction::Table>, 5},
      {"overview object", R"({"name":"","type":"","active_executions":0,"total_executions":0,"trading_symbols":0})",
       strategies, bare, plain<ApiMsg::StrategiesOverview, api::RecordList<api::StrategyOverview>>,
       table_of<state::StrategiesAction::Table>, 7},
      {"overview array", R"(["","",0,0,0,null,null])", strategies, bare,
       plain<ApiMsg::StrategiesOverview, api::RecordList<api::StrategyOverview>>, table_of<state::StrategiesAction::Table>,
       7},
      {"active running", R"(["","",1,0,0,null,null])", dashboard, with_total, active},
      {"active idle", R"(["","",0,0,0,null,null])", dashboard, with_total, active},
      {"datasets object", R"({"id":"","name":"","status":"","created_at":0,"updated_at":0})", datasets, bare,
       plain<ApiMsg::Datasets, api::RecordList<api::DatasetRecord>>, table_of<T::DatasetsTable>, 3},
      {"datasets array", R"(["","",0,"",0,0])", datasets, bare, plain<ApiMsg::Datasets, api::RecordList<api::DatasetRecord>>,
       table_of<T::DatasetsTable>, 3},
      {"jobs object",
       R"({"id":"","dataset_id":"","model_name":"","purpose":0,"status":0,"created_at":0,"updated_at":0})", jobs, bare,
       plain<ApiMsg::TrainingJobs, api::RecordList<api::TrainingJobRecord>>, table_of<T::JobsTable>, 4},
      {"jobs array", R"(["","","",0,0,0,null,null,0,0])", jobs, bare,
       plain<ApiMsg::TrainingJobs, api::RecordList<api::TrainingJobRecord>>, table_of<T::JobsTable>, 4},
      {"models object",
       R"({"id":"","model_name":"","purpose":0,"version":"","status":0,"artifact_path":"","dataset_id":"",)"
       R"("training_job_id":"","created_at":0})",
       models, bare, plain<ApiMsg::Models, api::RecordList<api::ModelVersionRecord>>, table_of<T::ModelsTable>, 4},
      {"models array", R"(["","",0,"",0,"","","",0,0,null])", models, bare,
       plain<ApiMsg::Models, api::RecordList<api::ModelVersionRecord>>, table_of<T::ModelsTable>, 4},
      {"daily bars object", R"({"date":"","open":0,"high":0,"low":0,"close":0,"volume":0,"vwap":0})", days, with_total,
       daily},
      {"daily bars array", R"(["",0,0,0,0,0,0])", days, with_total, daily},
      {"minute bars object", R"({"timestamp":0,"trading_symbol":"","open":0,"high":0,"low":0,"close":0,"volume":0})",
       minute_bars, with_total, minutes},
      {"minute bars array", R"([0,"",0,0,0,0,0,0])", minute_bars, with_total, minutes},
      {"minute bars array without vwap", R"([0,"",0,0,0,0,null,0])", minute_bars, with_total, minutes},
      {"symbol search object", R"({"trading_symbol":"","symbol":"","exchange":"","instrument":"","lot_size":0})",
       searched, bare, search, table_of<state::SymbolsAction::Table>, 4},
      {"symbol search array", R"(["","","","",0,0,"",0,"","",0])", searched, bare, search,
       table_of<state::SymbolsAction::Table>, 4},
      {"symbol search array of nulls", R"(["","","","",0,0,null,null,null,null,null])", searched, bare, search,
       table_of<state::SymbolsAction::Table>, 4},
      {"backtest variants number", "0", backtest, bare, plain<ApiMsg::ConfigVariants, json::RawList>},
      {"backtest variants object", "{}", backtest, bare, plain<ApiMsg::ConfigVariants, json::RawList>},
  };
  return kCases;
}

// The list of `records` copies of the record, and how many that is: about `bytes` long.
// With `varied`, each 0 outside a string is made a digit from 0 to 9 by the record's place and
// its own, so a table's sort has cells to order (copies of one record leave it nothing to do); the
// records keep their size.
std::string list_of(const char* record, std::size_t bytes, std::size_t& records, bool varied = false) {
  const std::string one(record);
  std::string out = "[";
  out.reserve(bytes + one.size() + 2);
  records = 0;
  while (out.size() + one.size() + 1 < bytes || records == 0) {
    if (records > 0) out += ',';
    const std::size_t at = out.size();
    out += one;
    if (varied) {
      bool in_string = false;
      std::size_t digit = 0;
      for (std::size_t i = at; i < out.size(); ++i) {
        if (out[i] == '"') in_string = !in_string;  // the records' strings are empty: no escapes
        else if (!in_string && out[i] == '0') out[i] = static_cast<char>('0' + (records * 7 + digit++ * 3) % 10);
      }
    }
    ++records;
  }
  out += ']';
  return out;
}

class Page {
 public:
  explicit Page(const ListCase& c) : rt_(state_for(c)) {}
  gfx::SharedScene frame(std::vector<Action> actions = {}) {
    t_ += 1.0 / 60.0;
    gfx::window::FrameInput in = long_fields::frame_input(t_);
    return rt_.frame_with(in, std::move(actions));
  }
  bool arrive(std::optional<ApiMsg> msg) { return msg && !rt_.app.results_tx.send_now(std::move(*msg)).has_value(); }
  ClientRuntime& runtime() { return rt_; }

 private:
  static state::AppState state_for(const ListCase& c) {
    state::AppState s = long_fields::client_state();
    c.setup(s);
    return s;
  }
  ClientRuntime rt_;
  double t_ = 0.0;
};

std::string mb(std::int64_t bytes) { return std::to_string(static_cast<double>(bytes) / 1e6).substr(0, 6) + " MB"; }

// The table messages a user's clicks and keys give: a sort on each column, turned, then filters
// that keep rows, keep none, and keep rows while sorted.
std::vector<TableMsg> table_clicks(std::size_t columns) {
  std::vector<TableMsg> out;
  for (std::size_t k = 0; k < columns; ++k) {
    out.push_back(table::SortBy{k});
    out.push_back(table::SortBy{k});
  }
  out.push_back(table::FilterText{"0"});
  out.push_back(table::FilterText{"zq"});
  out.push_back(table::FilterText{""});
  out.push_back(table::SortBy{0});
  out.push_back(table::FilterText{"0 or a"});
  return out;
}

class TinyRecords : public ::testing::TestWithParam<ListCase> {};

// The reply's records alike, or (for a page with a table, whose sorts then order real cells)
// differing in their digits.
void holds_within_the_bound(const ListCase& c, bool varied) {
  const long_fields::MemoryGuard guard(c.name);
  Page p(c);
  ASSERT_TRUE(p.frame());
  {
    std::size_t few = 0;
    ASSERT_TRUE(p.arrive(c.decode(c.body(list_of(c.record, 64, few)))));
    ASSERT_TRUE(p.frame());
  }

  ASSERT_TRUE(begin_counting());
  std::size_t records = 0;
  std::size_t reply = 0;
  {
    std::string body = c.body(list_of(c.record, kReplyBytes, records, varied));
    reply = body.size();
    std::optional<ApiMsg> msg = c.decode(body);
    body = std::string();  // the worker lets the text go once read
    ASSERT_TRUE(p.arrive(std::move(msg))) << "the reply was not read";
  }
  gfx::SharedScene applied = p.frame();
  ASSERT_TRUE(applied);
  EXPECT_EQ(p.runtime().app.results_rx.pending(), 0u);
  ASSERT_TRUE(p.frame({Action::Global::ToggleTheme{}}));
  if (c.table) {
    for (TableMsg& m : table_clicks(c.columns)) ASSERT_TRUE(p.frame({*c.table(std::move(m))}));
  }
  const Counts counts = end_counting();
  if (!kCounting) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";

  const auto bound = static_cast<std::int64_t>(4 * reply + 32 * records);
  const std::string figures = std::to_string(records) + " records in " + mb(static_cast<std::int64_t>(reply)) +
                              ": at most " + mb(counts.peak) + ", at the end " + mb(counts.held) + ", bound " +
                              mb(bound);
  EXPECT_LE(counts.peak, bound) << figures;
  EXPECT_LE(counts.held, bound) << figures;
  ::testing::Test::RecordProperty("figures", figures);
}

TEST_P(TinyRecords, HoldAtMostFourTimesTheReplyAndThirtyTwoBytesARecord) { holds_within_the_bound(GetParam(), false); }

TEST_P(TinyRecords, SortedOnCellsThatDifferHoldAsMuch) {
  if (!GetParam().table) GTEST_SKIP() << "no table to sort";
  holds_within_the_bound(GetParam(), true);
}

std::string case_name(const ::testing::TestParamInfo<ListCase>& info) {
  return long_fields::test_name(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(EveryList, TinyRecords, ::testing::ValuesIn(cases()), case_name);

}  // namespace
}  // namespace quarndesk::tiny_records
