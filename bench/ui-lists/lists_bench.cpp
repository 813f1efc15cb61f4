// The client's long lists at 100, 10,000 and 100,000 items.
//
//   Page/<page>/<items>/<where>   one whole client frame through the runtime: the theme toggle
//                                 dispatched (so the frame rebuilds as after any input), the
//                                 update, view, layout and lowering (and the rebuild the scroll
//                                 reports ask for). where 0: the list at its top; 1: scrolled to
//                                 its middle. The ratio to compare is 100,000 items against 100
//                                 of the same page in the same run.
//   SweepStream/<results>         a sweep streaming its results into the open backtest page:
//                                 each iteration queues 256 results (the results channel's
//                                 bound) and runs one frame that applies them and rebuilds.
//
// Counters: data_MB is the heap the page's decoded data takes (measured as it is made), held_MB
// what the process holds above the start once the frames ran (the data included), mem_x their
// ratio. Viewport 120 x 45 cells, the window's default size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "api/http_json.h"
#include "api/messages.h"
#include "entry/app.h"
#include "gfx/frame_source.h"
#include "json/raw.h"
#include "json/value.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"
#include "ui/element/id.h"
#include "../support/client_frames.h"

namespace {

using quarndesk::ClientRuntime;
using quarndesk::state::Action;
using quarndesk::state::AppState;
using quarndesk::state::Loadable;
using quarndesk::state::Page;
namespace api = quarndesk::api;
namespace qs = quarndesk::state;

enum class ListPage : int { News, Dashboard, Backtest, Brokers, Datasets, Jobs, Orders };
constexpr const char* kPageNames[] = {"news", "dashboard", "backtest", "brokers", "datasets", "jobs", "orders"};

double heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// Deterministic texts of a few dozen bytes, like the server's.
struct Words {
  std::uint32_t x = 12345;
  std::uint32_t next() { return (x = x * 1664525u + 1013904223u) >> 8; }
  std::string pick(std::initializer_list<const char*> list) {
    return *(list.begin() + next() % list.size());
  }
  std::string stamp() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-11-%02uT%02u:%02u:00Z", 1 + next() % 28, next() % 24, next() % 60);
    return buf;
  }
};

json::Value order(Words& w, std::size_t i) {
  json::Value o = json::Value::object();
  o["order_id"] = "ord-" + std::to_string(i);
  o["symbol"] = w.pick({"RELIANCE", "TCS", "INFY", "HDFCBANK", "SBIN"});
  o["side"] = w.next() % 2 ? "BUY" : "SELL";
  o["quantity"] = static_cast<std::uint64_t>(1 + w.next() % 500);
  o["price"] = static_cast<double>(w.next() % 500000) / 100.0;
  o["status"] = w.pick({"COMPLETE", "OPEN", "CANCELLED"});
  return o;
}

qs::BacktestRunRow run_row(Words& w, std::size_t i) {
  qs::BacktestRunRow r;
  r.execution_id = "bt-" + std::to_string(i);
  r.strategy_name = w.pick({"hurst", "momentum", "mean-reversion", "breakout"});
  json::Value config = json::Value::object();
  config["period"] = static_cast<std::uint64_t>(5 + i % 50);
  config["threshold"] = static_cast<double>(i % 100) / 100.0;
  r.config = json::RawValue::from_value(config);
  r.pnl = static_cast<double>(static_cast<std::int64_t>(w.next() % 200000) - 100000) / 100.0;
  r.orders_count = w.next() % 40;
  return r;
}

api::BacktestEvent::Result run_result(Words& w, std::size_t i, std::uint64_t total) {
  qs::BacktestRunRow r = run_row(w, i);
  api::BacktestEvent::Result out;
  out.execution_id = std::move(r.execution_id);
  out.strategy_name = std::move(r.strategy_name);
  out.config = std::move(r.config);
  out.status = "completed";
  out.pnl = r.pnl;
  out.orders_count = r.orders_count;
  out.completed = i + 1;
  out.total = total;
  return out;
}

// Puts n items into the page's slot and shows the page.
void fill(AppState& s, ListPage page, std::size_t n) {
  Words w;
  switch (page) {
    case ListPage::News: {
      std::vector<api::Webpage> list(n);
      for (std::size_t i = 0; i < n; ++i) {
        list[i].title = w.pick({"Quarterly results beat estimates", "Board approves 2:1 bonus issue",
                                "Exchange circular on margin rules", "Promoter raises stake"}) +
                        " #" + std::to_string(i);
        list[i].url = "https://news.example/item/" + std::to_string(i);
        list[i].published_at = w.stamp();
        if (i % 3) list[i].type = w.pick({"results", "corporate action", "wire"});
      }
      s.news.list = Loadable<api::RecordList<api::Webpage>>::loaded(std::move(list));
      s.page = Page::News;
      return;
    }
    case ListPage::Dashboard: {
      std::vector<api::StrategyOverview> list(n);
      for (std::size_t i = 0; i < n; ++i) {
        list[i].name = w.pick({"hurst", "momentum", "pairs", "breakout"}) + "-" + std::to_string(i);
        list[i].type = "intraday";
        list[i].active_executions = 1 + w.next() % 4;
        list[i].capital = static_cast<double>(w.next() % 5000000);
      }
      // Through the result handler, as the reply arrives: it sums the list up once.
      qs::handle_result(s, api::ApiMsg{api::ApiMsg::ActiveStrategies{std::move(list)}});
      s.page = Page::Dashboard;
      return;
    }
    case ListPage::Backtest: {
      s.backtest.runs.reserve(n);
      for (std::size_t i = 0; i < n; ++i) s.backtest.runs.push_back(run_row(w, i));
      s.backtest.completed = n;
      s.backtest.total = n;
      s.page = Page::Backtest;
      return;
    }
    case ListPage::Brokers: {
      std::vector<api::BrokerAccounts> list(2);
      list[0].broker = "kite";
      list[1].broker = "shoonya";
      for (std::size_t i = 0; i < n; ++i) {
        list[i % 2].accounts.push_back(api::BrokerAccount{"trader-" + std::to_string(i), i < 2, true});
      }
      s.brokers.accounts = Loadable<std::vector<api::BrokerAccounts>>::loaded(std::move(list));
      s.page = Page::Brokers;
      return;
    }
    case ListPage::Datasets: {
      std::vector<api::DatasetRecord> list(n);
      for (std::size_t i = 0; i < n; ++i) {
        list[i].id = "ds-" + std::to_string(i);
        list[i].name = w.pick({"nifty minute bars", "bank futures", "options chain"});
        list[i].status = w.pick({"ready", "building", "failed"});
      }
      // Through the result handler, as the reply arrives: it makes the table's rows once.
      qs::handle_result(s, api::ApiMsg{api::ApiMsg::Datasets{std::move(list)}});
      s.training.tab = qs::TrainingTab::Datasets;
      s.page = Page::Training;
      return;
    }
    case ListPage::Jobs: {
      std::vector<api::TrainingJobRecord> list(n);
      for (std::size_t i = 0; i < n; ++i) {
        list[i].id = "job-" + std::to_string(i);
        list[i].dataset_id = "ds-" + std::to_string(i % 97);
        list[i].model_name = w.pick({"lstm-direction", "gbm-volatility", "transformer-regime"});
        list[i].purpose = api::ShownValue::of_string(w.pick({"direction", "volatility"}));
        list[i].status = api::ShownValue::of_string(w.pick({"queued", "running", "completed", "failed"}));
      }
      qs::handle_result(s, api::ApiMsg{api::ApiMsg::TrainingJobs{std::move(list)}});
      s.training.tab = qs::TrainingTab::Jobs;
      s.page = Page::Training;
      return;
    }
    case ListPage::Orders: {
      api::ExecutionDetail d;
      json::Value orders = json::Value::array();
      for (std::size_t i = 0; i < n; ++i) orders.push_back(order(w, i));
      d.orders = json::RawValue::from_value(orders);
      // Through the result handler, as the reply arrives: it prints the orders once.
      s.executions.selected = "exec-1";
      qs::handle_result(s, api::ApiMsg{api::execution_detail_message("exec-1", std::move(d))});
      s.page = Page::Executions;
      return;
    }
  }
}

// The scroll container that holds the page's list, and how far down its middle lies: a rough
// figure is enough, the frame clamps it and the window follows whatever the offset is.
const char* scroller(ListPage page) {
  return page == ListPage::News ? "news-feed" : "page-scroll";
}

gfx::window::FrameInput frame_input() {
  gfx::window::FrameInput input;
  input.viewport = gfx::Vec2{120.0f, 45.0f};
  return input;
}

void memory_counters(benchmark::State& st, double start, double data, double held) {
  st.counters["data_MB"] = data / 1e6;
  st.counters["held_MB"] = held / 1e6;
  st.counters["mem_x"] = data > 0 ? held / data : 0.0;
  (void)start;
}

void BM_Page(benchmark::State& st) {
  const auto page = static_cast<ListPage>(st.range(0));
  const auto n = static_cast<std::size_t>(st.range(1));
  const bool middle = st.range(2) == 1;
  st.SetLabel(kPageNames[st.range(0)]);

  const double start = heap_in_use();
  AppState s = qs::default_app_state();
  s.now_ms = 1795000000000;
  fill(s, page, n);
  const double data = heap_in_use() - start;

  ClientRuntime rt(std::move(s));
  gfx::window::FrameInput input = frame_input();
  bench_support::settle(rt, input, 3);
  if (middle) {
    // Far enough for every page's list (the runtime clamps to the content), then the frames
    // that let the scroll settle and the list follow it.
    const float far = static_cast<float>(n) * 3.0f;
    rt.ui_state.scroll_offsets[ui::element::element_id(std::string_view(scroller(page)))] = {0.0f, far / 2.0f};
    bench_support::settle(rt, input, 3);
  }
  bench_support::time_rebuilds(st, rt, input);
  memory_counters(st, start, data, heap_in_use() - start);
  st.counters["items"] = static_cast<double>(n);
}

void page_args(benchmark::internal::Benchmark* b) {
  for (int page = 0; page <= static_cast<int>(ListPage::Orders); ++page) {
    for (const int n : {100, 10000, 100000}) {
      for (const int where : {0, 1}) b->Args({page, n, where});
    }
  }
}
BENCHMARK(BM_Page)->Apply(page_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);

constexpr std::size_t kPerFrame = 256;

void BM_SweepStream(benchmark::State& st) {
  const auto total = static_cast<std::size_t>(st.range(0));
  // The decoded results alone, for the memory ratio.
  double data = 0;
  {
    const double before = heap_in_use();
    Words w;
    std::vector<qs::BacktestRunRow> rows;
    rows.reserve(total);
    for (std::size_t i = 0; i < total; ++i) rows.push_back(run_row(w, i));
    data = heap_in_use() - before;
  }

  const double start = heap_in_use();
  AppState s = qs::default_app_state();
  s.page = Page::Backtest;
  s.backtest.running = true;
  s.backtest.generation = 1;
  ClientRuntime rt(std::move(s));
  gfx::window::FrameInput input = frame_input();
  rt.frame_with(input, {});

  Words w;
  std::size_t sent = 0;
  for (auto _ : st) {
    for (std::size_t k = 0; k < kPerFrame && sent < total; ++k, ++sent) {
      rt.app.results_tx.send_now(api::ApiMsg{api::ApiMsg::BacktestFrame{api::BacktestEvent{run_result(w, sent, total)}, 1}});
    }
    input.time += 1.0 / 60.0;
    gfx::SharedScene scene = rt.frame_with(input, {});
    benchmark::DoNotOptimize(scene.get());
  }
  memory_counters(st, start, data, heap_in_use() - start);
  st.counters["runs"] = static_cast<double>(rt.app.backtest.runs.size());
  st.SetItemsProcessed(static_cast<std::int64_t>(sent));
}
BENCHMARK(BM_SweepStream)
    ->Arg(10000)
    ->Iterations(10000 / kPerFrame + 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepStream)
    ->Arg(1000000)
    ->Iterations(1000000 / kPerFrame + 1)
    ->Unit(benchmark::kMillisecond);

// ---- the frame that applies a list reply of the smallest records, at 1 MB and at 9 MB
//
//   ApplyTiny/<list>   each list's reply filled with its smallest records (one-digit events,
//                      news items and executions and training records with empty texts and
//                      zeros, strategies in their array form), read as the request worker reads
//                      it (not timed), then the frame that takes it from the results channel,
//                      applies it and builds, lays out and lowers the page. 5 rounds, the 1 MB and
//                      the 9 MB reply alternating which goes first; counters: min and median (ms)
//                      of each and their ratio 9 MB / 1 MB (the goal: within 2).

struct TinyList {
  const char* name;
  const char* record;
  bool with_total;
  Page page;
  qs::TrainingTab tab = qs::TrainingTab::Datasets;
  std::optional<api::ApiMsg> (*decode)(const std::string& body);
};

template <class M, class T>
std::optional<api::ApiMsg> tiny_plain(const std::string& body) {
  auto r = api::decode_reply_text<T>(body);
  if (!r) return std::nullopt;
  return api::ApiMsg(M{std::move(r)});
}

std::optional<api::ApiMsg> tiny_active(const std::string& body) {
  auto r = api::decode_reply_text<api::ListTotal<api::StrategyOverview>>(body);
  if (!r) return std::nullopt;
  return api::ApiMsg(api::active_strategies_message(std::move(r->data)));
}

const std::vector<TinyList>& tiny_lists() {
  using M = api::ApiMsg;
  static const std::vector<TinyList> kLists = {
      {"events", "0", true, Page::Events, {}, tiny_plain<M::Events, api::ListTotal<api::Event>>},
      {"news", R"({"url":"","title":""})", true, Page::News, {}, tiny_plain<M::News, api::ListTotal<api::Webpage>>},
      {"executions", R"(["","",null,null,0,null,0,null])", true, Page::Executions, {},
       tiny_plain<M::Executions, api::ListTotal<api::StrategyExecution>>},
      {"overview", R"(["","",0,0,0,null,null])", false, Page::Strategies, {},
       tiny_plain<M::StrategiesOverview, api::RecordList<api::StrategyOverview>>},
      {"active", R"(["","",1,0,0,null,null])", true, Page::Dashboard, {}, tiny_active},
      {"datasets", R"(["","",0,"",0,0])", false, Page::Training, qs::TrainingTab::Datasets,
       tiny_plain<M::Datasets, api::RecordList<api::DatasetRecord>>},
      {"jobs", R"(["","","",0,0,0,null,null,0,0])", false, Page::Training, qs::TrainingTab::Jobs,
       tiny_plain<M::TrainingJobs, api::RecordList<api::TrainingJobRecord>>},
      {"models", R"(["","",0,"",0,"","","",0,0,null])", false, Page::Training, qs::TrainingTab::Models,
       tiny_plain<M::Models, api::RecordList<api::ModelVersionRecord>>},
  };
  return kLists;
}

std::string tiny_body(const TinyList& l, std::size_t bytes) {
  const std::string one(l.record);
  std::string list = "[";
  list.reserve(bytes + 64);
  while (list.size() + one.size() + 1 < bytes) {
    if (list.size() > 1) list += ',';
    list += one;
  }
  list += ']';
  return l.with_total ? R"({"data":)" + list + R"(,"total":1})" : list;
}

// One applying frame: a fresh page of the list (shown once with a small reply first), the reply
// in the channel, the frame timed.
double apply_ms(const TinyList& l, const std::string& body) {
  AppState s = qs::default_app_state();
  s.page = l.page;
  s.training.tab = l.tab;
  ClientRuntime rt(std::move(s));
  gfx::window::FrameInput input = frame_input();
  rt.app.results_tx.send_now(*l.decode(tiny_body(l, 200)));
  bench_support::settle(rt, input, 2);
  std::optional<api::ApiMsg> msg = l.decode(body);
  if (!msg) std::abort();
  rt.app.results_tx.send_now(std::move(*msg));
  input.time += 1.0 / 60.0;
  const auto start = std::chrono::steady_clock::now();
  gfx::SharedScene scene = rt.frame_with(input, {});
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(scene.get());
  return ms;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_ApplyTiny(benchmark::State& st) {
  const TinyList& l = tiny_lists()[static_cast<std::size_t>(st.range(0))];
  st.SetLabel(l.name);
  const std::string small = tiny_body(l, 1000 * 1000), large = tiny_body(l, 9 * 1000 * 1000);
  std::vector<double> one, nine;
  for (auto _ : st) {
    for (int round = 0; round < 5; ++round) {
      if (round % 2 == 0) {
        one.push_back(apply_ms(l, small));
        nine.push_back(apply_ms(l, large));
      } else {
        nine.push_back(apply_ms(l, large));
        one.push_back(apply_ms(l, small));
      }
    }
    st.SetIterationTime(*std::min_element(nine.begin(), nine.end()) / 1000.0);
  }
  st.counters["1MB_min_ms"] = *std::min_element(one.begin(), one.end());
  st.counters["1MB_median_ms"] = median_of(one);
  st.counters["9MB_min_ms"] = *std::min_element(nine.begin(), nine.end());
  st.counters["9MB_median_ms"] = median_of(nine);
  st.counters["ratio_min"] = *std::min_element(nine.begin(), nine.end()) / *std::min_element(one.begin(), one.end());
  st.counters["ratio_median"] = median_of(nine) / median_of(one);
}
BENCHMARK(BM_ApplyTiny)->DenseRange(0, 7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
