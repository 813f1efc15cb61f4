#pragma once
// A Google Benchmark reporter for runs in pairs, X/<ours> beside X/<peer> in the same program:
// the console output, then tables of min and median of every pair's repetitions and the ratio
// peer / ours (above 1: ours is faster), by wall-clock time and by the measuring thread's CPU
// time. On a machine shared with other work the CPU times are the steadier figures for runs on
// one thread; runs on several threads are only meaningful by wall-clock time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The least and the median of a run's repetitions.
inline std::pair<double, double> min_median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string ours = "ours", std::string peer = "cairo")
      : RatioReporter(std::move(ours), std::vector<std::string>{std::move(peer)}) {}
  // Several peers: one table per peer. `what` names the rows in the table titles.
  RatioReporter(std::string ours, std::vector<std::string> peers, std::string what = "scene")
      : ours_(std::move(ours)), peers_(std::move(peers)), what_(std::move(what)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime() * unit_ms(r.time_unit));
      cpu_times_[r.run_name.function_name].push_back(r.GetAdjustedCPUTime() * unit_ms(r.time_unit));
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const std::string& peer : peers_) {
      table((what_ + " (ms)").c_str(), times_, peer);
      table((what_ + " (cpu ms)").c_str(), cpu_times_, peer);
    }
  }

 private:
  using Times = std::map<std::string, std::vector<double>>;
  void table(const char* title, const Times& times, const std::string& peer) const {
    std::printf("\n%-28s %12s %12s %12s %12s %10s %10s\n", title, (ours_ + " min").c_str(), (ours_ + " median").c_str(),
                (peer + " min").c_str(), (peer + " median").c_str(), "ratio min", "ratio med");
    for (auto& [name, t] : times) {
      const std::string suffix = "/" + ours_;
      if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      const std::string base = name.substr(0, name.size() - suffix.size());
      auto it = times.find(base + "/" + peer);
      if (it == times.end()) continue;
      const auto [omin, omed] = min_median(t);
      const auto [cmin, cmed] = min_median(it->second);
      std::printf("%-28s %12.3f %12.3f %12.3f %12.3f %10.2f %10.2f\n", base.c_str(), omin, omed, cmin, cmed, cmin / omin,
                  cmed / omed);
    }
  }
  static double unit_ms(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1e-6;
      case benchmark::kMicrosecond: return 1e-3;
      case benchmark::kMillisecond: return 1.0;
      default: return 1e3;
    }
  }
  std::string ours_;
  std::vector<std::string> peers_;
  std::string what_;
  Times times_, cpu_times_;
};

}  // namespace bench
