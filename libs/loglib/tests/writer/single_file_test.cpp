/*
 * Checks the log writer's single-file mode: lines are appended to one path, and a file over the
 * limit becomes the .old file, replacing the one before. Also covers what happens when the file or
 * its folder cannot be made, or no mode is set: lines then go to standard error. Each test sends
 * lines through a Writer and waits for it before comparing contents.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace loglib {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;
using testing::Writer;

class SingleFile : public ScratchDir {
 protected:
  LogConfig config(std::uint64_t max_bytes) const {
    LogConfig c;
    c.max_file_bytes = max_bytes;
    // The mode set last wins, so with_file overrides the directory given before it.
    return c.with_dir("ignored").with_file(path());
  }
  std::string path() const { return dir_ + "/app.jsonl"; }
};

TEST_F(SingleFile, RotatesBeforeTheLineThatFindsTheCountAboveTheLimit) {
  const std::string a(60, 'a'), b(60, 'b'), c(60, 'c');
  Writer w(config(100), ctx());
  ASSERT_TRUE(w.line(a));  // count 61
  ASSERT_TRUE(w.line(b));  // 122: above 100, but the check comes before the next line
  ASSERT_TRUE(w.line(c));
  w.close();
  EXPECT_EQ(read(path() + ".old"), a + "\n" + b + "\n");
  EXPECT_EQ(read(path()), c + "\n");
}

// Two lines make 2 * 61 = 122, equal to the limit and not above it, so the third still goes into
// the same file: 183 bytes.
TEST_F(SingleFile, ExactlyAtTheLimitDoesNotRotate) {
  Writer w(config(122), ctx());
  for (char ch : {'a', 'b', 'c'}) ASSERT_TRUE(w.line(std::string(60, ch)));
  w.close();
  EXPECT_FALSE(fs::exists(path() + ".old"));
  EXPECT_EQ(read(path()).size(), 183u);
}

TEST_F(SingleFile, DefaultLimitNeverRotates) {
  LogConfig c = LogConfig{}.with_file(path());  // max_file_bytes left at its default
  Writer w(c, ctx());
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(w.line(std::string(100, 'x')));
  w.close();
  EXPECT_FALSE(fs::exists(path() + ".old"));
  EXPECT_EQ(read(path()).size(), 50u * 101u);
}

TEST_F(SingleFile, OversizedFileAtStartRotatesFirstAndOldIsReplaced) {
  // 201 bytes with the newline. The count starts from the size already on disk, so the very first
  // line finds it above 100 and rotates.
  write(path(), std::string(200, 'x') + "\n");
  write(path() + ".old", "older generation\n");
  Writer w(config(100), ctx());
  ASSERT_TRUE(w.line("new"));
  w.close();
  EXPECT_EQ(read(path() + ".old"), std::string(200, 'x') + "\n");
  EXPECT_EQ(read(path()), "new\n");
}

TEST_F(SingleFile, AppendsAndCreatesMissingDirectories) {
  LogConfig c = config(1 << 20).with_file(dir_ + "/a/b/app.jsonl");
  write(dir_ + "/keep.jsonl", "");
  {
    Writer w(c, ctx());
    ASSERT_TRUE(w.line("one"));
  }
  {
    // The first writer was joined at the end of its block, so this one opens a finished file and
    // must append to it.
    Writer w(c, ctx());
    ASSERT_TRUE(w.line("two"));
  }
  EXPECT_EQ(read(dir_ + "/a/b/app.jsonl"), "one\ntwo\n");
}

TEST_F(SingleFile, FlushWritesEverythingSentBefore) {
  Writer w(config(1 << 20), ctx());
  std::string expected;
  for (int i = 0; i < 5; ++i) {
    const std::string line = "line " + std::to_string(i);
    ASSERT_TRUE(w.line(line));
    expected += line + "\n";
  }
  // Small lines stay in the write buffer until a flush.
  w.flush();
  EXPECT_EQ(read(path()), expected);
  // A burst larger than the buffer reaches the file in order.
  for (int i = 0; i < 200; ++i) {
    const std::string line = std::string(37, 'z') + std::to_string(i);
    ASSERT_TRUE(w.line(line));
    expected += line + "\n";
  }
  w.flush();
  EXPECT_EQ(read(path()), expected);
}

TEST_F(SingleFile, UnopenableFileFallsBackToStandardError) {
  fs::create_directories(path());  // a directory where the file should be
  ::testing::internal::CaptureStderr();
  {
    Writer w(config(100), ctx());
    ASSERT_TRUE(w.line("kept anyway"));
    // Joins the writer thread before the capture ends; otherwise its output could come too late to
    // be seen.
    w.close();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "failed to open log file " + path() + ": Is a directory\nkept anyway\n");
}

TEST_F(SingleFile, UncreatableDirectoryIsReported) {
  // A regular file as a parent makes it impossible to create the folder below it.
  write(dir_ + "/plain", "a file, not a directory");
  LogConfig c = config(100).with_file(dir_ + "/plain/sub/app.jsonl");
  ::testing::internal::CaptureStderr();
  {
    Writer w(c, ctx());
    ASSERT_TRUE(w.line("x"));
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Only the start is compared, because the system's reason follows it; rfind from position 0
  // matches nowhere else.
  EXPECT_EQ(err.rfind("failed to create log directory " + dir_ + "/plain/sub: ", 0), 0u) << err;
  EXPECT_NE(err.find("x\n"), std::string::npos) << "lines still go to standard error";
}

TEST_F(SingleFile, NoModeWritesLinesToStandardError) {
  ::testing::internal::CaptureStderr();
  {
    Writer w(LogConfig{}, ctx());
    ASSERT_TRUE(w.line("a"));
    // A flush has to return in this mode too, though there is no file to write out.
    w.flush();
    ASSERT_TRUE(w.line("b"));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "a\nb\n");
}

}  // namespace
}  // namespace loglib
