// Records formatted and written per second: loglib's record line against spdlog writing the
// same JSON line, to /dev/null and to a file, in one run.
//
// loglib side: the payload built as a call site builds it, format_record + a buffered append,
// as the writer thread does it (the 1024-byte buffer of the log file), so both sides measure
// formatting plus buffered I/O on the calling thread. spdlog side: a logger with the pattern
// "%v" on a basic_file_sink_st, given a JSON line built with fmt, which is how spdlog is
// typically made to write JSON lines.
//
// Call site to file: LOGLIB_INFO with the log file writer installed (its thread writes the
// file) against spdlog's asynchronous logger on a file sink (its pool thread writes the file),
// both flushed before the clock stops.

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "json/value.h"
#include "loglib/log.h"
#include "loglib/record.h"
#include "loglib/thread.h"
#include "loglib/writer.h"

namespace {

LOGLIB_MODULE("synhl::grammar");

std::string scratch_file(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// The payload LOGLIB_INFO("grammar loaded", grammar, bytes, attempt, path) builds.
json::Value sample_payload(int attempt) {
  static const std::string grammar = "markdown";
  static const std::string path = "/home/user/.quarn/grammars/markdown.so";
  const int bytes = 18231;
  return *loglib::detail::call_site_payload<std::string, int, int, std::string>(
      {"grammar", "bytes", "attempt", "path"}, grammar, bytes, attempt, path);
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

// Call site to file through the installed writer (once per process, so every run appends to
// the same file). An iteration is a batch of records and a flush that waits until the writer
// has written them, so the writer's share of the work is inside the time.
constexpr int kBatch = 1000;

void make_parser(int attempt) {
  const std::string grammar = "markdown";
  const int bytes = 18231;
  const std::string path = "/home/user/.quarn/grammars/markdown.so";
  LOGLIB_INFO("grammar loaded", grammar, bytes, attempt, path);
}

void BM_loglib_call_site_file(benchmark::State& state) {
  static const bool installed = [] {
    const std::string path = scratch_file("bench-loglib-writer.jsonl");
    std::filesystem::remove(path);
    return loglib::init(loglib::LogConfig{}.with_file(path)).ok();
  }();
  if (!installed) state.SkipWithError("no log file writer");
  int i = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) make_parser(i++);
    loglib::flush();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// Counts the flushes that reach it: after the file sink, so a count means the file is flushed.
class FlushSignal : public spdlog::sinks::base_sink<std::mutex> {
 public:
  void wait_for(int n) {
    while (flushes_.load(std::memory_order_acquire) < n) std::this_thread::yield();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg&) override {}
  void flush_() override { flushes_.fetch_add(1, std::memory_order_release); }

 private:
  std::atomic<int> flushes_{0};
};

void BM_spdlog_async_call_site_file(benchmark::State& state) {
  const std::string path = scratch_file("bench-spdlog-async.jsonl");
  auto pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
  auto file_sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
  auto signal = std::make_shared<FlushSignal>();
  auto logger = std::make_shared<spdlog::async_logger>("bench-async", spdlog::sinks_init_list{file_sink, signal},
                                                       pool, spdlog::async_overflow_policy::block);
  logger->set_pattern("%v");
  const std::string& thread = loglib::thread_label();
  const std::string grammar = "markdown";
  const int bytes = 18231;
  const std::string file = "/home/user/.quarn/grammars/markdown.so";
  int i = 0;
  int flushes = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      logger->info(
          R"({{"timestamp":{},"level":"info","thread":"{}","module":"synhl::grammar","function":"make_parser",)"
          R"("message":"grammar loaded","payload":{{"attempt":{},"bytes":{},"grammar":"{}","path":"{}"}}}})",
          ms, thread, i++, bytes, grammar, file);
    }
    logger->flush();
    signal->wait_for(++flushes);
  }
  logger.reset();
  pool.reset();
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kBatch);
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
BENCHMARK(BM_loglib_call_site_file)->UseRealTime();
BENCHMARK(BM_spdlog_async_call_site_file)->UseRealTime();
BENCHMARK(BM_loglib_below_threshold);

}  // namespace

BENCHMARK_MAIN();
