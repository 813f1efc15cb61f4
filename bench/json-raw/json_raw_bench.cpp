// A JSON value a page only shows: its printed size and the head of its pretty text (64 KiB),
// from the raw text (json::RawValue) against the value tree, as the client printed it before.
//
//   Raw/<shape>/<MB>      written_size + write_head from a RawValue read before the timing
//   RawRead/<shape>/<MB>  the same with the text read into the RawValue first (from_text)
//   RawOnce/<shape>/<MB>  write_head_and_size: both in one walk, from a RawValue read before
//   Tree/<shape>/<MB>     parse + written_size + the head written through a Writer up to the
//                         limit and cut there, as the client's printed_json did
//
//     shape 0: many small numbers, 1: many small members of one object (keys in order),
//           2: one long string, 3: objects nested 120 deep (an array of such chains),
//           4: one object whose keys come out of order (members small objects, also out of
//              order)
//
// Counters: peak_mb, the most heap an iteration took above what was in use before it (the
// text read is outside it). Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true (subjects in shuffled order) and read the min
// and the median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../support/heap_count.h"
#include "../support/long_note.h"
#include "base/utf8.h"
#include "json/raw.h"
#include "json/write.h"

namespace {

constexpr size_t kHead = 64 * 1024;
constexpr const char* kShapes[] = {"numbers", "members", "string", "nested", "unordered"};

std::string numbers(size_t bytes) {
  std::mt19937 rng(1);
  std::string out = "[";
  while (out.size() < bytes) {
    if (out.size() > 1) out += ",";
    const int v = static_cast<int>(rng() % 20000) - 10000;
    out += std::to_string(v);
    if (rng() % 3 == 0) {
      out += '.';
      out += std::to_string(rng() % 100);
    }
  }
  return out + "]";
}

std::string members(size_t bytes) {
  std::string out = "{";
  char key[16];
  for (int i = 0; out.size() < bytes; ++i) {
    if (i) out += ",";
    std::snprintf(key, sizeof key, "\"k%07d\":", i);
    out += key;
    out += i % 3 == 0 ? "\"ab\"" : i % 3 == 1 ? std::to_string(i) : std::string("true");
  }
  return out + "}";
}

std::string long_string(size_t bytes) {
  std::string note = bench_support::long_note(bytes);
  std::string out = "\"";
  for (size_t i = 0; i < note.size(); ++i) {
    if ((note[i] & 0x80) == 0) {  // escapes between characters, never inside one
      if (i % 997 == 0) out += "\\n";
      if (i % 4999 == 0) out += "\\\"";
    }
    out.push_back(note[i]);
  }
  return out + "\"";
}

std::string nested(size_t bytes) {
  std::string chain;
  for (int d = 0; d < 120; ++d) chain += "{\"d\":" + std::to_string(d) + ",\"n\":";
  chain += "null";
  chain += std::string(120, '}');
  std::string out = "[";
  while (out.size() < bytes) {
    if (out.size() > 1) out += ",";
    out += chain;
  }
  return out + "]";
}

std::string unordered(size_t bytes) {
  std::vector<int> order;
  for (int i = 0; i * 40 < static_cast<int>(bytes); ++i) order.push_back(i);
  std::shuffle(order.begin(), order.end(), std::mt19937(2));
  std::string out = "{";
  for (size_t i = 0; i < order.size(); ++i) {
    if (i) out += ",";
    out += "\"m" + std::to_string(order[i]) + "\":{\"z\":" + std::to_string(i) + ",\"a\":[1,2.5]}";
  }
  return out + "}";
}

const std::string& text(int shape, int mb) {
  static std::string texts[5][10];
  std::string& t = texts[shape][mb];
  if (t.empty()) {
    const size_t bytes = static_cast<size_t>(mb) << 20;
    switch (shape) {
      case 0: t = numbers(bytes); break;
      case 1: t = members(bytes); break;
      case 2: t = long_string(bytes); break;
      case 3: t = nested(bytes); break;
      default: t = unordered(bytes); break;
    }
  }
  return t;
}

// The client's head of a tree: written through a Writer until the text passes the limit.
bool tree_head(json::Writer& w, const std::string& out, const json::Value& v, size_t limit) {
  if (out.size() > limit) return false;
  if (const json::Array* a = v.as_array()) {
    w.begin_array();
    for (const json::Value& e : *a) {
      if (!tree_head(w, out, e, limit)) return false;
    }
    w.end_array();
  } else if (const json::Object* o = v.as_object()) {
    w.begin_object();
    for (const auto& [key, e] : *o) {
      w.key(key);
      if (!tree_head(w, out, e, limit)) return false;
    }
    w.end_object();
  } else {
    w.value(v);
  }
  return true;
}

template <class Step>
void run(benchmark::State& st, const std::string& t, Step&& step) {
  size_t peak = 0;
  for (auto _ : st) {
    bench_support::HeapPeak heap;
    step();
    peak = std::max(peak, heap.bytes());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * t.size()));
  st.counters["peak_mb"] = static_cast<double>(peak) / (1 << 20);
}

// The size of the raw value's pretty text and its head.
void print_raw(const json::RawValue& raw) {
  const size_t size = json::written_size(raw, json::Style::Pretty);
  std::string head;
  json::write_head(head, raw, json::Style::Pretty, kHead);
  benchmark::DoNotOptimize(size);
  benchmark::DoNotOptimize(head.data());
}

void BM_Raw(benchmark::State& st) {
  const std::string& t = text(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  const json::RawValue raw = *json::RawValue::from_text(t);
  run(st, t, [&] { print_raw(raw); });
}

void BM_RawRead(benchmark::State& st) {
  const std::string& t = text(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  run(st, t, [&] { print_raw(*json::RawValue::from_text(t)); });
}

void BM_RawOnce(benchmark::State& st) {
  const std::string& t = text(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  const json::RawValue raw = *json::RawValue::from_text(t);
  run(st, t, [&] {
    std::string head;
    const size_t size = json::write_head_and_size(head, raw, json::Style::Pretty, kHead);
    benchmark::DoNotOptimize(size);
    benchmark::DoNotOptimize(head.data());
  });
}

void BM_Tree(benchmark::State& st) {
  const std::string& t = text(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)));
  run(st, t, [&] {
    const json::Value tree = *json::parse(t);
    const size_t size = json::written_size(tree, json::Style::Pretty);
    std::string head;
    json::Writer w(head, json::Style::Pretty);
    tree_head(w, head, tree, kHead);
    head.resize(base::utf8_floor(head, kHead));
    benchmark::DoNotOptimize(size);
    benchmark::DoNotOptimize(head.data());
  });
}

double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void shapes(benchmark::internal::Benchmark* b) {
  for (int shape = 0; shape < 5; ++shape) {
    for (int mb : {1, 9}) b->Args({shape, mb});
  }
}

}  // namespace

BENCHMARK(BM_Raw)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", min_of);
BENCHMARK(BM_RawRead)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", min_of);
BENCHMARK(BM_RawOnce)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", min_of);
BENCHMARK(BM_Tree)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", min_of);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int shape = 0; shape < 5; ++shape) {
    benchmark::AddCustomContext(std::string("shape ") + std::to_string(shape), kShapes[shape]);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
