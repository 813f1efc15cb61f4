/*
 * Checks reading the newest lines of a log within a byte budget, from the splitting of text up to
 * a current file continued by its rotated .old file. tail_lines walks one file backwards in chunks
 * and returns the lines newest first with the bytes used; tail subtracts that total from the
 * budget and spends the rest on the older file. The fixture gives each test a directory of its
 * own.
 */
#include "loglib/tail.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace loglib {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(SplitLines, KeepsTheEmptyLastPiece) {
  using Views = std::vector<std::string_view>;
  // The number of pieces is one more than the number of line feeds, and a carriage return stays
  // with its line.
  EXPECT_EQ(split_lines(""), Views{""});
  EXPECT_EQ(split_lines("a"), Views{"a"});
  EXPECT_EQ(split_lines("a\n"), (Views{"a", ""}));
  EXPECT_EQ(split_lines("\n\nb\r\n"), (Views{"", "", "b\r", ""}));
}

class Tail : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "loglib-tail-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string dir_;
};

// Line feeds are not counted. With budget 5, z costs 1 and the 11-byte line before it does not fit
// in the remaining 4, so the walk ends although x would fit. Invalid bytes are counted after
// replacement: two of them become 6 bytes, and ok makes 8.
TEST_F(Tail, OneFile) {
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t budget;
    Lines lines;
    std::uint64_t total;
  } cases[] = {
      {"ZeroBudgetReadsNothing", "a\nb\n", 0, {}, 0},
      {"EmptyFile", "", 100, {}, 0},
      {"NewestFirst", "one\ntwo\nthree", 100, {"three", "two", "one"}, 11},
      {"BlankLinesCostNothing", "a\n\n   \n\t\nb\n\n", 2, {"b", "a"}, 2},
      {"ExactFit", "aa\nbb\n", 4, {"bb", "aa"}, 4},
      {"LineThatDoesNotFitEndsTheWalk", "x\nlonger line\nz\n", 5, {"z"}, 1},
      {"CarriageReturnsStay", "a\r\nb\r\n", 10, {"b\r", "a\r"}, 4},
      {"InvalidUtf8Replaced", "ok\n\xff\xfe\n", 100, {"\xEF\xBF\xBD\xEF\xBF\xBD", "ok"}, 8},
  };
  for (const Case& c : cases) {
    base::Result<TailResult> got = tail_lines(file("log.jsonl", c.content), c.budget);
    ASSERT_TRUE(got) << c.name << ": " << got.error();
    EXPECT_EQ(got.value().lines, c.lines) << c.name;
    EXPECT_EQ(got.value().total, c.total) << c.name;
  }
}

TEST_F(Tail, LineAcrossTheChunkBoundaryComesBackWhole) {
  // The last chunk starts inside "middle...", so it must be carried into the earlier chunk.
  const std::string middle = "m" + std::string(100, 'x');
  // With its line feed this is 49 bytes short of a chunk, so the last chunk also holds the line
  // feed and final 48 bytes of middle.
  const std::string last(kTailChunkBytes - 50, 'z');
  const std::string first(kTailChunkBytes, 'f');
  const std::string path = file("big.jsonl", first + "\n" + middle + "\n" + last + "\n");
  base::Result<TailResult> got = tail_lines(path, last.size() + middle.size());
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value().lines, (Lines{last, middle}));

  // The walk ended on the first line inside a chunk that is not the file's first: the total
  // says the budget is used up, so no older file would be read.
  base::Result<TailResult> more = tail_lines(path, last.size() + middle.size() + 10);
  ASSERT_TRUE(more);
  EXPECT_EQ(more.value().lines, (Lines{last, middle}));
  EXPECT_EQ(more.value().total, last.size() + middle.size() + 10);
}

TEST_F(Tail, HugeLineWithoutLineFeedsIsNotCarriedThroughTheFile) {
  const std::string path = file("one-line.jsonl", std::string(8 * kTailChunkBytes, 'q') + "\nlast\n");
  base::Result<TailResult> got = tail_lines(path, 100);
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value().lines, Lines{"last"});
  // The line returned takes only 4 bytes, but the total is the full budget.
  EXPECT_EQ(got.value().total, 100u);
}

TEST_F(Tail, WithTheRotatedFile) {
  // With budget 4, c1 leaves 2 bytes, enough for o2 alone. In CurrentEndedInItsFirstChunk the
  // total stays 1, so the old file still gets 2 bytes and o follows c, with the big line missing
  // between them.
  struct Case {
    const char* name;
    const char* current;  // nullptr: missing
    const char* old;      // nullptr: missing
    std::uint64_t budget;
    Lines lines;
  } cases[] = {
      {"MissingCurrentReadsOld", nullptr, "o1\no2\n", 100, {"o2", "o1"}},
      {"OldAfterCurrent", "c1\n", "o1\no2\n", 100, {"c1", "o2", "o1"}},
      {"OldGetsWhatIsLeft", "c1\n", "o1\no2\n", 4, {"c1", "o2"}},
      {"BudgetUsedUp", "c1\nc2\n", "o1\n", 4, {"c2", "c1"}},
      {"CurrentEndedInItsFirstChunk", "big line\nc\n", "o\n", 3, {"c", "o"}},
      {"NeitherExists", nullptr, nullptr, 100, {}},
  };
  for (const Case& c : cases) {
    // Each case has its own file name, so files written by an earlier case cannot stand in for a
    // missing one.
    const std::string path = dir_ + "/" + c.name + ".jsonl";
    if (c.current) file(std::string(c.name) + ".jsonl", c.current);
    if (c.old) file(std::string(c.name) + ".jsonl.old", c.old);
    base::Result<std::vector<std::string>> got = tail(path, c.budget);
    ASSERT_TRUE(got) << c.name << ": " << got.error();
    EXPECT_EQ(got.value(), c.lines) << c.name;
  }
}

// A missing file is an error from tail_lines, while tail takes it as having no lines, as
// NeitherExists shows.
TEST_F(Tail, ErrorsOtherThanMissingAreReturned) {
  base::Result<std::vector<std::string>> got = tail(dir_, 100);  // a directory
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Is a directory");
  base::Result<TailResult> missing = tail_lines(dir_ + "/nope", 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace loglib
