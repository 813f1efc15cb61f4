// loglib against spdlog on the same records, in one run. Every record is the line
//   {"timestamp":<ms>,"level":"info","thread":"main#1","module":"synhl::grammar","function":"make_parser",
//    "message":"grammar loaded","payload":{"attempt":<i>,"bytes":18231,"grammar":"markdown",
//    "path":"/home/user/.quarn/grammars/markdown.so"}}
// at level info with the same four values passed as arguments on both sides.
//
// Synchronous, on the calling thread (BM_*_devnull, BM_*_file): the record is formatted and
// appended to a stdio file with a 1024-byte buffer (the size of the log file writer's buffer).
//   loglib: the line LOGLIB_INFO("grammar loaded", grammar, bytes, attempt, path) puts together
//           (append_call_site_line with the call site's shared text, into a buffer kept from
//           record to record as the calling thread keeps it), then one fwrite of the line and
//           its line feed.
//   spdlog: a synchronous logger at level info with the pattern "%v" on a basic_file_sink_st,
//           given the same JSON line as an fmt format with the values as arguments (how spdlog
//           is usually made to write JSON lines). It reads the clock twice (its own record time
//           and the timestamp in the text) and escapes nothing, where loglib reads it once and
//           scans every text for characters to escape.
//
// Handed off to a writer thread (BM_*_call_site_file): an iteration is 1000 records and a
// flush that waits until the writer thread has written them, so real time is the throughput
// of the whole pipeline and CPU time is the calling thread's own share.
//   loglib: LOGLIB_INFO at the call site with the log file writer installed (its thread writes
//           the file through its 1024-byte buffer).
//   spdlog: an asynchronous logger (one pool thread, queue of 8192, blocking when full) on a
//           basic_file_sink_mt with a 1024-byte buffer; the caller waits for the flush on a
//           condition variable (not spinning), as loglib::flush does.

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "loglib/log.h"
#include "loglib/thread.h"
#include "loglib/writer.h"

namespace {

LOGLIB_MODULE("synhl::grammar");

constexpr std::size_t kSinkBufferBytes = 1024;

std::string scratch_file(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// The same stdio buffer for spdlog's file sinks as for loglib's side.
spdlog::file_event_handlers small_buffer() {
  spdlog::file_event_handlers handlers;
  handlers.after_open = [](const spdlog::filename_t&, std::FILE* f) {
    std::setvbuf(f, nullptr, _IOFBF, kSinkBufferBytes);
  };
  return handlers;
}

// The arguments of the record, as a call site holds them.
struct Sample {
  std::string grammar = "markdown";
  int bytes = 18231;
  std::string path = "/home/user/.quarn/grammars/markdown.so";
};

class BufferedFile {
 public:
  explicit BufferedFile(const std::string& path) : f_(std::fopen(path.c_str(), "w")) {
    std::setvbuf(f_, nullptr, _IOFBF, kSinkBufferBytes);
  }
  ~BufferedFile() { std::fclose(f_); }
  void write(const std::string& s) { std::fwrite(s.data(), 1, s.size(), f_); }

 private:
  std::FILE* f_;
};

void run_loglib(benchmark::State& state, const std::string& path) {
  BufferedFile out(path);
  const Sample s;
  // What the call site keeps from its first record on.
  static const loglib::detail::CallSite& site =
      loglib::detail::new_call_site(loglib_module_path, "make_parser", {"grammar", "bytes", "attempt", "path"});
  std::string line;
  int attempt = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    line.clear();
    loglib::detail::append_call_site_line(line, loglib::LogLevel::Info, "grammar loaded", site, s.grammar, s.bytes,
                                          attempt++, s.path);
    line += '\n';
    out.write(line);
    bytes += line.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

std::int64_t epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

template <class Logger>
void spdlog_record(Logger& logger, const std::string& thread, const Sample& s, int attempt) {
  logger.info(
      R"({{"timestamp":{},"level":"info","thread":"{}","module":"synhl::grammar","function":"make_parser",)"
      R"("message":"grammar loaded","payload":{{"attempt":{},"bytes":{},"grammar":"{}","path":"{}"}}}})",
      epoch_ms(), thread, attempt, s.bytes, s.grammar, s.path);
}

void run_spdlog(benchmark::State& state, const std::string& path) {
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path, true, small_buffer());
  spdlog::logger logger("bench", sink);
  logger.set_pattern("%v");
  logger.set_level(spdlog::level::info);
  const std::string& thread = loglib::thread_label();
  const Sample s;
  int attempt = 0;
  for (auto _ : state) spdlog_record(logger, thread, s, attempt++);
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
// the same file).
constexpr int kBatch = 1000;

void make_parser(const Sample& s, int attempt) {
  const std::string& grammar = s.grammar;
  const int bytes = s.bytes;
  const std::string& path = s.path;
  LOGLIB_INFO("grammar loaded", grammar, bytes, attempt, path);
}

void BM_loglib_call_site_file(benchmark::State& state) {
  static const std::string path = scratch_file("bench-loglib-writer.jsonl");
  static const bool installed = [] {
    std::filesystem::remove(path);
    return loglib::init(loglib::LogConfig{}.with_file(path)).ok();
  }();
  if (!installed) state.SkipWithError("no log file writer");
  const Sample s;
  int attempt = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) make_parser(s, attempt++);
    loglib::flush();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// Counts the flushes that reach it: after the file sink, so a count means the file is flushed.
class FlushSignal : public spdlog::sinks::base_sink<std::mutex> {
 public:
  void wait_for(int n) {
    std::unique_lock lock(wait_mu_);
    done_.wait(lock, [&] { return flushes_ >= n; });
  }

 protected:
  void sink_it_(const spdlog::details::log_msg&) override {}
  void flush_() override {
    {
      std::lock_guard lock(wait_mu_);
      ++flushes_;
    }
    done_.notify_all();
  }

 private:
  std::mutex wait_mu_;
  std::condition_variable done_;
  int flushes_ = 0;
};

void BM_spdlog_async_call_site_file(benchmark::State& state) {
  const std::string path = scratch_file("bench-spdlog-async.jsonl");
  auto pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
  auto file_sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true, small_buffer());
  auto signal = std::make_shared<FlushSignal>();
  auto logger = std::make_shared<spdlog::async_logger>("bench-async", spdlog::sinks_init_list{file_sink, signal},
                                                       pool, spdlog::async_overflow_policy::block);
  logger->set_pattern("%v");
  logger->set_level(spdlog::level::info);
  const std::string& thread = loglib::thread_label();
  const Sample s;
  int attempt = 0;
  int flushes = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) spdlog_record(*logger, thread, s, attempt++);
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
