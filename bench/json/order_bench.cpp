// Objects whose members come out of order, at 9 MB: the member index of a configuration (what
// the field form looks its properties up in) and the raw value written (what the raw editor
// shows), each beside nlohmann-json parsing the same text in the same run.
//
//   Index/<shape>     json::MemberIndex of the value (read into a RawValue before the timing)
//   Write/<shape>     json::write of the value, compact, into a string whose room was made
//                     before: the members in key order, without the pretty form's indentation
//                     (a shape nested 120 deep is hundreds of megabytes of it)
//   Nlohmann/<shape>  nlohmann::json::parse of the value's text
//
//   shapes: every configuration shape the editor is held to (client/tests/support/
//   config_shapes.h: "many members" comes out of order), then three more out of order:
//     members shuffled    one object of small object members (each out of order too), shuffled
//     deep out of order   chains of objects 120 deep, each object's keys out of order
//     long shared prefix  one object of members whose keys share 30 bytes, shuffled
//
// Counter peak_x: the most heap an iteration took above what was in use before it, over the
// text's size (the text itself and the written string's room lie outside it).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true, pinned to one
// core; after the run a table gives each shape's Index and Write time over Nlohmann's, min and
// median of the repetitions' medians within the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "../support/heap_count.h"
#include "out_of_order.h"
#include "json/raw.h"
#include "support/config_shapes.h"

using quarn_bench::long_shared_prefix;
using quarn_bench::members_shuffled;

namespace {

constexpr std::size_t kBytes = 9 * 1000 * 1000;

std::string deep_out_of_order(std::size_t bytes) {
  const std::string chain = quarn_bench::chain_out_of_order();
  std::string out = "{\"label\":\"shape\",\"deep\":[";
  while (out.size() < bytes) {
    if (out.back() != '[') out += ",";
    out += chain;
  }
  return out + "]}";
}

struct Shape {
  std::string name;
  std::string text;
  json::RawValue raw;
};

std::vector<Shape>& shapes() {
  static std::vector<Shape> all = [] {
    std::vector<Shape> out;
    auto add = [&](std::string name, std::string text) {
      json::RawValue raw = json::RawValue::from_text(text).value();
      out.push_back(Shape{std::move(name), std::move(text), std::move(raw)});
    };
    for (const auto& shape : quarndesk::testing::kConfigShapes) add(shape.name, shape.make(kBytes));
    add("members shuffled", members_shuffled(kBytes));
    add("deep out of order", deep_out_of_order(kBytes));
    add("long shared prefix", long_shared_prefix(kBytes));
    return out;
  }();
  return all;
}

template <class Step>
void run(benchmark::State& st, const Shape& shape, Step&& step) {
  std::size_t peak = 0;
  for (auto _ : st) {
    bench_support::HeapPeak heap;
    step();
    peak = std::max(peak, heap.bytes());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * shape.text.size()));
  st.counters["peak_x"] = static_cast<double>(peak) / static_cast<double>(shape.text.size());
  st.SetLabel(shape.name);
}

void BM_Index(benchmark::State& st) {
  const Shape& shape = shapes()[static_cast<std::size_t>(st.range(0))];
  run(st, shape, [&] {
    json::MemberIndex index(shape.raw);
    benchmark::DoNotOptimize(index);
  });
}

void BM_Write(benchmark::State& st) {
  const Shape& shape = shapes()[static_cast<std::size_t>(st.range(0))];
  std::string out;
  out.reserve(json::written_size(shape.raw, json::Style::Compact));
  run(st, shape, [&] {
    out.clear();
    json::write(out, shape.raw, json::Style::Compact);
    benchmark::DoNotOptimize(out.data());
  });
}

void BM_Nlohmann(benchmark::State& st) {
  const Shape& shape = shapes()[static_cast<std::size_t>(st.range(0))];
  run(st, shape, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(shape.text)); });
}

void each_shape(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < shapes().size(); ++i) b->Arg(static_cast<int64_t>(i));
}

BENCHMARK(BM_Index)->Apply(each_shape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Apply(each_shape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann)->Apply(each_shape)->Unit(benchmark::kMillisecond);

// Console output as usual, then each shape's Index and Write over Nlohmann: min and median of
// the repetitions (the medians of Nlohmann's and the subject's runs of one run of the program).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const std::size_t slash = name.find('/');
      const std::string what = name.substr(3, slash - 3);  // past "BM_"
      const std::size_t shape = std::stoul(name.substr(slash + 1));
      seconds_[shape][what].push_back(r.GetAdjustedCPUTime());
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\ntime over nlohmann::json::parse of the same text (lower is faster; min / median):\n");
    for (auto& [shape, by] : seconds_) {
      if (by["Nlohmann"].empty()) continue;
      std::printf("  %-58s", shapes()[shape].name.c_str());
      for (const char* what : {"Index", "Write"}) {
        std::vector<double>& mine = by[what];
        if (mine.empty()) continue;
        std::vector<double> ratios;
        const std::size_t n = std::min(mine.size(), by["Nlohmann"].size());
        for (std::size_t i = 0; i < n; ++i) ratios.push_back(mine[i] / by["Nlohmann"][i]);
        std::sort(ratios.begin(), ratios.end());
        std::printf("  %s %.3f / %.3f", what, ratios.front(), ratios[ratios.size() / 2]);
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::size_t, std::map<std::string, std::vector<double>>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
