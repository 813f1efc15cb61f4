// Reply shapes on the client's pages, through whole client frames of the runtime.
//
//   Shape/<reply>/<place>/<shape>/<size>   one case of client/tests/reply_shapes/reply_shapes.h:
//     the reply kind (an ApiMsg alternative, "StrategyConfig" the raw editor and
//     "StrategyConfig (form)" the form under a schema), the place in its body ("(error body)"
//     when the reply fails with the shape as its body, "[]" after a list), and the shape, made
//     1MB and 9MB long (and 100KB when asked for).
//
// Each case runs in a child process of its own (bench/support/child_case.h): the page is set up
// and the same reply at 4 KB applied first (fonts and caches warm), the reply made (not
// measured), read as the request worker reads it (its UTF-8 check, the kind's decoder and the
// message it posts, including what it prints), applied in one frame, then rebuilt:
//   apply_ms     the applying frame; rebuild_ms the median rebuild; save_ms the frame of a click on
//                save (the form's kinds, the form as shown); mem_MB the peak RSS above
//                the child's once the reply had arrived; mem_x_reply that over the shape's size
//
// The goal of every case (the summary table at the end names every case over it, by how much):
//   no abort; peak memory under 4x the reply; the rebuild and a form's save under 16 ms; the applying frame under
//   50 ms and its cost independent of the reply's size: the 9MB case within 2x of the 1MB case
//   of the same run, or under 16 ms. Times are the minimum over the runs (the figure least
//   disturbed by the machine's load), the median beside it; a reply that is not UTF-8 must be
//   refused and every other read.
//
// Choosing what runs:
//   --benchmark_filter=REGEX     e.g. 'Shape/StrategyState/', '/deep-arrays/', '/9MB' (names end
//                                in /iterations:1/manual_time; '.' stands for a bracket)
//   QUARN_SHAPES_SIZES=1M,9M     the sizes (K = 1000, M = 1000000); 100K as well for the small end
//   QUARN_SHAPES_ROUNDS=1        runs of every case (min / median over them)
//   QUARN_SHAPES_SEED=N          the order of the cases, shuffled (all rounds together); the seed
//                                is printed, and a run is repeated with the same seed
//   QUARN_SHAPES_BUDGET=S        seconds after which the cases left are skipped (the tables
//                                still print; the shuffle makes what ran a fair sample)
//   QUARN_SHAPES_WARM=0          no warm-up reply (the first reply of its script loads fonts)
//   and the child's limits of child_case.h (QUARN_LONGTEXT_LIMIT, _MEMORY, _SAMPLES).
// Pin it, and read the machine's load beside it:
//   taskset -c 6 build/release/benches/ui_shapes_bench --benchmark_filter=/1MB\|/9MB
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "reply_shapes/reply_shapes.h"
#include "../support/child_case.h"

namespace {

using namespace bench_support;
namespace rs = quarndesk::reply_shapes;

constexpr std::size_t kWarmBytes = 4 * 1000;
constexpr double kApplyGoalMs = 50, kSteadyMs = 16, kRebuildGoalMs = 16, kMemoryGoal = 4, kGrowthGoal = 2,
                 kSaveGoalMs = 16;

struct Registered {
  std::string name;  // without the size
  std::size_t bytes = 0;
  // The reply must come out as an error: its shape is not UTF-8, or it is an error body (the
  // request failed with it).
  bool refused = false;
};

std::vector<Plan> shape_plans(const std::vector<std::size_t>& sizes, std::map<std::string, Registered>& info) {
  const char* warm_text = std::getenv("QUARN_SHAPES_WARM");
  const bool warm = warm_text == nullptr || std::string_view(warm_text) != "0";
  static const std::vector<rs::ShapeCase> cases = rs::shape_cases();
  std::vector<Plan> out;
  for (const rs::ShapeCase& c : cases) {
    for (const std::size_t bytes : sizes) {
      Plan p;
      p.name = "Shape/" + c.name() + "/" + size_name(bytes);
      p.label = c.place ? "a " + std::string(c.shape->name) + " in " + c.place_name()
                        : "the reply fails with a " + std::string(c.shape->name) + " body";
      p.bytes = bytes;
      p.setup = c.kind->setup;
      p.body = [&c](std::size_t n) { return rs::body(c, n); };
      p.decode = [&c](std::string&& body) { return rs::decode(c, std::move(body)); };
      p.warm_bytes = warm ? kWarmBytes : 0;
      // A form's reply is saved once it is shown: the frame of the click.
      if (c.kind->name.find("(form") != std::string_view::npos) p.extra = Extra::Save;
      info[p.name] = Registered{"Shape/" + c.name(), bytes, !c.place || c.shape->name == "invalid-utf8"};
      out.push_back(std::move(p));
    }
  }
  return out;
}

std::string fmt(double x) {
  char b[32];
  std::snprintf(b, sizeof b, x < 10 ? "%.2f" : x < 100 ? "%.1f" : "%.0f", x);
  return b;
}

std::optional<double> min_of(const std::vector<Outcome>& runs, std::optional<double> Outcome::*field) {
  std::optional<double> out;
  for (const Outcome& o : runs)
    if (o.failure.empty() && o.*field) out = out ? std::min(*out, *(o.*field)) : *(o.*field);
  return out;
}
std::optional<double> min_rebuild(const std::vector<Outcome>& runs) {
  std::optional<double> out;
  for (const Outcome& o : runs)
    if (o.failure.empty() && !o.rebuild_ms.empty()) out = out ? std::min(*out, median(o.rebuild_ms)) : median(o.rebuild_ms);
  return out;
}

// Every case over its goal, by how much.
void print_goals(const std::map<std::string, Registered>& info) {
  const Results& all = results();
  std::map<std::string, std::map<std::size_t, const std::vector<Outcome>*>> by_case;
  std::vector<std::string> order;
  for (const std::string& name : all.order) {
    const auto it = info.find(name);
    const auto runs = all.by_name.find(name);
    if (it == info.end() || runs == all.by_name.end()) continue;
    if (!by_case.contains(it->second.name)) order.push_back(it->second.name);
    by_case[it->second.name][it->second.bytes] = &runs->second;
  }
  std::sort(order.begin(), order.end());
  std::size_t within = 0, over = 0;
  std::map<std::string, std::size_t> by_reason;
  std::string rows;
  for (const std::string& name : order) {
    for (const auto& [bytes, runs] : by_case[name]) {
      const std::string sized = name + "/" + size_name(bytes);
      const Registered& reg = info.at(sized);
      std::vector<std::string> faults;
      std::string failure;
      for (const Outcome& o : *runs)
        if (!o.failure.empty()) failure = o.failure;
      if (!failure.empty()) faults.push_back(failure);
      bool refused = false;
      for (const Outcome& o : *runs)
        for (const std::string& n : o.notes) refused |= n.rfind("refused", 0) == 0;
      if (reg.refused && !refused && failure.empty()) faults.push_back("not refused");
      if (!reg.refused && refused) faults.push_back("refused by the reader");
      if (const auto apply = min_of(*runs, &Outcome::apply_ms); apply && *apply > kApplyGoalMs)
        faults.push_back("apply " + fmt(*apply) + " ms (" + fmt(*apply / kApplyGoalMs) + "x)");
      std::optional<double> save;
      for (const Outcome& o : *runs)
        if (o.failure.empty() && !o.save_ms.empty()) save = save ? std::min(*save, median(o.save_ms)) : median(o.save_ms);
      if (save && *save > kSaveGoalMs) faults.push_back("save " + fmt(*save) + " ms (" + fmt(*save / kSaveGoalMs) + "x)");
      if (const auto rebuild = min_rebuild(*runs); rebuild && *rebuild > kRebuildGoalMs)
        faults.push_back("rebuild " + fmt(*rebuild) + " ms (" + fmt(*rebuild / kRebuildGoalMs) + "x)");
      if (const auto peak = min_of(*runs, &Outcome::peak_bytes); peak && *peak > kMemoryGoal * static_cast<double>(bytes))
        faults.push_back("memory " + fmt(*peak / 1e6) + " MB (" + fmt(*peak / static_cast<double>(bytes)) + "x the reply)");
      // Growth: this size against the largest smaller size run, scaled to the 9 MB / 1 MB ratio.
      if (bytes >= 9 * 1000 * 1000 && by_case[name].contains(1000 * 1000)) {
        const auto big = min_of(*runs, &Outcome::apply_ms);
        const auto small = min_of(*by_case[name].at(1000 * 1000), &Outcome::apply_ms);
        if (big && small && *big > kSteadyMs && *big > kGrowthGoal * *small)
          faults.push_back("apply grows: " + fmt(*big) + " ms at 9MB, " + fmt(*small) + " ms at 1MB (" +
                           fmt(*big / *small) + "x)");
      }
      if (faults.empty()) {
        ++within;
        continue;
      }
      ++over;
      std::string text;
      for (const std::string& f : faults) {
        text += (text.empty() ? "" : "; ") + f;
        by_reason[f.substr(0, f.find_first_of(" :"))] += 1;
      }
      rows += "| " + name.substr(6) + " | " + size_name(bytes) + " | " + text + " |\n";
    }
  }
  std::fprintf(stderr, "\nGoal: no abort; peak under %gx the reply; rebuild under %g ms; apply under %g ms and the 9MB "
               "apply within %gx the 1MB one or under %g ms (times: min over runs).\n",
               kMemoryGoal, kRebuildGoalMs, kApplyGoalMs, kGrowthGoal, kSteadyMs);
  std::fprintf(stderr, "%zu case sizes run of %zu: %zu within the goal, %zu over it", within + over, info.size(),
               within, over);
  for (const auto& [reason, n] : by_reason) std::fprintf(stderr, "; %s %zu", reason.c_str(), n);
  std::fprintf(stderr, "\n\n| reply / place / shape | size | over its goal by |\n|---|---|---|\n%s", rows.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::size_t> sizes = env_sizes("QUARN_SHAPES_SIZES", {1000 * 1000, 9 * 1000 * 1000});
  const int rounds = std::max(1, static_cast<int>(env_number("QUARN_SHAPES_ROUNDS", 1)));
  const char* seed_text = std::getenv("QUARN_SHAPES_SEED");
  const auto seed = seed_text != nullptr
                        ? static_cast<std::uint32_t>(std::strtoul(seed_text, nullptr, 10))
                        : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  static std::map<std::string, Registered> info;
  static std::vector<Plan> plans = shape_plans(sizes, info);
  std::vector<const Plan*> runs;
  for (int r = 0; r < rounds; ++r)
    for (const Plan& p : plans) runs.push_back(&p);
  std::shuffle(runs.begin(), runs.end(), std::mt19937(seed));
  std::fprintf(stderr, "reply shapes: %zu cases, %d round(s), order shuffled with QUARN_SHAPES_SEED=%u\n", plans.size(),
               rounds, seed);
  // A run stopped by its budget still ends with its tables: the cases left are skipped.
  const double budget = env_number("QUARN_SHAPES_BUDGET", 0);
  static const auto start = std::chrono::steady_clock::now();
  for (const Plan* p : runs) {
    benchmark::RegisterBenchmark(p->name.c_str(), [p, budget](benchmark::State& st) {
      if (budget > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > budget) {
        st.SkipWithError("not run: over QUARN_SHAPES_BUDGET");
        for (auto _ : st) {
        }
        return;
      }
      BM_Case(st, *p);
    })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  // Fewer rebuild samples than the long-text cases take: a case is judged by its median.
  ::setenv("QUARN_LONGTEXT_SAMPLES", "5", 0);
  {
    // The process-wide caches every child would fill first (the fonts found and loaded), filled
    // once here and inherited.
    ClientRuntime rt(lf::client_state());
    gfx::window::FrameInput in = lf::frame_input(1.0 / 60.0);
    rt.frame_with(in, {});
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  print_goals(info);
  return 0;
}
