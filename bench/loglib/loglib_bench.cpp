// Records formatted and written per second: loglib's record line against spdlog writing the
// same JSON line, to /dev/null and to a file, in one run.
//
// loglib side: format_record (JSON writer) + a buffered append, as the writer thread does it
// (the 1024-byte buffer of the log file), so both sides measure formatting plus buffered I/O
// on the calling thread. spdlog side: a logger with the pattern "%v" on a basic_file_sink_st,
// given a JSON line built with fmt, which is how spdlog is typically made to write JSON lines.

#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "json/value.h"
#include "loglib/log.h"
#include "loglib/record.h"
#include "loglib/thread.h"

namespace {

std::string scratch_file(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

json::Value sample_payload(int i) {
  json::Value p = json::Value::object();
  p["grammar"] = "markdown";
  p["bytes"] = 18231;
  p["attempt"] = i;
  p["path"] = "/home/user/.quarn/grammars/markdown.so";
  return p;
}

// Appends lines to a file through a 1024-byte buffer, like the writer thread.
class BufferedFile {
 public:
  explicit BufferedFile(const std::string& path) : f_(std::fopen(path.c_str(), "w")) {
    std::setvbuf(f_, nullptr, _IOFBF, 1024);
  }
  ~BufferedFile() { std::fclose(f_); }
  void line(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), f_);
    std::fputc('\n', f_);
  }

 private:
  std::FILE* f_;
};

void run_loglib(benchmark::State& state, const std::string& path) {
  BufferedFile out(path);
  const std::string& thread = loglib::thread_label();
  int i = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string line = loglib::format_record(loglib::LogLevel::Info, thread, "synhl::grammar", "make_parser",
                                                   "grammar loaded", sample_payload(i++));
    out.line(line);
    bytes += line.size() + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void run_spdlog(benchmark::State& state, const std::string& path) {
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path, true);
  spdlog::logger logger("bench", sink);
  logger.set_pattern("%v");
  const std::string& thread = loglib::thread_label();
  int i = 0;
  for (auto _ : state) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    logger.info(
        R"({{"timestamp":{},"level":"info","thread":"{}","module":"synhl::grammar","function":"make_parser",)"
        R"("message":"grammar loaded","payload":{{"attempt":{},"bytes":18231,"grammar":"markdown",)"
        R"("path":"/home/user/.quarn/grammars/markdown.so"}}}})",
        ms, thread, i++);
  }
  logger.flush();
  state.SetItemsProcessed(state.iterations());
}

void BM_loglib_devnull(benchmark::State& state) { run_loglib(state, "/dev/null"); }
void BM_spdlog_devnull(benchmark::State& state) { run_spdlog(state, "/dev/null"); }
void BM_loglib_file(benchmark::State& state) {
  const std::string path = scratch_file("bench-loglib.jsonl");
  run_loglib(state, path);
  std::filesystem::remove(path);
}
void BM_spdlog_file(benchmark::State& state) {
  const std::string path = scratch_file("bench-spdlog.jsonl");
  run_spdlog(state, path);
  std::filesystem::remove(path);
}

// A call below the threshold: what a disabled trace call costs at its call site.
void BM_loglib_below_threshold(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    LOGLIB_TRACE("hidden", value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_loglib_devnull);
BENCHMARK(BM_spdlog_devnull);
BENCHMARK(BM_loglib_file);
BENCHMARK(BM_spdlog_file);
BENCHMARK(BM_loglib_below_threshold);

}  // namespace

BENCHMARK_MAIN();
