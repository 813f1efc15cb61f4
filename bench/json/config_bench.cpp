// A strategy's configuration of 9 MB, from the reply's text to the message the frame applies:
// what the worker that fetched it does (the reply decoded, then made_config: the raw editor's
// text and its index, the member index, the field texts), beside nlohmann::json::parse of the
// same text, in the same run.
//
//   shapes: the JSON shapes of client/tests/reply_shapes (many small values, many members, long
//     keys, arrays and objects nested to the reader's limit, copies of a deep array), its text
//     shapes as one string (a run, line feeds, short lines, tabs, CJK, emoji), and objects out of
//     order (members shuffled, chains of objects out of order, keys sharing a long prefix)
//   modes:
//     raw    custom_config is the shape itself, and no schema: the raw editor shows it
//     form   custom_config is {"label": ..., "value": <the shape>}, and the schema's reply
//            lists both properties: the worker that reads the schema makes its fields too
//            (SchemaFields), and the value's field text is made
//
// An untimed pass over every case comes first (the heap's pages faulted in for both sides). Then
// each round times every shape and mode once, ours and nlohmann's one after the other, the one
// first that went second in the round before; a round's ratio is ours over nlohmann's. Printed:
// each shape's min and median ratio over the rounds, and the median times.
//
//   taskset -c 5 build/bench/benches/json_config_bench [rounds=5] [megabytes=9] [only the cases whose name holds this]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "api/config_text.h"
#include "api/messages.h"
#include "api/records_schema.h"
#include "api/records_strategy.h"
#include "out_of_order.h"
#include "json/decode.h"
#include "reply_shapes/reply_shapes.h"

using quarn_bench::long_shared_prefix;
using quarn_bench::members_shuffled;

namespace {

namespace rs = quarndesk::reply_shapes;
namespace api = quarndesk::api;

// The depth a shape may nest in: the reply's object, custom_config's object (form mode) and the
// shape within the reader's budget.
constexpr int kLevels = 124;

std::string chains_out_of_order(std::size_t bytes) {
  const std::string chain = quarn_bench::chain_out_of_order();
  std::string out = "[" + chain;
  while (out.size() < bytes) out += "," + chain;
  return out + "]";
}

struct Shape {
  std::string name;
  std::string value;  // the JSON text of the value
};

// The shapes whose name (with " / raw" or " / form") holds `only`.
std::vector<Shape> shapes(std::size_t bytes, std::string_view only) {
  std::vector<Shape> out;
  auto add = [&](std::string name, auto&& make) {
    if ((name + " / raw").find(only) == std::string::npos && (name + " / form").find(only) == std::string::npos) return;
    out.push_back({name, make()});
  };
  for (const rs::Shape& s : rs::shapes()) {
    if (s.fits == rs::Fits::Json) add(std::string(s.name), [&] { return s.make(bytes, kLevels); });
  }
  for (const char* name : {"run", "newlines", "short-lines", "tabs", "cjk", "emoji"}) {
    for (const rs::Shape& s : rs::shapes()) {
      if (s.name == name) add("string: " + std::string(name), [&] { return rs::json_string(s.make(bytes, kLevels)); });
    }
  }
  add("members shuffled", [&] { return members_shuffled(bytes); });
  add("chains out of order", [&] { return chains_out_of_order(bytes); });
  add("long shared prefix", [&] { return long_shared_prefix(bytes); });
  return out;
}

std::string schema_type(const std::string& value) {
  switch (value.front()) {
    case '"': return "string";
    case '[': return "array";
    case '{': return "object";
    default: return "number";
  }
}

struct Case {
  std::string name;
  std::string reply;   // the configuration's reply
  std::string schema;  // the schema's reply; empty: none (raw mode)
};

// The worker's part: the reply decoded and made into the message (and the schema's fields).
std::size_t ours(const Case& c) {
  std::size_t made = 0;
  api::ApiMsg::StrategyConfig m{"s", json::from_text<api::StrategyRuntimeConfig>(c.reply)};
  if (!m.made) std::abort();
  made += m.made->printed.text.size() + m.made->fields.size();
  if (!c.schema.empty()) {
    auto node = json::from_text<api::SchemaNode>(c.schema);
    if (!node) std::abort();
    made += api::SchemaFields::of(*node).size();
  }
  return made;
}

std::size_t theirs(const Case& c) {
  std::size_t made = nlohmann::json::parse(c.reply).size();
  if (!c.schema.empty()) made += nlohmann::json::parse(c.schema).size();
  return made;
}

template <class Fn>
double seconds(Fn&& fn, const Case& c) {
  const auto start = std::chrono::steady_clock::now();
  volatile std::size_t sink = fn(c);
  (void)sink;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::size_t megabytes = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 9;
  if (rounds < 1 || megabytes < 1) {
    std::fprintf(stderr, "usage: json_config_bench [rounds >= 1] [megabytes >= 1]\n");
    return 2;
  }
  std::vector<Case> cases;
  const std::string_view only = argc > 3 ? argv[3] : "";
  for (const Shape& s : shapes(megabytes * 1000 * 1000, only)) {
    const std::string head = R"({"status":"idle","capital":50000.0,"custom_config":)";
    cases.push_back({s.name + " / raw", head + s.value + "}", ""});
    cases.push_back({s.name + " / form", head + R"({"label":"shape","value":)" + s.value + "}}",
                     R"({"type":"object","properties":{"label":{"type":"string"},"value":{"type":")" +
                         schema_type(s.value) + "\"}}}"});
  }
  std::erase_if(cases, [&](const Case& c) { return c.name.find(only) == std::string::npos; });
  std::vector<std::vector<double>> ratio(cases.size()), mine(cases.size()), peer(cases.size());
  // One pass over every case, untimed, before the rounds: the first making of a 9 MB message
  // faults in fresh pages that every later one reuses, so a case timed first would pay for them
  // and the others not. Both sides are timed in the heap's steady state.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    volatile std::size_t sink = ours(cases[i]) + theirs(cases[i]);
    (void)sink;
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      double a, b;
      if ((round + static_cast<int>(i)) % 2 == 0) {
        a = seconds(ours, cases[i]);
        b = seconds(theirs, cases[i]);
      } else {
        b = seconds(theirs, cases[i]);
        a = seconds(ours, cases[i]);
      }
      mine[i].push_back(a);
      peer[i].push_back(b);
      ratio[i].push_back(a / b);
    }
  }
  std::printf("configuration message of %zu MB over nlohmann::json::parse of the same text, %d rounds\n", megabytes,
              rounds);
  std::printf("%-34s %8s %8s %10s %10s\n", "shape / mode", "min", "median", "ours ms", "nlohmann ms");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::printf("%-34s %8.3f %8.3f %10.1f %10.1f\n", cases[i].name.c_str(),
                *std::min_element(ratio[i].begin(), ratio[i].end()), median(ratio[i]), 1e3 * median(mine[i]),
                1e3 * median(peer[i]));
  }
  return 0;
}
