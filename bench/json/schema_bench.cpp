// A strategy's schema of 10 MiB nested ever deeper, read as the worker that fetched it reads it
// (the reply's body decoded as a SchemaNode, then the message made of it with the form's fields),
// beside the same reply nested once, in the same run.
//
//   shapes (client/tests/records/deep_schema.h):
//     chain  each level a node of a few small properties beside "next", the next level; the
//            deepest level's properties hold the bulk (leaf properties of a string each)
//     wide   the bulk spread evenly: every level's properties hold their share of the leaves
//            beside "next"
//   depths: 1 (the peer), 2, 10, 30, 60 and 63, the deepest the reader's budget lets a chain of
//     properties reach with a leaf node in the last (a level takes two units: the map and the
//     node)
//
// An untimed pass over every case comes first. Then each round reads every deep case and its
// shape's case nested once, one after the other, the one first that went second in the round
// before; a round's ratio is deep over once. Printed per case: the min and median time ratio,
// the median times, and the peak heap above the body (the most held at once while reading and
// making the message, the body already held) with its ratio over the case nested once.
//
//   taskset -c 5 build/bench/benches/json_schema_bench [rounds=7] [mebibytes=10]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

struct Measure {
  double seconds = 0;
  std::size_t peak = 0;
};

Measure measure(const std::string& text) {
  std::string body = text;
  bench_support::HeapPeak heap;
  const auto start = std::chrono::steady_clock::now();
  volatile std::size_t sink = worker(std::move(body));
  (void)sink;
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  std::vector<std::vector<double>> ratio(cases.size()), mine(cases.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      if (c.once == i) continue;
      double deep, once;
      if ((round + static_cast<int>(i)) % 2 == 0) {
        deep = measure(c.text).seconds;
        once = measure(cases[c.once].text).seconds;
      } else {
        once = measure(cases[c.once].text).seconds;
        deep = measure(c.text).seconds;
      }
      mine[i].push_back(deep);
      mine[c.once].push_back(once);
      ratio[i].push_back(deep / once);
    }
  }
  std::printf("a schema reply of %d MiB read as the worker reads it, against the same shape nested once; %d rounds\n",
              mebibytes, rounds);
  std::printf("%-12s %9s %9s %9s %9s %9s\n", "shape/depth", "time min", "median", "ms", "peak MB", "peak x");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const double peak_x = static_cast<double>(peak[i]) / static_cast<double>(peak[c.once]);
    if (c.once == i) {
      std::printf("%-12s %9s %9s %9.1f %9.1f %9.2f\n", c.name.c_str(), "-", "-", 1e3 * median(mine[i]), peak[i] / 1e6,
                  peak_x);
    } else {
      std::printf("%-12s %9.3f %9.3f %9.1f %9.1f %9.2f\n", c.name.c_str(),
                  *std::min_element(ratio[i].begin(), ratio[i].end()), median(ratio[i]), 1e3 * median(mine[i]),
                  peak[i] / 1e6, peak_x);
    }
  }
  return 0;
}
