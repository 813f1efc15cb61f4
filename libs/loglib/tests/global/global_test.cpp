// The process-wide writer can be installed once per process, so each case that installs one
// runs in a child process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loglib/emit.h"
#include "loglib/writer.h"

namespace loglib {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class Global : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string tmpl = (fs::temp_directory_path() / "loglib-global-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Ends a child process; the child runs SetUp again with its own directory, and never TearDown.
  [[noreturn]] void finish(int code) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    std::exit(code);
  }
  std::string dir_;
};

TEST_F(Global, FileWriterInstalledOnceAndFlushWaitsForEarlierLines) {
  const std::string path = dir_ + "/app.jsonl";
  EXPECT_EXIT(
      {
        LogConfig c;
        c.max_file_bytes = 1 << 20;
        if (!init(c.with_file(path))) finish(10);
        base::Status again = init(LogConfig{});
        if (again || again.error() != "logger already initialized") finish(11);
        std::string expected;
        for (int i = 0; i < 100; ++i) {
          const std::string line = "record " + std::to_string(i);
          emit_line(line);
          expected += line + "\n";
        }
        flush();
        finish(read(path) == expected ? 0 : 12);
      },
      ::testing::ExitedWithCode(0), "^initialized logger to use /.*/app\\.jsonl\n$");
}

TEST_F(Global, LinesAfterTheWriterEndedAreReported) {
  EXPECT_EXIT(
      {
        LogConfig c;
        c.max_file_bytes = 1 << 20;
        c.retention_days = 30;
        c.max_total_bytes = 1 << 30;
        c = c.with_dir(dir_);
        // A directory where today's file should be: the writer cannot open it and ends.
        fs::create_directories(current_log_path(c));
        if (!init(c)) finish(10);
        flush();  // returns once the writer is gone
        emit_line("lost line");
        finish(0);
      },
      ::testing::ExitedWithCode(0),
      HasSubstr("failed to open log file: Is a directory\n"
                "failed to send log message: sending on a closed channel, Original log: lost line\n"));
}

TEST_F(Global, WithoutAWriterLinesGoToStandardErrorWhole) {
  flush();  // no writer: returns at once
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) emit_line(std::string(100, static_cast<char>('a' + t)));
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream out(::testing::internal::GetCapturedStderr());
  int lines = 0;
  for (std::string line; std::getline(out, line); ++lines) {
    ASSERT_EQ(line.size(), 100u);
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "interleaved: " << line;
  }
  EXPECT_EQ(lines, 800);
}

}  // namespace
}  // namespace loglib
