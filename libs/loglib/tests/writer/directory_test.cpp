/*
 * Checks the log writer's directory mode: one file per local day, moved aside under a timestamped
 * name once it outgrows the limit, and old files pruned at startup. Lines are written on another
 * thread, so a test closes or flushes the Writer before reading files. The clock stands still
 * unless a test moves it, which makes the expected names exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace loglib {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using testing::utc;
using testing::Writer;

class Directory : public ScratchDir {
 protected:
  // The mode set last wins, so with_dir overrides the file name given before it.
  LogConfig config(std::uint64_t max_bytes) const {
    LogConfig c;
    c.max_file_bytes = max_bytes;
    c.retention_days = 30;
    c.max_total_bytes = 1 << 30;
    return c.with_file("ignored").with_dir(dir_);
  }
};

TEST_F(Directory, FileNamedByPrefixAndLocalDate) {
  EXPECT_EQ(current_log_path(config(100), ctx()), dir_ + "/app-logs-2026-12-13.jsonl");
  // The local date, not the UTC one.
  setenv("TZ", "EST5", 1);
  tzset();
  // 03:00 UTC on the 14th is 22:00 on the 13th in EST5, so a UTC date would show up as the 14th.
  clock_->set(utc(2026, 12, 14, 3, 0, 0));
  EXPECT_EQ(current_log_path(config(100), ctx()), dir_ + "/app-logs-2026-12-13.jsonl");
  // The directory is created.
  EXPECT_EQ(current_log_path(config(100).with_dir(dir_ + "/new/sub"), ctx()),
            dir_ + "/new/sub/app-logs-2026-12-13.jsonl");
  EXPECT_TRUE(fs::is_directory(dir_ + "/new/sub"));
}

TEST_F(Directory, SizeRotationMovesTheFileAsideWithTheTime) {
  const std::string a(60, 'a'), b(60, 'b'), c(60, 'c');
  Writer w(config(100), ctx());
  ASSERT_TRUE(w.line(a));
  ASSERT_TRUE(w.line(b));
  // The count is now 61 + 61 = 122, above 100, so this line moves the file aside and starts a new
  // one.
  ASSERT_TRUE(w.line(c));
  w.close();
  EXPECT_EQ(listing(), "app-logs-2026-12-13-T15-42-07.jsonl\napp-logs-2026-12-13.jsonl\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13-T15-42-07.jsonl"), a + "\n" + b + "\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13.jsonl"), c + "\n");
}

// With its newline each of the first three lines exceeds 10 bytes, so each line after them
// rotates. The clock stands still, so the names would collide without the -1 and -2.
TEST_F(Directory, RotationsWithinOneSecondKeepEveryFile) {
  Writer w(config(10), ctx());
  for (const char* line : {"first line", "second line", "third line", "fourth"}) ASSERT_TRUE(w.line(line));
  w.close();
  EXPECT_EQ(listing(),
            "app-logs-2026-12-13-T15-42-07-1.jsonl\n"
            "app-logs-2026-12-13-T15-42-07-2.jsonl\n"
            "app-logs-2026-12-13-T15-42-07.jsonl\n"
            "app-logs-2026-12-13.jsonl\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13-T15-42-07.jsonl"), "first line\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13-T15-42-07-1.jsonl"), "second line\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13-T15-42-07-2.jsonl"), "third line\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13.jsonl"), "fourth\n");
}

TEST_F(Directory, FirstLineAfterMidnightStartsTheNewDay) {
  clock_->set(utc(2026, 12, 13, 23, 59, 59));
  Writer w(config(100), ctx());
  ASSERT_TRUE(w.line(std::string(90, 'a')));
  // The writer reads the clock on its own thread; without this wait the first line could be
  // handled after the change and land in the new day.
  w.flush();
  clock_->set(utc(2026, 12, 14, 0, 0, 1));
  // The count restarts with the new file, so this one does not rotate it.
  ASSERT_TRUE(w.line(std::string(90, 'b')));
  // The new file holds 91 bytes; with the 91 of the day before carried over, the count would be
  // 182 and rotate here.
  ASSERT_TRUE(w.line("c"));
  w.close();
  EXPECT_EQ(listing(), "app-logs-2026-12-13.jsonl\napp-logs-2026-12-14.jsonl\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13.jsonl"), std::string(90, 'a') + "\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-14.jsonl"), std::string(90, 'b') + "\nc\n");
}

TEST_F(Directory, StartupRetentionSparesForeignFilesAndTheCurrentFile) {
  const auto now = clock_->get();
  // 40 days is past the 30-day retention, and the zero total set below condemns what age would
  // spare, so a survivor owes it to its name or to being the current file.
  const auto old = now - std::chrono::hours(24 * 40);
  for (const char* name : {"app-logs-2026-10-01.jsonl", "app-logs-2026-10-02-T01-02-03.jsonl",
                           "app-logs-2026-12-13.jsonl", "notes.jsonl.bak", "other-logs-2026-10-01.jsonl",
                           "app-logs-notes.jsonl", "app-logs-2026-10-01.jsonl.txt"}) {
    write(dir_ + "/" + name, "old\n");
    touch(dir_ + "/" + name, old);
  }
  LogConfig c = config(1 << 20);
  c.max_total_bytes = 0;
  Writer w(c, ctx());
  ASSERT_TRUE(w.line("today"));
  w.close();
  EXPECT_EQ(listing(),
            "app-logs-2026-10-01.jsonl.txt\napp-logs-2026-12-13.jsonl\napp-logs-notes.jsonl\n"
            "notes.jsonl.bak\nother-logs-2026-10-01.jsonl\n");
  EXPECT_EQ(read(dir_ + "/app-logs-2026-12-13.jsonl"), "old\ntoday\n");
}

TEST_F(Directory, UnopenableFileEndsTheWriter) {
  fs::create_directories(dir_ + "/app-logs-2026-12-13.jsonl");
  ::testing::internal::CaptureStderr();
  Writer w(config(100), ctx());
  w.flush();  // returns once the writer is gone
  // Sent after the flush, because a line queued before the writer ended could still be accepted.
  base::Status sent = w.line("lost");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "failed to open log file: Is a directory\n");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "sending on a closed channel");
}

}  // namespace
}  // namespace loglib
