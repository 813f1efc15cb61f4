// A strategy name of 10 KB, 1 MB and 9 MB in CJK (three bytes a character, nine once encoded)
// put into a DELETE path:
//
//   Path/bounded/<bytes>   RequestPath with the name, then the URL: refused at the bound, the
//                          name scanned no further than 8000 encoded bytes.
//   Path/whole/<bytes>     the peer: the name percent-encoded whole and joined to the path and
//                          the base URL, the three texts a request built before it was refused.
//
// The two run alternately at each size. The ratio to read is bounded against whole at the same
// size, and bounded 9 MB against bounded 10 KB (flat: it never reads past the bound).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "api/http_path.h"

namespace {

namespace api = quarndesk::api;

const std::string kBase = "http://127.0.0.1:8090";

std::string cjk_name(size_t bytes) {
  std::string s;
  s.reserve(bytes + 3);
  while (s.size() < bytes) s += "\xE6\xBC\xA2";
  return s;
}

void bounded(benchmark::State& st) {
  const std::string name = cjk_name(static_cast<size_t>(st.range(0)));
  for (auto _ : st) {
    auto url = api::RequestPath("/api/strats?strategy=").value(name).url(kBase);
    benchmark::DoNotOptimize(url);
  }
}

void whole(benchmark::State& st) {
  const std::string name = cjk_name(static_cast<size_t>(st.range(0)));
  for (auto _ : st) {
    std::string path = "/api/strats?strategy=" + api::percent_encode(name);
    std::string url = kBase + path;
    benchmark::DoNotOptimize(url);
  }
}

void register_all() {
  for (const int64_t bytes : {int64_t{10'000}, int64_t{1} << 20, int64_t{9} << 20}) {
    benchmark::RegisterBenchmark("Path/bounded", bounded)->Arg(bytes)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Path/whole", whole)->Arg(bytes)->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
