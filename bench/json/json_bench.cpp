// Decoding server replies: our typed one-pass reader and our value tree, side by side with
// nlohmann-json's DOM alone and its DOM converted into the same records.
//
// Texts: a DataPage of 500 minute samples, and a list of executions (each with a nested
// configuration and summary) of about 10 MiB. Each benchmark reports MB/s; after the run a table
// gives each subject's speed relative to nlohmann's DOM-plus-conversion.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/records.h"
#include "json/raw.h"
#include "json/write.h"

namespace {

using quarndesk::api::Sample;
using quarndesk::api::StrategyExecution;

// Each field is a constant or computed from the index, with no clock or random source, so every
// run of the program measures the same text.
std::string make_page_text() {
  json::Value page;
  for (int i = 0; i < 500; ++i) {
    json::Value s;
    // Repeats every 37 records and stays between 21000 and 21045: i = 40 gives 21000 + 3 * 1.25 =
    // 21003.75.
    const double base = 21000.0 + (i % 37) * 1.25;
    // The start value needs 64 bits. The offset is computed as int and peaks at 499 * 60000 =
    // 29940000, which fits.
    s["timestamp"] = int64_t{1700000000000} + i * 60000;
    s["trading_symbol"] = "NIFTY24JANFUT";
    s["open"] = base;
    s["high"] = base + 12.75;
    s["low"] = base - 8.5;
    s["close"] = base + 3.35;
    // Left out for i = 0, 5, 10 and so on, 100 of the 500 records, so the decoders also meet an
    // absent optional member.
    if (i % 5 != 0) s["vwap"] = base + 1.1;
    s["volume"] = uint64_t{150000} + static_cast<uint64_t>(i) * 37;
    page["data"].push_back(std::move(s));
  }
  // The total and the limit are written by hand and have to follow the loop's count if that
  // changes.
  page["total"] = 500;
  page["page"] = 1;
  page["limit"] = 500;
  return json::to_compact(page);
}

// The size is tested before a record is added, so the text passes min_bytes by up to about one
// record; a min_bytes of 0 or 1 gives "[]".
std::string make_list_text(size_t min_bytes) {
  std::string out = "[";
  for (int i = 0; out.size() < min_bytes; ++i) {
    json::Value e;
    e["id"] = "exec-" + std::to_string(i);
    e["strategy_name"] = "momentum_" + std::to_string(i % 20);
    e["start_time"] = "2024-01-02T09:15:00Z";
    if (i % 3) e["end_time"] = "2024-01-02T15:30:00Z";
    e["capital"] = 100000.0 + i;
    e["type"] = "backtest";
    json::Value cfg;
    cfg["window"] = 20 + i % 7;
    cfg["threshold"] = 0.0125 * (i % 11);
    cfg["symbols"].push_back("NIFTY");
    cfg["symbols"].push_back("BANKNIFTY");
    cfg["risk"]["max_loss"] = 2500.5;
    cfg["risk"]["stop"] = true;
    e["config"] = std::move(cfg);
    json::Value summary;
    summary["pnl"] = -123.45 + i;
    summary["trades"] = i % 40;
    // The quotes and the line feed have to be escaped in JSON, so this string makes a reader
    // unescape; the last two bytes are one UTF-8 character.
    summary["note"] = "line \"quoted\"\nnext \xC3\xA9";
    e["summary"] = std::move(summary);
    e["trading_symbols"].push_back("NIFTY24JANFUT");
    if (i > 0) out += ",";
    // Appended straight to the text, so only one record's tree is alive at a time, not a tree of
    // the whole list.
    json::write_compact(out, e);
  }
  out += "]";
  return out;
}

// Built on the first call and kept until exit, so the Page benchmarks and the closing table share
// one string.
const std::string& page_text() {
  static const std::string t = make_page_text();
  return t;
}
const std::string& list_text() {
  static const std::string t = make_list_text(10u << 20);
  return t;
}

// ---- nlohmann DOM into our records ----

template <class T>
std::optional<T> opt(const nlohmann::json& j, const char* key) {
  // One lookup serves both tests: an absent key and an explicit null both give nullopt, while a
  // value of the wrong type makes get throw.
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  return it->get<T>();
}

// Members read with at() are required and throw when absent; only vwap may be missing.
Sample sample_from(const nlohmann::json& j) {
  Sample s;
  s.timestamp = j.at("timestamp").get<int64_t>();
  s.trading_symbol = j.at("trading_symbol").get<std::string>();
  s.open = j.at("open").get<double>();
  s.high = j.at("high").get<double>();
  s.low = j.at("low").get<double>();
  s.close = j.at("close").get<double>();
  s.vwap = opt<double>(j, "vwap");
  s.volume = j.at("volume").get<uint64_t>();
  return s;
}

StrategyExecution execution_from(const nlohmann::json& j) {
  StrategyExecution e;
  e.id = j.at("id").get<std::string>();
  e.strategy_name = j.at("strategy_name").get<std::string>();
  e.start_time = opt<std::string>(j, "start_time");
  e.end_time = opt<std::string>(j, "end_time");
  e.capital = j.at("capital").get<double>();
  e.type = opt<std::string>(j, "type");
  // Kept as checked text, as our reader keeps them: the peer's own text of the value, checked.
  e.config = json::RawValue::from_text(j.at("config").dump()).value();
  // dump() prints the DOM's subtree back to text and from_text reads that again, so this side's
  // time includes both steps. An absent or null summary leaves the field as constructed.
  if (auto it = j.find("summary"); it != j.end() && !it->is_null()) e.summary = json::RawValue::from_text(it->dump()).value();
  if (auto it = j.find("trading_symbols"); it != j.end()) {
    // Held as our reader holds them: one buffer of the names.
    for (const auto& name : *it) e.trading_symbols.push_back(name.get<std::string>());
  }
  return e;
}

// ---- benchmarks ----

void set_bytes(benchmark::State& state, const std::string& text) {
  // Called after the timing loop, when iterations() holds the final count; the library divides the
  // total bytes by the time to get the rate.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Page_OursTyped(benchmark::State& state) {
  for (auto _ : state) {
    auto r = json::from_text<json::DataPage<Sample>>(page_text());
    // The message marks the run as failed, and RatioReporter then leaves it out of its table.
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, page_text());
}
// The page as the client holds minute bars: packed (api::RecordList), not a record a bar.
void Page_OursPacked(benchmark::State& state) {
  for (auto _ : state) {
    auto r = json::from_text<quarndesk::api::ListPage<Sample>>(page_text());
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, page_text());
}
void Page_OursTree(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(page_text()));
  set_bytes(state, page_text());
}
void Page_NlohmannDom(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(page_text()));
  set_bytes(state, page_text());
}
// The DOM and the records are both built and destroyed inside the iteration, so the time covers
// freeing them too.
void Page_NlohmannDomToRecords(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::json::parse(page_text());
    json::DataPage<Sample> page;
    for (const auto& e : j.at("data")) page.data.push_back(sample_from(e));
    page.total = j.at("total").get<int64_t>();
    // page and limit fall back to 0 when absent, whereas total is required.
    page.page = j.value("page", int64_t{0});
    page.limit = j.value("limit", int64_t{0});
    benchmark::DoNotOptimize(page);
  }
  set_bytes(state, page_text());
}

void List_OursTyped(benchmark::State& state) {
  for (auto _ : state) {
    auto r = json::from_text<std::vector<StrategyExecution>>(list_text());
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, list_text());
}
void List_OursTree(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(list_text()));
  set_bytes(state, list_text());
}
void List_NlohmannDom(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(list_text()));
  set_bytes(state, list_text());
}
void List_NlohmannDomToRecords(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::json::parse(list_text());
    std::vector<StrategyExecution> list;
    for (const auto& e : j) list.push_back(execution_from(e));
    benchmark::DoNotOptimize(list);
  }
  set_bytes(state, list_text());
}

// The function names become the benchmark names, and RatioReporter::Finalize looks them up as
// group, underscore, subject. A renamed function silently loses its row, and renaming a
// NlohmannDomToRecords one drops its whole group.
BENCHMARK(Page_OursTyped);
BENCHMARK(Page_OursPacked);
BENCHMARK(Page_OursTree);
BENCHMARK(Page_NlohmannDom);
BENCHMARK(Page_NlohmannDomToRecords);
BENCHMARK(List_OursTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(List_OursTree)->Unit(benchmark::kMillisecond);
BENCHMARK(List_NlohmannDom)->Unit(benchmark::kMillisecond);
BENCHMARK(List_NlohmannDomToRecords)->Unit(benchmark::kMillisecond);

// Console output as usual, plus the speed of each subject against nlohmann's DOM + conversion.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only plain iteration runs without an error are kept, not aggregates such as a mean or median.
  // A later run under the same name replaces the earlier one, so with repetitions the last counts.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) seconds_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nspeed against nlohmann DOM + conversion into the same records (higher is faster):\n");
    for (const char* group : {"Page", "List"}) {
      const std::string base = std::string(group) + "_NlohmannDomToRecords";
      // A command-line filter may have left the baseline out, and without it there is nothing to
      // divide by, so the group is skipped.
      if (!seconds_.count(base)) continue;
      const std::string& text = std::string(group) == "Page" ? page_text() : list_text();
      std::printf("  %s (%.2f MiB):\n", group, text.size() / 1048576.0);
      // A subject gets a row only if its suffix is listed here.
      for (const char* who : {"OursTyped", "OursTree", "NlohmannDom", "NlohmannDomToRecords"}) {
        const std::string name = std::string(group) + "_" + who;
        if (!seconds_.count(name)) continue;
        // Baseline time over subject time: 40 ms against 10 ms prints 4.00x, and the baseline's
        // own row prints 1.00x.
        std::printf("    %-22s %6.2fx\n", who, seconds_[base] / seconds_[name]);
      }
    }
  }

 private:
  // Times by full benchmark name, each in that benchmark's own unit: the List ones in
  // milliseconds, the Page ones in the default. Ratios are therefore taken only within a group,
  // where the unit cancels out.
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows from argv, so whatever is left is a mistyped
  // or unknown argument and ends the program before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
