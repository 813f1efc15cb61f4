/*
 * Checks the conversion between text and levels, the threshold taken from LOG_LEVEL, and the
 * thread labels made of a name, a # and a number. Each threshold case sets the environment inside
 * a death-test child before the first max_level call and hands its finding back as the exit code,
 * because the first reading is kept for the life of a process.
 */
#include "loglib/level.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loglib/thread.h"

namespace loglib {
namespace {

// Surrounding spaces are not trimmed and digits are not names. The last text starts with the two
// UTF-8 bytes of a dotted capital I, which must not be folded to a plain i.
TEST(ParseLevel, NamesIgnoringAsciiCaseOnly) {
  struct Case {
    const char* text;
    std::optional<LogLevel> level;
  } cases[] = {
      {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug}, {"info", LogLevel::Info},
      {"warn", LogLevel::Warn},   {"error", LogLevel::Error}, {"WARN", LogLevel::Warn},
      {"Warn", LogLevel::Warn},   {"eRRoR", LogLevel::Error}, {"", std::nullopt},
      {" warn", std::nullopt},    {"warn ", std::nullopt},    {"warning", std::nullopt},
      {"verbose", std::nullopt},  {"3", std::nullopt},        {"\xc4\xb0nfo", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_level(c.text), c.level) << '"' << c.text << '"';
  for (LogLevel l : {LogLevel::Trace, LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error}) {
    EXPECT_EQ(parse_level(level_name(l)), l);
  }
}

// The threshold is read once per process, so every case runs in a fresh child process.
class ThresholdTest : public ::testing::Test {
 protected:
  // In the threadsafe style the child runs the test binary anew, so it does not inherit a
  // threshold the parent has already read.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

struct EnvCase {
  const char* name;
  const char* value;  // nullptr: unset
  LogLevel expected;
};

TEST_F(ThresholdTest, ReadFromLogLevel) {
  const EnvCase cases[] = {
      {"unset", nullptr, LogLevel::Info},   {"empty", "", LogLevel::Info},
      {"verbose", "verbose", LogLevel::Info}, {"leading space", " warn", LogLevel::Info},
      {"upper", "WARN", LogLevel::Warn},    {"mixed", "Warn", LogLevel::Warn},
      {"error", "error", LogLevel::Error},  {"trace", "trace", LogLevel::Trace},
      {"not utf-8", "tr\xff", LogLevel::Info},
  };
  for (const EnvCase& c : cases) {
    // An unset variable and an unrecognised value both end in Info, so only the case name shows
    // which of them failed.
    EXPECT_EXIT(
        {
          if (c.value) setenv("LOG_LEVEL", c.value, 1);
          else unsetenv("LOG_LEVEL");
          std::exit(static_cast<int>(max_level()));
        },
        ::testing::ExitedWithCode(static_cast<int>(c.expected)), "")
        << c.name;
  }
}

TEST_F(ThresholdTest, LaterChangesHaveNoEffect) {
  EXPECT_EXIT(
      {
        setenv("LOG_LEVEL", "error", 1);
        const LogLevel first = max_level();
        setenv("LOG_LEVEL", "trace", 1);
        std::exit(first == LogLevel::Error && max_level() == LogLevel::Error ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ThresholdTest, RecordsAtOrAboveTheThresholdPass) {
  EXPECT_EXIT(
      {
        setenv("LOG_LEVEL", "warn", 1);
        const bool ok = level_enabled(LogLevel::Warn) && level_enabled(LogLevel::Error) &&
                        !level_enabled(LogLevel::Info);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ThreadLabel, NamedUnnamedAndUnique) {
  EXPECT_TRUE(::testing::internal::RE::FullMatch(thread_label(), "main#[0-9]+")) << thread_label();

  std::string unnamed, named, renamed;
  // Each thread is joined before the next starts, so the system is free to reuse its own thread
  // id; the number in the label must differ all the same.
  std::thread([&] { unnamed = thread_label(); }).join();
  std::thread([&] {
    set_thread_name("worker");
    named = thread_label();
    set_thread_name("other");
    renamed = thread_label();
  }).join();

  // A thread without a name shows its number on both sides, as in 7#7.
  const std::string id = unnamed.substr(0, unnamed.find('#'));
  EXPECT_EQ(unnamed, id + "#" + id);
  EXPECT_TRUE(::testing::internal::RE::FullMatch(named, "worker#[0-9]+")) << named;
  // Renaming replaces the part before the # and keeps the number.
  EXPECT_EQ(renamed, "other" + named.substr(named.find('#')));
  EXPECT_NE(unnamed.substr(unnamed.find('#')), named.substr(named.find('#'))) << "ids are never reused";
}

}  // namespace
}  // namespace loglib
