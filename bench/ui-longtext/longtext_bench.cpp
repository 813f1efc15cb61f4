// Long server texts on the client's pages, through whole client frames of the runtime.
//
//   Rebuild/<case>/<bytes>/<font>   (BM_Rebuild) one whole client frame through the runtime: the
//                                   theme toggle dispatched, so the frame rebuilds as after any
//                                   input (update, view, layout, lowering). The ratio to read is
//                                   9 MB against 10 KB of the same case and font in the same run.
//     case 0: the dashboard's list request failed with an HTTP error whose body is the text (the
//             failed block every page shows);
//     case 1: the news page with one item whose title is the text;
//     case 2: the backtest page with 50 sweep rows whose strategy name is the text.
//     font 0: the cell font; 1: the program's proportional interface font.
//   The texts are one line of words (what a server's error page or a runaway name would hold).
//   Counter first_ms: the first frame after the page was filled (measuring caches are cold for
//   the text). Viewport 120 x 45 cells, the window's default size.
//
//   Long/<case>/<size>      one reply with one long field, at 100KB, 1MB and 9MB:
//     exec-order-note         execution detail, one of 20 orders with a long "note"
//     exec-summary            execution detail, the symbol summary (pretty JSON) with a long member
//     symbol-live-data        symbol page, live data (compact JSON) with a long member
//     strategy-runtime-state  strategy detail, the runtime state (pretty JSON) with a long member
//     toast-deleted-name      the toast "<name> deleted" after deleting a strategy with a long name
//     config-editor           strategy detail, the configuration editor with one long value; then
//                             keystrokes: a typed 'x' into the raw JSON input (focused by a click
//                             on element config/raw), as real input through the runtime
//     config-editor-lines     the same with a configuration of many short lines
//     events-note             events table, one of 50 events with a long note; then a filter
//                             typed into events/query (two letters and two backspaces, each key
//                             one frame), then sorts by the detail column (the header's SortBy
//                             dispatched through the runtime)
//     dashboard-name          dashboard, a running strategy with a long name
//     datasets-list / jobs-list / executions-list
//                             a list of 20 or 50 records, one with a long name
//   Field/<reply>/<field>/<size>   the sweep of long reply fields: every string (value or member
//                           name) of every reply a page applies (client/tests/long_fields/
//                           long_replies.h), one at a time, at 9MB.
//
// Each Long and Field case runs in a child process of its own, once per repetition: the page is
// set up and settled, the reply body made (not measured), then
//   decode_ms    the client's decoder and the request worker's message (api::decode_reply, ...)
//   apply_ms     the frame whose update takes the reply from the results channel and applies it
//                (quarndesk::state::handle_result), with its build; the reported time
//   rebuild_ms   a rebuild after the theme toggle, median of up to 10 (3 s budget)
//   key_ms / filter_ms / sort_ms   a frame with one key or one sort, medians
//   mem_MB       peak RSS above the child's RSS once the body had arrived (VmHWM reset through
//                /proc/self/clear_refs), in MB; mem_x_reply the same over the field's bytes
// A case that aborts (std::bad_alloc, a signal) or outruns the time limit is reported as the
// benchmark's error ("aborted: ... in <stage>", "over limit: more than 60 s in <stage>") and is
// not run again in later repetitions. At the end a table of every case (min / median over the
// repetitions) goes to standard error.
//
// Choosing what runs:
//   --benchmark_filter=REGEX          e.g. 'Long/' (the issue's cases), 'Long/.*/1MB/',
//                                     'Long/events-note/', 'Field/News/', '^BM_Rebuild' (names
//                                     end in /iterations:1/manual_time; '.' stands for a bracket)
//   --benchmark_repetitions=N         min / median over N children per case (5 for a note)
//   QUARN_LONGTEXT_SIZES=100K,1M,9M   the sizes of the Long cases (K = 1000, M = 1000000)
//   QUARN_LONGTEXT_FIELD_SIZES=9M     the sizes of the Field cases
//   QUARN_LONGTEXT_LIMIT=60           seconds one child may take before it is killed
//   QUARN_LONGTEXT_MEMORY=4096        MB of address space a child may add (then std::bad_alloc)
//   QUARN_LONGTEXT_SAMPLES=10         the most samples of each step in one child
//   QUARN_LONGTEXT_TEXT=words         words with spaces instead of one run of letters without a
//                                     break opportunity (the default, what a hostile server sends)
//   QUARN_LONGTEXT_FONT=cells         the cell font instead of the program's interface font
// Pin it, and read the machine's load beside it:
//   taskset -c 6 build/bench/benches/ui_longtext_bench --benchmark_filter=Long/ --benchmark_repetitions=5
// The Long and Field cases start from the program's own state (its proportional interface font,
// its window chrome), signed in to no server; viewport 120 x 40 cells of 8 x 16 pixels.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/messages.h"
#include "base/result.h"
#include "entry/app.h"
#include "gfx/font.h"
#include "gfx/frame_source.h"
#include "gfx/input.h"
#include "json/value.h"
#include "json/write.h"
#include "long_fields/long_replies.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"
#include "ui/element/id.h"
#include "ui_components/table.h"
#include "../support/child_case.h"
#include "../support/client_frames.h"

namespace {

using namespace bench_support;

using quarndesk::ClientRuntime;
using quarndesk::state::Action;
using quarndesk::state::AppState;
using quarndesk::state::Loadable;
using quarndesk::state::Page;
namespace api = quarndesk::api;
namespace qs = quarndesk::state;

enum class Case : int { DashboardError, NewsTitle, SweepNames };
constexpr const char* kCaseNames[] = {"dashboard error body", "news title", "sweep names x50"};
constexpr std::size_t kSweepRows = 50;


void fill(AppState& s, Case c, const std::string& text) {
  switch (c) {
    case Case::DashboardError:
      // Through the result handler, as the failed reply arrives.
      qs::handle_result(s, api::ApiMsg{api::ApiMsg::ActiveStrategies{base::Err("HTTP 500: " + text)}});
      s.page = Page::Dashboard;
      return;
    case Case::NewsTitle: {
      std::vector<api::Webpage> list(1);
      list[0].title = text;
      list[0].url = "https://news.example/item/1";
      list[0].published_at = "2026-11-02T10:00:00Z";
      list[0].type = "wire";
      s.news.list = Loadable<api::RecordList<api::Webpage>>::loaded(std::move(list));
      s.page = Page::News;
      return;
    }
    case Case::SweepNames: {
      for (std::size_t i = 0; i < kSweepRows; ++i) {
        qs::BacktestRunRow r;
        r.execution_id = "bt-" + std::to_string(i);
        r.strategy_name = text;
        r.pnl = static_cast<double>(i) * 1.25;
        r.orders_count = i % 7;
        s.backtest.runs.push_back(std::move(r));
      }
      s.backtest.completed = kSweepRows;
      s.backtest.total = kSweepRows;
      s.page = Page::Backtest;
      return;
    }
  }
}

void BM_Rebuild(benchmark::State& st) {
  const auto c = static_cast<Case>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  const bool proportional = st.range(2) == 1;
  st.SetLabel(std::string(kCaseNames[st.range(0)]) + (proportional ? ", ui font" : ", cell font"));

  AppState s = qs::default_app_state();
  s.now_ms = 1795000000000;
  if (proportional) s.ui_font = gfx::font::primary_font();
  fill(s, c, quarndesk::long_fields::long_words(bytes));

  ClientRuntime rt(std::move(s));
  gfx::window::FrameInput input;
  input.viewport = gfx::Vec2{120.0f, 45.0f};
  const auto t0 = std::chrono::steady_clock::now();
  input.time += 1.0 / 60.0;
  rt.frame_with(input, {});
  st.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  bench_support::settle(rt, input, 2);
  bench_support::time_rebuilds(st, rt, input);
  st.counters["bytes"] = static_cast<double>(bytes);
}

void rebuild_args(benchmark::internal::Benchmark* b) {
  for (const int font : {0, 1}) {
    for (int c = 0; c <= static_cast<int>(Case::SweepNames); ++c) {
      for (const int bytes : {10 * 1000, 100 * 1000, 1000 * 1000, 9 * 1000 * 1000}) b->Args({c, bytes, font});
    }
  }
}
BENCHMARK(BM_Rebuild)->Apply(rebuild_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// ---- long reply fields, each case in a child process of its own (support/child_case.h) ----

// The long field: one run of letters, or words when asked for.
std::string field_text(std::size_t bytes) {
  const char* kind = std::getenv("QUARN_LONGTEXT_TEXT");
  return kind != nullptr && std::string_view(kind) == "words" ? lf::long_words(bytes) : lf::long_run(bytes);
}

const lf::ReplyKind& kind_named(std::string_view name) {
  for (const lf::ReplyKind& k : lf::reply_kinds())
    if (k.name == name) return k;
  std::fprintf(stderr, "no reply kind %.*s\n", int(name.size()), name.data());
  std::abort();
}

json::Value base_of(std::string_view kind) { return json::parse(kind_named(kind).base).value(); }

// ---- the cases of the issue's table

// A body of kind `kind`, with `edit` applied to its base value.
template <class Edit>
std::function<std::string(std::size_t)> edited(std::string_view kind, Edit edit) {
  return [kind = std::string(kind), edit](std::size_t bytes) {
    json::Value v = base_of(kind);
    edit(v, bytes);
    return json::to_compact(v);
  };
}

std::function<lf::Decoded(std::string&&)> decoded_as(std::string_view kind) {
  const lf::ReplyKind* k = &kind_named(kind);
  return [k](std::string&& body) { return k->decode(std::move(body)); };
}

json::Value list_of(std::size_t n, const std::function<json::Value(std::size_t)>& item) {
  json::Value list = json::Value::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back(item(i));
  return list;
}

std::vector<Plan> issue_cases(std::size_t bytes) {
  std::vector<Plan> out;
  // A reply of `kind`, on the page its kind shows it on.
  auto add = [&](std::string id, std::string label, std::string_view kind,
                 std::function<std::string(std::size_t)> body, Extra extra = Extra::None) {
    out.push_back(Plan{"Long/" + id + "/" + size_name(bytes), std::move(label), bytes, kind_named(kind).setup,
                       std::move(body), decoded_as(kind), extra});
  };

  add("exec-order-note", "execution detail: one of 20 orders with a long note (wrapped order lines)",
      "ExecutionDetailLoaded", edited("ExecutionDetailLoaded", [](json::Value& v, std::size_t n) {
        v["orders"] = list_of(20, [](std::size_t i) {
          json::Value o = json::Value::object();
          o["order_id"] = "o-" + std::to_string(i + 1);
          o["side"] = i % 2 ? "SELL" : "BUY";
          o["qty"] = 75;
          o["price"] = 25990.5 + static_cast<double>(i);
          o["status"] = "COMPLETE";
          return o;
        });
        (*v["orders"].as_array())[3]["note"] = field_text(n);
      }));
  add("exec-summary", "execution detail: symbol summary with a long member (pretty JSON)", "SymbolSummary",
      edited("SymbolSummary", [](json::Value& v, std::size_t n) { v["verdict"] = field_text(n); }));
  add("symbol-live-data", "symbol page: live data with a long member (compact JSON)", "LiveQuote",
      edited("LiveQuote", [](json::Value& v, std::size_t n) { v["data"]["note"] = field_text(n); }));
  add("strategy-runtime-state", "strategy detail: runtime state with a long member (pretty JSON)", "StrategyState",
      edited("StrategyState", [](json::Value& v, std::size_t n) { v["last_signal"] = field_text(n); }));
  // The name came from the strategies list; the delete's reply becomes "<name> deleted".
  out.push_back(Plan{"Long/toast-deleted-name/" + size_name(bytes), "toast after deleting a strategy with a long name",
                     bytes, [](AppState& s) { s.page = Page::Strategies; },
                     [](std::size_t n) { return field_text(n); },
                     [](std::string&& name) {
                       return lf::Decoded{api::ApiMsg(api::ApiMsg::StrategyDeleted{std::move(name), base::Status()}), {}};
                     }});
  add("config-editor", "configuration editor: a custom_config with one long value; keystrokes typed into it",
      "StrategyConfig", edited("StrategyConfig", [](json::Value& v, std::size_t n) {
        v["custom_config"]["label"] = field_text(n);
      }), Extra::Keystrokes);
  add("config-editor-lines", "configuration editor: a custom_config of many short lines; keystrokes typed into it",
      "StrategyConfig", edited("StrategyConfig", [](json::Value& v, std::size_t n) {
        // Each symbol is 13 bytes of compact JSON ("SYM0000000",) and one line of pretty JSON.
        v["custom_config"]["symbols"] = list_of(std::max<std::size_t>(1, n / 13), [](std::size_t i) {
          char name[16];
          std::snprintf(name, sizeof name, "SYM%07zu", i % 10000000);
          return json::Value(name);
        });
      }), Extra::Keystrokes);
  add("events-note", "events table: one of 50 events with a long note; a filter typed, then sorts by the detail column",
      "Events", edited("Events", [](json::Value& v, std::size_t n) {
        v["data"] = list_of(50, [](std::size_t i) {
          json::Value e = json::Value::object();
          e["symbol"] = i % 3 ? "INFY" : "NIFTY25DECFUT";
          e["kind"] = i % 2 ? "dividend" : "results";
          e["timestamp"] = 1765670400 - static_cast<std::int64_t>(i) * 86400;
          e["note"] = "demo event " + std::to_string(i);
          return e;
        });
        (*v["data"].as_array())[7]["note"] = field_text(n);
        v["total"] = 50;
      }), Extra::FilterAndSort);
  add("dashboard-name", "dashboard: a running strategy with a long name (row text, stop button id and action)",
      "ActiveStrategies", edited("ActiveStrategies", [](json::Value& v, std::size_t n) {
        (*v["data"].as_array())[1]["name"] = field_text(n);
      }));
  add("datasets-list", "training datasets: one of 20 with a long name", "Datasets",
      edited("Datasets", [](json::Value& v, std::size_t n) {
        const json::Value one = (*v.as_array())[0];
        v = list_of(20, [&](std::size_t i) {
          json::Value d = one;
          d["id"] = "ds-" + std::to_string(i + 1);
          return d;
        });
        (*v.as_array())[4]["name"] = field_text(n);
      }));
  add("jobs-list", "training jobs: one of 20 with a long model name", "TrainingJobs",
      edited("TrainingJobs", [](json::Value& v, std::size_t n) {
        const json::Value one = (*v.as_array())[0];
        v = list_of(20, [&](std::size_t i) {
          json::Value j = one;
          j["id"] = "job-" + std::to_string(i + 1);
          return j;
        });
        (*v.as_array())[4]["model_name"] = field_text(n);
      }));
  add("executions-list", "executions table: one of 50 with a long strategy name", "Executions",
      edited("Executions", [](json::Value& v, std::size_t n) {
        const json::Value one = (*v["data"].as_array())[0];
        v["data"] = list_of(50, [&](std::size_t i) {
          json::Value e = one;
          e["id"] = "exec-" + std::to_string(i + 1);
          return e;
        });
        (*v["data"].as_array())[9]["strategy_name"] = field_text(n);
        v["total"] = 50;
      }));
  return out;
}

std::vector<Plan> field_cases(std::size_t bytes) {
  std::vector<Plan> out;
  for (lf::FieldCase& c : lf::field_cases()) {
    const lf::ReplyKind* kind = c.kind;
    json::Value base = json::parse(kind->base).value();
    out.push_back(Plan{"Field/" + std::string(kind->name) + "/" + c.field.name() + "/" + size_name(bytes),
                       "one field of the reply long", bytes, kind->setup,
                       [base = std::move(base), field = c.field](std::size_t n) {
                         return lf::body_with(base, field, field_text(n));
                       },
                       [kind](std::string&& body) { return kind->decode(std::move(body)); }});
  }
  return out;
}


}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::size_t> sizes = env_sizes("QUARN_LONGTEXT_SIZES", {100 * 1000, 1000 * 1000, 9 * 1000 * 1000});
  const std::vector<std::size_t> field_sizes = env_sizes("QUARN_LONGTEXT_FIELD_SIZES", {9 * 1000 * 1000});
  static std::vector<Plan> plans;
  for (const std::size_t bytes : sizes)
    for (Plan& p : issue_cases(bytes)) plans.push_back(std::move(p));
  for (const std::size_t bytes : field_sizes)
    for (Plan& p : field_cases(bytes)) plans.push_back(std::move(p));
  for (const Plan& p : plans) {
    benchmark::RegisterBenchmark(p.name.c_str(), [&p](benchmark::State& st) { BM_Case(st, p); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", minimum);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  return 0;
}
