// JSON blocks with one long string field at 100 KB, 1 MB and 9 MB (the 9 MB one inside a reply
// near the 10 MiB reply cap).
//
//   Apply/<case>/<bytes>         the result handler taking the reply's message: the slot filled
//                                and the printed text moved in (the message, with the text the
//                                worker printed, is made outside the timing)
//   Print/<case>/<bytes>/<run>   printing the block alone, as the worker does when it makes the
//                                message (the head a wrapped text keeps); run 0: the field is a
//                                run of "x", 1: a run of "é" (no byte of it plain)
//   View/<case>/<bytes>/<from>   the page's view built (no layout): from 0 = the text printed
//                                when the reply was applied, 1 = the view printing the value
//                                itself, as every frame did before
//   Frame/<case>/<bytes>/<kind>  whole client frames (view, layout, lowering): kind 0 the frame
//                                that applies the reply, 1 a rebuild after it
//   String/<run>/<how>           the 9 MB field alone, run 0 of "x", 1 of "é": json::write_string
//                                (how 0) against a character at a time (1), as it wrote before
//   FreshMemory/<bytes>          that many bytes of fresh memory mapped and written once: the
//                                floor of an apply that makes a text that long (in a virtual
//                                machine that hands out pages lazily, most of Apply's time)
//   Deep/<bytes>/<how>           a reply of zeros nested 127 deep (the reader's limit), whose
//                                pretty form would be a hundred times the reply, printed:
//                                how 0 as the worker prints it for the page (its head and the
//                                mark), 1 whole (json::to_pretty of the tree)
//
//     case 0: a strategy's runtime state (pretty), 1: an execution's symbol summary (pretty),
//             2: an execution's orders (pretty, one order with a long note), 3: a symbol's live
//             data (compact).
//
// The long field is one run of a single character, as a hostile server would send it. Apply's
// counters: peak_mb, the most heap it took above what was in use before; held_mb, the printed
// text's capacity. Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// (peers in shuffled order) and read the min and the median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/mman.h>
#include <string>
#include <string_view>
#include <utility>

#include "api/messages.h"
#include "api/workers.h"
#include "base/utf8.h"
#include "entry/app.h"
#include "gfx/frame_source.h"
#include "json/raw.h"
#include "json/value.h"
#include "json/write.h"
#include "state/app_state.h"
#include "state/printed_json.h"
#include "state/state.h"
#include "ui/element/arena.h"
#include "ui/runtime/theme.h"
#include "views/root.h"

// Apply's memory counters read the heap counted by the program's operator new and delete.
#include "../support/heap_count.h"

namespace {

namespace api = quarndesk::api;
namespace qs = quarndesk::state;
using api::ApiMsg;
using qs::Action;
using qs::AppState;

enum class Case : int { RuntimeState, Summary, Orders, LiveData };
constexpr const char* kCaseNames[] = {"runtime state", "symbol summary", "orders", "live data"};

// The run is of 'x', or of "é" (two bytes each) when `accented`: every byte then needs a look.
json::Value block(Case c, std::size_t bytes, bool accented = false) {
  std::string run(bytes, 'x');
  if (accented) {
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
      run[i] = '\xC3';
      run[i + 1] = '\xA9';
    }
  }
  json::Value v = json::Value::object();
  switch (c) {
    case Case::RuntimeState:
      v["position"] = 3;
      v["note"] = std::move(run);
      return v;
    case Case::Summary:
      v["INFY"]["close"] = 1523.4;
      v["INFY"]["note"] = std::move(run);
      return v;
    case Case::Orders: {
      json::Value order = json::Value::object();
      order["symbol"] = "INFY";
      order["qty"] = 5;
      order["note"] = std::move(run);
      json::Value orders = json::Value::array();
      orders.push_back(std::move(order));
      return orders;
    }
    case Case::LiveData:
      v["ltq"] = 25;
      v["note"] = std::move(run);
      return v;
  }
  return v;
}

// The page open on the case's selection, its reply not yet applied.
AppState opened(Case c) {
  AppState s = qs::default_app_state();
  switch (c) {
    case Case::RuntimeState:
      s.page = qs::Page::Strategies;
      qs::select_strategy(s, "momentum");
      break;
    case Case::Summary:
    case Case::Orders:
      s.page = qs::Page::Executions;
      qs::select_execution(s, "e1", "INFY");
      break;
    case Case::LiveData:
      s.page = qs::Page::Symbols;
      qs::select_symbol(s, "INFY");
      break;
  }
  return s;
}

ApiMsg reply(Case c, const json::Value& tree) {
  json::RawValue v = json::RawValue::from_value(tree);
  switch (c) {
    case Case::RuntimeState: return ApiMsg{api::strategy_state_message("momentum", std::move(v))};
    case Case::Summary: return ApiMsg{api::symbol_summary_message("INFY", std::move(v))};
    case Case::Orders: {
      api::ExecutionDetail d;
      d.orders = std::move(v);
      return ApiMsg{api::execution_detail_message("e1", std::move(d))};
    }
    case Case::LiveData: {
      api::LiveData live;
      live.exists = true;
      live.trading_symbol = "INFY";
      live.data = std::move(v);
      return ApiMsg{api::live_quote_message("INFY", std::move(live))};
    }
  }
  return ApiMsg{api::symbol_summary_message("INFY", std::move(v))};
}

// Forgets the text printed at apply, so the view prints the value itself as it did before.
void forget_printed(AppState& s, Case c) {
  switch (c) {
    case Case::RuntimeState: s.strategies.detail->state_text = {}; return;
    case Case::Summary: s.executions.summary_text = {}; return;
    case Case::Orders: s.executions.orders_lines.reset(); return;
    case Case::LiveData: s.symbols.live_text = {}; return;
  }
}

std::size_t printed_capacity(const AppState& s, Case c) {
  switch (c) {
    case Case::RuntimeState: return s.strategies.detail->state_text.text.capacity();
    case Case::Summary: return s.executions.summary_text.text.capacity();
    case Case::Orders: return s.executions.orders_lines ? s.executions.orders_lines->lines.text().capacity() : 0;
    case Case::LiveData: return s.symbols.live_text.text.capacity();
  }
  return 0;
}

void label(benchmark::State& st, Case c, std::size_t bytes) {
  st.SetLabel(kCaseNames[static_cast<int>(c)]);
  st.counters["bytes"] = static_cast<double>(bytes);
}

// Counters: peak_mb, the most heap an apply took above what was in use before it (the reply's
// value was made before); held_mb, what the printed text holds (its capacity).
void BM_Apply(benchmark::State& st) {
  const auto c = static_cast<Case>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  const json::Value v = block(c, bytes);
  std::size_t peak = 0, held = 0;
  for (auto _ : st) {
    st.PauseTiming();
    AppState s = opened(c);
    ApiMsg msg = reply(c, v);
    bench_support::HeapPeak heap;
    st.ResumeTiming();
    qs::handle_result(s, std::move(msg));
    benchmark::DoNotOptimize(&s);
    st.PauseTiming();
    peak = std::max(peak, heap.bytes());
    held = printed_capacity(s, c);
    {
      AppState gone = std::move(s);  // freed outside the timing
    }
    st.ResumeTiming();
  }
  label(st, c, bytes);
  st.counters["peak_mb"] = static_cast<double>(peak) / 1e6;
  st.counters["held_mb"] = static_cast<double>(held) / 1e6;
}

void BM_Print(benchmark::State& st) {
  const auto c = static_cast<Case>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  const bool accented = st.range(2) == 1;
  const json::RawValue v = json::RawValue::from_value(block(c, bytes, accented));
  const qs::JsonForm form = c == Case::LiveData ? qs::JsonForm::Compact : qs::JsonForm::Pretty;
  for (auto _ : st) {
    std::string text = qs::printed_json(v, form);
    benchmark::DoNotOptimize(text.data());
  }
  label(st, c, bytes);
  st.SetLabel(std::string(kCaseNames[static_cast<int>(c)]) + (accented ? ", run of \u00e9" : ", run of x"));
}

void BM_View(benchmark::State& st) {
  const auto c = static_cast<Case>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  AppState stored = opened(c);
  qs::handle_result(stored, reply(c, block(c, bytes)));
  AppState printing = opened(c);
  qs::handle_result(printing, reply(c, block(c, bytes)));
  forget_printed(printing, c);
  const AppState& s = st.range(2) == 0 ? stored : printing;
  ui::element::Arena arena;
  const ui::runtime::Theme& theme = ui::runtime::dark_theme();
  for (auto _ : st) {
    {
      auto root = quarndesk::views::root_view(arena, s, 120.0f, 45.0f, theme);
      benchmark::DoNotOptimize(&root);
    }
    arena.reset();
  }
  label(st, c, bytes);
  st.SetLabel(std::string(kCaseNames[static_cast<int>(c)]) +
              (st.range(2) == 0 ? ", printed at apply" : ", printed by the view"));
}

// Whole client frames through the runtime, 120 x 45 cells: kind 0, the frame that applies the
// reply (it arrives through the results channel, as from a worker, and the frame takes it, builds
// the view, lays it out and lowers it); kind 1, a frame rebuilt after it (the theme toggled, as
// after any input).
void BM_Frame(benchmark::State& st) {
  const auto c = static_cast<Case>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  const bool applying = st.range(2) == 0;
  const json::Value v = block(c, bytes);
  gfx::window::FrameInput input;
  input.viewport = gfx::Vec2{120.0f, 45.0f};
  // A runtime on the opened page, its first frames drawn, the reply waiting (kind 0) or taken.
  const auto ready = [&](std::optional<quarndesk::ClientRuntime>& rt) {
    AppState s = opened(c);
    const api::ResultsSender tx = s.results_tx;
    rt.emplace(std::move(s));
    for (int i = 0; i < 2; ++i) {
      input.time += 1.0 / 60.0;
      rt->frame_with(input, {});
    }
    (void)tx.send_now(reply(c, v));
    if (applying) return;
    input.time += 1.0 / 60.0;
    rt->frame_with(input, {});
  };
  std::optional<quarndesk::ClientRuntime> rt;
  if (!applying) ready(rt);
  for (auto _ : st) {
    if (applying) {
      st.PauseTiming();
      rt.reset();
      ready(rt);
      st.ResumeTiming();
    }
    input.time += 1.0 / 60.0;
    gfx::SharedScene scene =
        applying ? rt->frame_with(input, {}) : rt->frame_with(input, {Action::Global::ToggleTheme{}});
    benchmark::DoNotOptimize(scene.get());
  }
  label(st, c, bytes);
  st.SetLabel(std::string(kCaseNames[static_cast<int>(c)]) + (applying ? ", applying frame" : ", rebuild"));
}

// Zeros nested 127 levels deep (a reply the reader takes) until the compact text is `bytes` long.
json::Value deep(std::size_t bytes) {
  json::Value zeros = json::Value::array();
  for (std::size_t i = 0; 2 * i + 2 * 127 < bytes; ++i) zeros.push_back(0);
  for (int d = 0; d < 126; ++d) {
    json::Value outer = json::Value::array();
    outer.push_back(std::move(zeros));
    zeros = std::move(outer);
  }
  return zeros;
}

void BM_Deep(benchmark::State& st) {
  const auto bytes = static_cast<std::size_t>(st.range(0));
  const json::Value v = deep(bytes);
  const json::RawValue raw = json::RawValue::from_value(v);
  std::size_t printed = 0;
  for (auto _ : st) {
    std::string text = st.range(1) == 0 ? qs::printed_json(raw, qs::JsonForm::Pretty) : json::to_pretty(v);
    printed = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
  st.counters["printed"] = static_cast<double>(printed);
  st.SetLabel(st.range(1) == 0 ? "printed_json" : "json::to_pretty");
}

// A string literal written a character at a time, as json::write_string did before it copied
// well-formed UTF-8 in runs (ASCII runs copied at once, as then): the peer of String/<run>/0.
// Escapes are left out; the runs have none.
void string_a_character_at_a_time(std::string& out, std::string_view s) {
  out.push_back('"');
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      std::size_t end = i + 1;
      while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
      out.append(s.data() + i, end - i);
      i = end;
      continue;
    }
    const base::Utf8Step st = base::utf8_next(s, i);
    if (st.valid) out.append(s.data() + i, st.length);
    else base::utf8_append(out, base::kReplacementChar);
    i += st.length;
  }
  out.push_back('"');
}

// The 9 MB field alone: json::write_string (0) against one character at a time (1), alternately.
void BM_String(benchmark::State& st) {
  const json::Value v = block(Case::LiveData, 9 * 1000 * 1000, st.range(0) == 1);
  const std::string& field = *v.find("note")->as_string();
  for (auto _ : st) {
    std::string out;
    if (st.range(1) == 0) json::write_string(out, field);
    else string_a_character_at_a_time(out, field);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetLabel(std::string(st.range(0) == 1 ? "run of \u00e9" : "run of x") +
              (st.range(1) == 0 ? ", json::write_string" : ", a character at a time"));
}

// The floor of any apply that makes a text of `bytes`: that much fresh memory mapped and
// written once (every page touched for the first time), as the printed text's buffer is.
void BM_FreshMemory(benchmark::State& st) {
  const auto bytes = static_cast<std::size_t>(st.range(0));
  for (auto _ : st) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      st.SkipWithError("mmap failed");
      break;
    }
    std::memset(p, 'x', bytes);
    benchmark::DoNotOptimize(p);
    munmap(p, bytes);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

constexpr int kSizes[] = {100 * 1000, 1000 * 1000, 9 * 1000 * 1000};

void case_args(benchmark::internal::Benchmark* b) {
  for (const int bytes : kSizes) {
    for (int c = 0; c <= static_cast<int>(Case::LiveData); ++c) b->Args({c, bytes});
  }
}

void print_args(benchmark::internal::Benchmark* b) {
  for (const int bytes : kSizes) {
    for (int c = 0; c <= static_cast<int>(Case::LiveData); ++c) {
      for (const int accented : {0, 1}) b->Args({c, bytes, accented});
    }
  }
}

void view_args(benchmark::internal::Benchmark* b) {
  for (const int bytes : kSizes) {
    for (int c = 0; c <= static_cast<int>(Case::LiveData); ++c) {
      for (const int from : {0, 1}) b->Args({c, bytes, from});
    }
  }
}

BENCHMARK(BM_Apply)->Apply(case_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Print)->Apply(print_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_View)->Apply(view_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Frame)->Apply(view_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_FreshMemory)
    ->Arg(100 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(9 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);
BENCHMARK(BM_String)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_Deep)
    ->Args({1000 * 1000, 0})
    ->Args({1000 * 1000, 1})
    ->Args({10 * 1000 * 1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
