/*
 * Gives the log writer tests a temporary folder, a clock set by hand and a real writer thread.
 * ScratchDir::ctx() hands the clock to the code under test, and Writer runs writer_loop with it.
 * Output appears on that thread, so a test calls flush() or close() before it reads files back.
 */
#pragma once
// A writer thread on its own channel, a settable wall clock and a scratch directory.

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "loglib/channel.h"
#include "loglib/writer.h"

namespace loglib::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Local wall time in UTC (the fixtures set TZ=UTC).
inline Clock::time_point utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC whatever TZ says, so a test that changes TZ still gets the same
  // instant.
  return Clock::from_time_t(timegm(&tm));
}

struct FakeClock {
  // Atomic because a test sets it while the writer thread may be reading it.
  std::atomic<Clock::time_point::rep> ticks{0};
  void set(Clock::time_point t) { ticks = t.time_since_epoch().count(); }
  Clock::time_point get() const { return Clock::time_point(Clock::duration(ticks.load())); }
};

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    std::string tmpl = (fs::temp_directory_path() / "loglib-XXXXXX").string();
    // mkdtemp fills in the X's in place, so dir_ takes the string only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    clock_->set(utc(2026, 12, 13, 15, 42, 7));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  WriterContext ctx() const {
    // A local copy of the pointer lets the lambda share ownership of the clock instead of
    // capturing this.
    auto clock = clock_;
    return WriterContext{[clock] { return clock->get(); }, "app"};
  }

  // A missing file reads as an empty string, so an empty result does not prove that the file
  // exists.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Sets a file's modification time.
  static void touch(const std::string& path, Clock::time_point t) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    timeval tv[2] = {{static_cast<time_t>(secs), 0}, {static_cast<time_t>(secs), 0}};
    ASSERT_EQ(utimes(path.c_str(), tv), 0) << path;
  }
  std::string listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
  }

  std::string dir_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
};

// writer_loop on a thread of the test's own.
class Writer {
 public:
  Writer(LogConfig config, WriterContext ctx) {
    auto [tx, rx] = make_log_channel();
    tx_ = std::make_unique<LogSender>(std::move(tx));
    thread_ = std::thread([rx = std::move(rx), config = std::move(config), ctx = std::move(ctx)]() mutable {
      writer_loop(std::move(rx), std::move(config), ctx);
    });
  }
  ~Writer() { close(); }

  base::Status line(std::string text) { return tx_->send(LineMessage{std::move(text)}); }
  // Waits until everything sent before is written out.
  void flush() {
    std::promise<void> ack;
    auto done = ack.get_future();
    if (!tx_->send(FlushMessage{std::move(ack)})) return;
    try {
      // Throws when the writer ends without answering; that counts as done, so the wait does not
      // hang on a writer that is gone.
      done.get();
    } catch (const std::future_error&) {
    }
  }
  // Drops the sender and waits for the writer to end.
  void close() {
    // The loop keeps waiting for messages while a sender exists, so joining first could hang. A
    // second close() does nothing, but line() and flush() must not follow, since tx_ is then null.
    tx_.reset();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::unique_ptr<LogSender> tx_;
  std::thread thread_;
};

}  // namespace loglib::testing
