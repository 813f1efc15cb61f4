// A strategy's schema of 10 MiB nested ever deeper, read as the worker that fetched it reads it
// (the reply's body decoded as a SchemaNode, then the message made of it with the form's fields),
// beside the same reply nested once, in the same run.
//
//   shapes (client/tests/records/deep_schema.h):
//     chain  each level a node of a few small properties beside "sub", the next level; the
//            deepest level's properties hold the bulk (leaf properties of a string each)
//     wide   the bulk spread evenly: every level's properties hold their share of the leaves
//            beside "sub"
//   depths: 1 (the peer), 2, 10, 30, 60 and 63, the deepest the reader's budget lets a chain of
//     properties reach with a leaf node in the last (a level takes two units: the map and the
//     node)
//
// An untimed pass over every case comes first. Then each round reads every deep case and its
// shape's case nested once, one after the other, the one first that went second in the round
// before; a round's ratio is deep over once. Printed per case: the min and median time ratios,
// on the wall clock and in the time the thread ran (the figure to read on a machine that others
// load: it leaves out the waits for a core), the median times, and the peak heap above the body
// (the most held at once while reading and making the message, the body already held) with its
// ratio over the case nested once.
//
// Where the heap gives pages back to the system and takes fresh ones (faulted in again) depends
// on where each case's blocks happen to lie, and moves a case by up to about 1.5x either way;
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000
// keeps every page, and leaves the reading alone in the figures.
//
//   taskset -c 5 build/bench/benches/json_schema_bench [rounds=7] [mebibytes=10]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/heap_count.h"
#include "api/http_json.h"
#include "api/messages.h"
#include "api/records_schema.h"
#include "records/deep_schema.h"

namespace {

namespace api = quarndesk::api;
using records_test::Bulk;

// What the worker does with the reply's body.
std::size_t worker(std::string body) {
  auto node = api::decode_reply_body<api::SchemaNode>(std::move(body));
  if (!node) {
    std::fprintf(stderr, "schema not read: %s\n", node.error().c_str());
    std::abort();
  }
  api::ApiMsg::StrategySchema m("s", std::move(node).transform([](api::SchemaNode n) { return std::optional(std::move(n)); }));
  return m.fields->size();
}

// The time this thread has run, in seconds: on a machine loaded by others, the time the reading
// took without the time it waited for a core.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Measure {
  double seconds = 0;  // on the wall clock
  double cpu = 0;      // run by this thread
  std::size_t peak = 0;
};

Measure measure(const std::string& text) {
  std::string body = text;
  bench_support::HeapPeak heap;
  const double cpu = cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  volatile std::size_t sink = worker(std::move(body));
  (void)sink;
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.cpu = cpu_seconds() - cpu;
  m.peak = heap.bytes();
  return m;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Case {
  std::string name;
  std::string text;
  std::size_t once = 0;  // the case of the same shape nested once
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  const int mebibytes = argc > 2 ? std::atoi(argv[2]) : 10;
  if (rounds < 1 || mebibytes < 1) {
    std::fprintf(stderr, "usage: json_schema_bench [rounds >= 1] [mebibytes >= 1]\n");
    return 2;
  }
  const std::size_t bytes = static_cast<std::size_t>(mebibytes) << 20;
  std::vector<Case> cases;
  for (const Bulk bulk : {Bulk::Deepest, Bulk::Spread}) {
    const std::size_t once = cases.size();
    for (const int levels : {1, 2, 10, 30, 60, records_test::kDeepestLevels}) {
      cases.push_back({std::string(bulk == Bulk::Spread ? "wide" : "chain") + " / " + std::to_string(levels),
                       records_test::deep_schema(levels, bytes, bulk), once});
    }
  }
  std::vector<std::size_t> peak(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) peak[i] = measure(cases[i].text).peak;
  std::vector<std::vector<double>> ratio(cases.size()), cpu_ratio(cases.size()), wall(cases.size()), cpu(cases.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      if (c.once == i) continue;
      Measure deep, once;
      if ((round + static_cast<int>(i)) % 2 == 0) {
        deep = measure(c.text);
        once = measure(cases[c.once].text);
      } else {
        once = measure(cases[c.once].text);
        deep = measure(c.text);
      }
      wall[i].push_back(deep.seconds);
      wall[c.once].push_back(once.seconds);
      cpu[i].push_back(deep.cpu);
      cpu[c.once].push_back(once.cpu);
      ratio[i].push_back(deep.seconds / once.seconds);
      cpu_ratio[i].push_back(deep.cpu / once.cpu);
    }
  }
  std::printf("a schema reply of %d MiB read as the worker reads it, against the same shape nested once; %d rounds\n",
              mebibytes, rounds);
  std::printf("%-12s %19s %19s %9s %9s %9s %9s\n", "", "wall time x", "cpu time x", "wall ms", "cpu ms", "", "");
  std::printf("%-12s %9s %9s %9s %9s %9s %9s %9s %9s\n", "shape/depth", "min", "median", "min", "median", "median",
              "median", "peak MB", "peak x");
  const auto min_of = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const double peak_x = static_cast<double>(peak[i]) / static_cast<double>(peak[c.once]);
    if (c.once == i) {
      std::printf("%-12s %9s %9s %9s %9s", c.name.c_str(), "-", "-", "-", "-");
    } else {
      std::printf("%-12s %9.3f %9.3f %9.3f %9.3f", c.name.c_str(), min_of(ratio[i]), median(ratio[i]), min_of(cpu_ratio[i]),
                  median(cpu_ratio[i]));
    }
    std::printf(" %9.1f %9.1f %9.1f %9.2f\n", 1e3 * median(wall[i]), 1e3 * median(cpu[i]), static_cast<double>(peak[i]) / 1e6,
                peak_x);
  }
  return 0;
}
