// Every page's list reply with one long field, through the whole client frame.
//
//   Apply/<case>/<bytes>    the frame that applies the reply: the reply waits in the results
//                           channel, the frame takes it, the page's slot is filled and the page is
//                           built, laid out and lowered for the first time with it (caches cold
//                           for its texts).
//   Rebuild/<case>/<bytes>  a frame after it that rebuilds (the theme toggled), nothing else new.
//   ApplyFiltered/<case>/<bytes>   the same on a table page whose filter is set: the frame
//                           also filters the new rows (every cell read and lower-cased).
//   Filter/<case>/<bytes>   a table page's frame after a keystroke in its filter: two texts
//                           alternate, each a word the long text holds at its start and one no
//                           record holds, so every cell is searched to its end.
//   Sort/<case>/<bytes>     a table page's frame after a press on the long field's column
//                           header: every frame sorts the other way round.
//
// Each list holds 50 records; the first has the long field, the others short texts of the same
// kind. bytes 0 is the peer: all 50 records short, in the same run. The long texts are one line
// of words in mixed case with a few accented letters (bench/support/long_note.h: what a runaway
// server would send); a case ending in "ascii" has no accented letter. Viewport 120 x 40 cells.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/long_note.h"
#include "api/messages.h"
#include "entry/app.h"
#include "gfx/frame_source.h"
#include "json/value.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"

namespace {

using quarndesk::ClientRuntime;
using quarndesk::state::Action;
using quarndesk::state::AppState;
using quarndesk::state::Page;
namespace api = quarndesk::api;
namespace qs = quarndesk::state;
using ui_components::TableMsg;

constexpr std::size_t kRecords = 50;

enum class Case : int {
  Strategies,
  Dashboard,
  Executions,
  Events,
  EventsAscii,
  News,
  Datasets,
  Jobs,
  Models,
  Brokers,
  Symbols,
};
constexpr const char* kCaseNames[] = {"strategies name",  "dashboard name", "executions strategy", "events note",
                                      "events note ascii", "news title",     "datasets name",       "jobs model",
                                      "models model",      "brokers user",   "symbols search symbol"};
constexpr int kCases = 11;

std::string short_text(std::size_t i) { return "record " + std::to_string(i); }

// The i-th record's field: the long text for the first one when there is one.
std::string field(std::size_t i, const std::string& text) { return i == 0 && !text.empty() ? text : short_text(i); }

api::ApiMsg reply(Case c, const std::string& text) {
  switch (c) {
    case Case::Strategies:
    case Case::Dashboard: {
      std::vector<api::StrategyOverview> list(kRecords);
      for (std::size_t i = 0; i < kRecords; ++i) {
        list[i].name = field(i, text);
        list[i].type = "momentum";
        list[i].status = "running";
        list[i].active_executions = 1;
      }
      if (c == Case::Dashboard) return api::ApiMsg{api::ApiMsg::ActiveStrategies{std::move(list)}};
      return api::ApiMsg{api::ApiMsg::StrategiesOverview{std::move(list)}};
    }
    case Case::Executions: {
      json::DataTotal<api::StrategyExecution> page;
      page.data.resize(kRecords);
      for (std::size_t i = 0; i < kRecords; ++i) {
        page.data[i].id = "ex-" + std::to_string(i);
        page.data[i].strategy_name = field(i, text);
        page.data[i].type = "backtest";
        page.data[i].capital = 100000.0 + static_cast<double>(i);
        page.data[i].start_time = "2026-11-02T10:00:00Z";
      }
      page.total = kRecords;
      return api::ApiMsg{api::ApiMsg::Executions{std::move(page)}};
    }
    case Case::Events:
    case Case::EventsAscii: {
      json::DataTotal<api::Event> page;
      for (std::size_t i = 0; i < kRecords; ++i) {
        json::Value e = json::Value::object();
        e["date"] = "2026-11-02";
        e["symbol"] = "INFY";
        e["kind"] = "dividend";
        e["note"] = field(i, text);
        page.data.push_back(api::Event::of(json::RawValue::from_value(e)));
      }
      page.total = kRecords;
      return api::ApiMsg{api::ApiMsg::Events{std::move(page)}};
    }
    case Case::News: {
      json::DataTotal<api::Webpage> page;
      page.data.resize(kRecords);
      for (std::size_t i = 0; i < kRecords; ++i) {
        page.data[i].title = field(i, text);
        page.data[i].url = "https://news.example/item/" + std::to_string(i);
        page.data[i].published_at = "2026-11-02T10:00:00Z";
        page.data[i].type = "wire";
      }
      page.total = kRecords;
      return api::ApiMsg{api::ApiMsg::News{std::move(page)}};
    }
    case Case::Datasets: {
      std::vector<api::DatasetRecord> list(kRecords);
      for (std::size_t i = 0; i < kRecords; ++i) {
        list[i].id = "ds-" + std::to_string(i);
        list[i].name = field(i, text);
        list[i].status = "ready";
      }
      return api::ApiMsg{api::ApiMsg::Datasets{std::move(list)}};
    }
    case Case::Jobs: {
      std::vector<api::TrainingJobRecord> list(kRecords);
      for (std::size_t i = 0; i < kRecords; ++i) {
        list[i].id = "job-" + std::to_string(i);
        list[i].model_name = field(i, text);
        list[i].purpose = api::ShownValue::of_string("classification");
        list[i].status = api::ShownValue::of_string("running");
      }
      return api::ApiMsg{api::ApiMsg::TrainingJobs{std::move(list)}};
    }
    case Case::Models: {
      std::vector<api::ModelVersionRecord> list(kRecords);
      for (std::size_t i = 0; i < kRecords; ++i) {
        list[i].id = "m-" + std::to_string(i);
        list[i].model_name = field(i, text);
        list[i].version = "1";
        list[i].status = api::ShownValue::of_string("active");
      }
      return api::ApiMsg{api::ApiMsg::Models{std::move(list)}};
    }
    case Case::Brokers: {
      std::vector<api::BrokerAccounts> list(2);
      list[0].broker = "kite";
      list[1].broker = "shoonya";
      for (std::size_t i = 0; i < kRecords; ++i) {
        api::BrokerAccount a;
        a.username = field(i, text);
        a.is_default = i == 0;
        list[i % 2].accounts.push_back(std::move(a));
      }
      return api::ApiMsg{api::ApiMsg::Brokers{std::move(list)}};
    }
    case Case::Symbols: {
      std::vector<api::SymbolMeta> list(kRecords);
      for (std::size_t i = 0; i < kRecords; ++i) {
        list[i].trading_symbol = field(i, text);
        list[i].exchange = "NSE";
        list[i].instrument = "EQ";
        list[i].lp = 100.0 + static_cast<double>(i);
      }
      return api::ApiMsg{api::ApiMsg::SymbolSearchResults{"", api::RecordList<api::SymbolMeta>(list)}};
    }
  }
  return api::ApiMsg{api::ApiMsg::StrategyNames{json::StringList{}}};
}

Page page_of(Case c) {
  switch (c) {
    case Case::Strategies: return Page::Strategies;
    case Case::Dashboard: return Page::Dashboard;
    case Case::Executions: return Page::Executions;
    case Case::Events:
    case Case::EventsAscii: return Page::Events;
    case Case::News: return Page::News;
    case Case::Datasets: return Page::Training;
    case Case::Jobs: return Page::Training;
    case Case::Models: return Page::Training;
    case Case::Brokers: return Page::Brokers;
    case Case::Symbols: return Page::Symbols;
  }
  return Page::Dashboard;
}

// The table message as the page's own action; none for a page without a table.
std::optional<Action> table_action(Case c, TableMsg msg) {
  switch (c) {
    case Case::Strategies: return Action{qs::StrategiesAction::Table{std::move(msg)}};
    case Case::Executions: return Action{qs::ExecutionsAction::Table{std::move(msg)}};
    case Case::Events:
    case Case::EventsAscii: return Action{qs::EventsAction::Table{std::move(msg)}};
    case Case::Datasets: return Action{qs::TrainingAction::DatasetsTable{std::move(msg)}};
    case Case::Jobs: return Action{qs::TrainingAction::JobsTable{std::move(msg)}};
    case Case::Models: return Action{qs::TrainingAction::ModelsTable{std::move(msg)}};
    case Case::Symbols: return Action{qs::SymbolsAction::Table{std::move(msg)}};
    default: return std::nullopt;
  }
}

// The column of the long field in the page's table.
std::size_t long_column(Case c) {
  switch (c) {
    case Case::Events:
    case Case::EventsAscii: return 3;
    case Case::Datasets: return 1;
    case Case::Jobs: return 1;
    case Case::Models: return 1;
    default: return 0;
  }
}

AppState page_state(Case c) {
  AppState s = qs::default_app_state();
  s.now_ms = 1795000000000;
  s.page = page_of(c);
  if (c == Case::Jobs) s.training.tab = qs::TrainingTab::Jobs;
  if (c == Case::Models) s.training.tab = qs::TrainingTab::Models;
  return s;
}

struct Bench {
  ClientRuntime rt;
  gfx::window::FrameInput input;
  explicit Bench(Case c) : rt(page_state(c)) { input.viewport = gfx::Vec2{120.0f, 40.0f}; }
  gfx::SharedScene frame(std::vector<Action> actions = {}) {
    input.time += 1.0 / 60.0;
    return rt.frame_with(input, std::move(actions));
  }
};

void label(benchmark::State& st) {
  st.SetLabel(kCaseNames[st.range(0)]);
  st.counters["bytes"] = static_cast<double>(st.range(1));
}

Case case_of(const benchmark::State& st) { return static_cast<Case>(st.range(0)); }
std::string text_of(const benchmark::State& st) {
  const Case c = case_of(st);
  return st.range(1) == 0 ? std::string() : bench_support::long_note(static_cast<std::size_t>(st.range(1)), c == Case::EventsAscii);
}

void BM_Apply(benchmark::State& st) {
  label(st);
  const Case c = case_of(st);
  const std::string text = text_of(st);
  Bench b(c);
  b.frame();
  for (auto _ : st) {
    st.PauseTiming();
    b.rt.app.results_tx.send(reply(c, text));
    st.ResumeTiming();
    benchmark::DoNotOptimize(b.frame().get());
  }
}

constexpr const char* kFilterTexts[2] = {"margin zq", "margin zqu"};

void BM_ApplyFiltered(benchmark::State& st) {
  label(st);
  const Case c = case_of(st);
  const std::string text = text_of(st);
  Bench b(c);
  b.frame({std::move(*table_action(c, ui_components::table::FilterText{kFilterTexts[0]}))});
  for (auto _ : st) {
    st.PauseTiming();
    b.rt.app.results_tx.send(reply(c, text));
    st.ResumeTiming();
    benchmark::DoNotOptimize(b.frame().get());
  }
}

void BM_Rebuild(benchmark::State& st) {
  label(st);
  const Case c = case_of(st);
  Bench b(c);
  b.rt.app.results_tx.send(reply(c, text_of(st)));
  for (int i = 0; i < 3; ++i) b.frame();
  for (auto _ : st) benchmark::DoNotOptimize(b.frame({Action::Global::ToggleTheme{}}).get());
}

void BM_Filter(benchmark::State& st) {
  label(st);
  const Case c = case_of(st);
  Bench b(c);
  b.rt.app.results_tx.send(reply(c, text_of(st)));
  for (int i = 0; i < 3; ++i) b.frame();
  std::size_t k = 0;
  for (auto _ : st) {
    auto action = table_action(c, ui_components::table::FilterText{kFilterTexts[k++ % 2]});
    benchmark::DoNotOptimize(b.frame({std::move(*action)}).get());
  }
}

void BM_Sort(benchmark::State& st) {
  label(st);
  const Case c = case_of(st);
  Bench b(c);
  b.rt.app.results_tx.send(reply(c, text_of(st)));
  for (int i = 0; i < 3; ++i) b.frame();
  for (auto _ : st) {
    auto action = table_action(c, ui_components::table::SortBy{long_column(c)});
    benchmark::DoNotOptimize(b.frame({std::move(*action)}).get());
  }
}

constexpr int kSizes[] = {0, 100 * 1000, 1000 * 1000, 9 * 1000 * 1000};

void all_cases(benchmark::internal::Benchmark* b) {
  for (int c = 0; c < kCases; ++c)
    for (const int bytes : kSizes) b->Args({c, bytes});
}

void table_cases(benchmark::internal::Benchmark* b) {
  for (int c = 0; c < kCases; ++c) {
    if (!table_action(static_cast<Case>(c), ui_components::table::FocusFilter{})) continue;
    for (const int bytes : kSizes) b->Args({c, bytes});
  }
}

BENCHMARK(BM_Apply)->Apply(all_cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_ApplyFiltered)->Apply(table_cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Rebuild)->Apply(all_cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Filter)->Apply(table_cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Sort)->Apply(table_cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
