/*
 * Checks how old logs are chosen and deleted: which names count as the program's own, where the
 * age limit falls, and what pruning leaves behind. The first two are tested as plain functions;
 * the Prune tests put files of a set age and size in a scratch folder and look at what survives.
 * Ages are relative to the fake clock, so results do not depend on the day of the run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "harness.h"

namespace loglib {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using std::chrono::hours;

// The date needs two-digit months, the time must be complete, and the number after it is optional
// but may not be an empty dash. The prefix must match from the first character and the name must
// end in .jsonl.
TEST(Retention, OwnNames) {
  struct Case {
    const char* name;
    bool own;
  } cases[] = {
      {"app-logs-2026-12-13.jsonl", true},
      {"app-logs-2026-12-13-T15-42-07.jsonl", true},
      {"app-logs-2026-12-13-T15-42-07-12.jsonl", true},
      {"app-logs-2026-12-13-T15-42-07-.jsonl", false},
      {"app-logs-2026-12-13-T15-42.jsonl", false},
      {"app-logs-2026-12-13.jsonl.bak", false},
      {"app-logs-2026-1-13.jsonl", false},
      {"app-logs-notes.jsonl", false},
      {"other-logs-2026-12-13.jsonl", false},
      {"xapp-logs-2026-12-13.jsonl", false},
      {"notes.jsonl.1", false},
      {"app-logs-2026-12-13", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_own_log_name(c.name, "app"), c.own) << c.name;
}

TEST(Retention, CutoffSaturates) {
  using Tp = std::chrono::system_clock::time_point;
  const Tp now = std::chrono::system_clock::from_time_t(1'800'000'000);
  EXPECT_EQ(retention_cutoff(now, 0), now);
  EXPECT_EQ(retention_cutoff(now, 2), now - hours(48));
  EXPECT_EQ(retention_cutoff(now, std::numeric_limits<std::uint64_t>::max()), Tp::min());
  // A billion days is 8.64e22 nanoseconds, while a signed 64-bit tick count ends near 9.2e18, so a
  // plain subtraction would overflow.
  EXPECT_EQ(retention_cutoff(now, 1'000'000'000), Tp::min());
  EXPECT_EQ(retention_cutoff(Tp::min(), 1), Tp::min());
}

class Prune : public ScratchDir {
 protected:
  // Own log files, oldest first: name, age in days, size.
  void make(const std::string& name, int age_days, std::size_t size) {
    write(dir_ + "/" + name, std::string(size, 'x'));
    // Must follow the write, which sets the modification time to the real present.
    touch(dir_ + "/" + name, clock_->get() - hours(24 * age_days));
  }
};

// The four files hold 400 bytes. With a limit of 250, deleting a leaves 300 and deleting b leaves
// 200, which fits. With 150, c has to go too, because d's 100 bytes count: 200 is still too much.
// d itself stays even when the limit is 0. With 4 days, a (12) and b (8) are too old and c (1) is
// not.
TEST_F(Prune, ByAgeThenBySizeOldestFirst) {
  struct Case {
    const char* name;
    std::uint64_t days;
    std::uint64_t max_total;
    const char* remaining;
  } cases[] = {
      {"NothingToDo", 30, 1000, "a\nb\nc\nd\n"},
      {"AgeDeletesOlderThanCutoff", 4, 1000, "c\nd\n"},
      {"ZeroDaysDeletesAllButTheLiveFile", 0, 1000, "d\n"},
      {"SizeDeletesOldestFirst", 30, 250, "c\nd\n"},
      {"ZeroTotalDeletesAllButTheLiveFile", 30, 0, "d\n"},
      {"LiveFileCountsTowardsTheTotal", 30, 150, "d\n"},
      {"HugeRetentionKeepsEverything", std::numeric_limits<std::uint64_t>::max(), 1000, "a\nb\nc\nd\n"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path(), ec);
    make("app-logs-2026-12-01.jsonl", 12, 100);            // a
    make("app-logs-2026-12-05-T10-00-00.jsonl", 8, 100);   // b
    make("app-logs-2026-12-12.jsonl", 1, 100);              // c
    make("app-logs-2026-12-13.jsonl", 0, 100);              // d, being written
    prune_old_logs(dir_, c.days, c.max_total, ctx(), dir_ + "/app-logs-2026-12-13.jsonl");
    std::string got;
    for (const auto& [name, letter] :
         std::vector<std::pair<std::string, std::string>>{{"app-logs-2026-12-01.jsonl", "a"},
                                                          {"app-logs-2026-12-05-T10-00-00.jsonl", "b"},
                                                          {"app-logs-2026-12-12.jsonl", "c"},
                                                          {"app-logs-2026-12-13.jsonl", "d"}}) {
      if (fs::exists(dir_ + "/" + name)) got += letter + "\n";
    }
    EXPECT_EQ(got, c.remaining) << c.name;
  }
}

TEST_F(Prune, UnreadableDirectoryIsIgnored) {
  // Passes if the call returns without throwing.
  prune_old_logs(dir_ + "/missing", 0, 0, ctx(), "");
  SUCCEED();
}

TEST_F(Prune, ExpiredFileThatCannotBeDeletedIsReported) {
  // Neither file exists on disk. The first is past the one-day cutoff, so its deletion fails and
  // is reported, yet its entry still leaves the list; the second is newer and is not touched,
  // hence a single message.
  std::vector<LogFileInfo> files = {
      {dir_ + "/gone-logs-2026-01-01.jsonl", clock_->get() - hours(24 * 10), 5},
      {dir_ + "/fresh", clock_->get(), 5},
  };
  ::testing::internal::CaptureStderr();
  delete_expired_logs(files, clock_->get() - hours(24));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "failed to delete old log file: No such file or directory\n");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, dir_ + "/fresh");
}

}  // namespace
}  // namespace loglib
