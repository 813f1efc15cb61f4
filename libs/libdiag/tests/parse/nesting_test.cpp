// Groups and frames nest by recursion; nesting is bounded so that a text of many thousands of
// headers fails with an error instead of exhausting the stack.
#include <gtest/gtest.h>

#include <string>

#include "libdiag/parse.h"
#include "parse/readers.h"

namespace {

using libdiag::parse::kMaxNesting;

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DiagParseNesting, DeepestAllowedLevelParses) {
  const std::string graph = repeat("g {\n", kMaxNesting) + "a\n" + repeat("}\n", kMaxNesting);
  EXPECT_TRUE(libdiag::parse::parse_diagram(graph).ok());
  const std::string seq = "seq\n" + repeat("loop {\n", kMaxNesting) + "A -> B: x\n" + repeat("}\n", kMaxNesting);
  EXPECT_TRUE(libdiag::parse::parse_diagram(seq).ok());
}

TEST(DiagParseNesting, TenThousandLevelsFailWithoutCrashing) {
  const struct {
    const char* name;
    std::string prefix;
    std::string header;
    const char* expected;
    std::string found;
  } cases[] = {
      {"graph_groups", "", "g {\n", "at most 256 nested groups", "g {"},
      {"sequence_frames", "seq\n", "loop {\n", "at most 256 nested frames", "loop {"},
  };
  for (const auto& c : cases) {
    const std::string text = c.prefix + repeat(c.header, 10000);
    auto d = libdiag::parse::parse_diagram_detailed(text);
    ASSERT_FALSE(d.ok()) << c.name;
    EXPECT_EQ(d.error().expected, c.expected) << c.name;
    EXPECT_EQ(d.error().found, c.found) << c.name;
    EXPECT_EQ(d.error().byte, c.prefix.size() + kMaxNesting * c.header.size()) << c.name;
  }
}

TEST(DiagParseNesting, ElsePartsCountAsLevels) {
  // Each level opens a frame whose else part holds the next level.
  std::string text = "seq\n";
  for (size_t i = 0; i < 10000; ++i) text += "alt {\n}\nelse {\n";
  auto d = libdiag::parse::parse_diagram_detailed(text);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().expected, "at most 256 nested frames");
}

TEST(DiagParseNesting, DeepTreeNeedsNoBound) {
  // The tree reader keeps open nodes in a list: depth costs no stack.
  std::string text = "tree\n";
  for (size_t i = 0; i < 600; ++i) text += std::string(i, ' ') + "n\n";
  auto d = libdiag::parse::parse_diagram(text);
  EXPECT_TRUE(d.ok());
}

}  // namespace
