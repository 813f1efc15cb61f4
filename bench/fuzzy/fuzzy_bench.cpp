// Filtering, scoring and sorting 100,000 file paths against a typed query, beside fzy
// (`fzy -e QUERY -j1`, one worker) reading the same list from a file. fzy's numbers include its
// start-up, reading and printing; BM_Peer_FzyStartup measures the start-up alone, and
// BM_Ours_FromFile does the reading and printing on our side too. fzy ranks with a dynamic
// programme, our score is a substring search with a gap fallback: compare throughput and match
// counts, not ranks. Items processed = candidates, so the report reads in candidates/s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzy/fuzzy.h"

extern char** environ;

namespace {

constexpr size_t kPaths = 100000;

// Deterministic paths that look like a source tree; one in 16 has a non-ASCII name.
const std::vector<std::string>& paths() {
  static const std::vector<std::string> data = [] {
    const char* dirs[] = {"src", "libs", "include", "tests", "bench", "tools", "client", "views", "gfx", "ui",
                          "json", "filter", "stats", "calendar", "raster", "scene", "font", "Widgets", "Net"};
    const char* words[] = {"table", "view", "update", "parse", "render", "cache", "layout", "Filter", "score",
                           "button", "window", "stream", "record", "toast", "palette", "finder", "grid", "reader"};
    const char* exts[] = {".cpp", ".h", ".md", ".txt", ".json", ".py"};
    const char* accented[] = {"r\xC3\xA9sum\xC3\xA9", "\xC3\x89tat", "na\xC3\xAFve", "\xCE\xA3\xCF\x8D\xCE\xBD\xCE\xBF\xCF\x88\xCE\xB7"};
    std::vector<std::string> out;
    out.reserve(kPaths);
    uint32_t x = 2463534242u;
    auto next = [&] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    for (size_t i = 0; i < kPaths; ++i) {
      std::string p;
      const uint32_t depth = 1 + next() % 5;
      for (uint32_t d = 0; d < depth; ++d) {
        p += dirs[next() % std::size(dirs)];
        p += '/';
      }
      if (next() % 16 == 0) {
        p += accented[next() % std::size(accented)];
      } else {
        p += words[next() % std::size(words)];
        p += '_';
        p += words[next() % std::size(words)];
      }
      p += std::to_string(next() % 100);
      p += exts[next() % std::size(exts)];
      out.push_back(std::move(p));
    }
    return out;
  }();
  return data;
}

// The list written once for fzy, removed again when the program ends.
struct ListFile {
  std::string path;
  ListFile() : path("/tmp/quarn-fuzzy-bench-" + std::to_string(::getpid()) + ".txt") {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& s : paths()) out << s << '\n';
  }
  ~ListFile() { std::remove(path.c_str()); }
};

const std::string& list_file() {
  static const ListFile file;
  return file.path;
}

struct Ranked {
  int32_t score;
  uint32_t index;
};

// What a list filter does per keystroke: keep the matches, score them, best first.
template <class Text>
void rank(const std::vector<Text>& cands, std::string_view query, std::vector<Ranked>& out) {
  out.clear();
  for (uint32_t i = 0; i < cands.size(); ++i) {
    if (!fuzzy::is_subsequence(query, cands[i])) continue;
    if (const auto s = fuzzy::score(cands[i], query)) out.push_back({*s, i});
  }
  std::stable_sort(out.begin(), out.end(), [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
}

void BM_Ours_FilterScoreSort(benchmark::State& state, const char* query) {
  const auto& cands = paths();
  std::vector<Ranked> ranked;
  for (auto _ : state) {
    rank(cands, query, ranked);
    benchmark::DoNotOptimize(ranked.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cands.size()));
  state.counters["matches"] = static_cast<double>(ranked.size());
}

void BM_Ours_SubsequenceOnly(benchmark::State& state, const char* query) {
  const auto& cands = paths();
  size_t n = 0;
  for (auto _ : state) {
    n = 0;
    for (const std::string& c : cands) n += fuzzy::is_subsequence(query, c);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cands.size()));
  state.counters["matches"] = static_cast<double>(n);
}

// The whole job fzy does: read the list file, rank, print the matches best first.
void BM_Ours_FromFile(benchmark::State& state, const char* query) {
  const std::string& file = list_file();
  std::vector<Ranked> ranked;
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string_view> lines;
    lines.reserve(kPaths);
    for (size_t at = 0; at < text.size();) {
      const size_t lf = std::min(text.find('\n', at), text.size());
      lines.push_back(std::string_view(text).substr(at, lf - at));
      at = lf + 1;
    }
    rank(lines, query, ranked);
    for (const Ranked& r : ranked) {
      std::fwrite(lines[r.index].data(), 1, lines[r.index].size(), sink);
      std::fputc('\n', sink);
    }
  }
  std::fclose(sink);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPaths));
  state.counters["matches"] = static_cast<double>(ranked.size());
}

// Runs fzy with its input from `input` and its output thrown away; false when it cannot run.
bool run_fzy(const char* query, const std::string& input) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("fzy"), const_cast<char*>("-e"), const_cast<char*>(query),
                  const_cast<char*>("-j1"), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "fzy", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

void BM_Peer_Fzy(benchmark::State& state, const char* query) {
  const std::string& file = list_file();
  for (auto _ : state) {
    if (!run_fzy(query, file)) {
      state.SkipWithError("fzy did not run (install the Debian package fzy)");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPaths));
}

void BM_Peer_FzyStartup(benchmark::State& state) {
  for (auto _ : state) {
    if (!run_fzy("a", "/dev/null")) {
      state.SkipWithError("fzy did not run (install the Debian package fzy)");
      break;
    }
  }
}

double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define QUERY(BM, name, text) BENCHMARK_CAPTURE(BM, name, text)->UseRealTime()->ComputeStatistics("min", min_of)
#define QUERIES(BM)                               \
  QUERY(BM, q1_s, "s");                           \
  QUERY(BM, q3_tvu, "tvu");                       \
  QUERY(BM, q8_srcview, "srcviewh");              \
  QUERY(BM, q3_nonascii, "\xC3\xA9ta");

QUERIES(BM_Ours_FilterScoreSort)
QUERIES(BM_Ours_FromFile)
QUERIES(BM_Peer_Fzy)
QUERIES(BM_Ours_SubsequenceOnly)
BENCHMARK(BM_Peer_FzyStartup)->UseRealTime()->ComputeStatistics("min", min_of);

}  // namespace

BENCHMARK_MAIN();
