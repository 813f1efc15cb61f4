#include "fuzzy/fuzzy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzy {
namespace {

TEST(FuzzySubsequence, Table) {
  struct Case {
    const char* pattern;
    const char* candidate;
    bool expected;
  };
  const Case cases[] = {
      {"", "", true},
      {"", "anything", true},
      {"a", "", false},
      {"ABC", "a-b-c", true},
      {"cab", "abc", false},
      {"aa", "a", false},
      {"aa", "banana", true},
      {"opf", "Open File", true},
      // U+0130 folds to "i" + U+0307 on either side.
      {"\xC4\xB0", "i\xCC\x87", true},
      {"i\xCC\x87", "\xC4\xB0", true},
      {"\xC4\xB0", "i", false},
      {"i", "\xC4\xB0", true},
      // Without context a capital sigma is always the medial σ, never the final ς.
      {"\xCE\xA3", "\xCF\x83", true},
      {"\xCF\x82", "\xCE\xA3", false},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9 ", true},  // Été in été
      {"\xD0\x96", "\xD0\xB6", true},                       // Cyrillic Ж in ж
      // Bytes that are not UTF-8 match themselves and nothing else.
      {"\xFF", "a\xFF", true},
      {"\xFF", "\xFE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_subsequence(c.pattern, c.candidate), c.expected) << c.pattern << " in " << c.candidate;
}

TEST(FuzzyScore, Table) {
  struct Case {
    std::string candidate;
    std::string pattern;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {"", "", 0},
      {"abc", "", 0},
      {"", "a", std::nullopt},
      {"abc", "abc", 10000},
      {"Hello", "ELL", 9999},
      {"a_b_c", "abc", 298},
      {"\xC3\xA9xy", "xy", 9998},  // é takes two bytes
      {"abc", "abd", std::nullopt},
      {"abc", "cb", std::nullopt},  // no b after the c
      // Gaps of 100 bytes and more add nothing, but the character still has to be there.
      {"a" + std::string(150, '-') + "b", "ab", 100},
      {"a" + std::string(99, '-') + "b", "ab", 101},
      // A capital sigma at a word's end lower-cases to the final ς in the whole-text view.
      {"\xCE\x9F\xCE\xA3", "\xCF\x82", 9998},
      {"\xCE\x9F\xCE\xA3", "\xCF\x83", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(score(c.candidate, c.pattern), c.expected) << c.candidate << " / " << c.pattern;
}

TEST(FuzzyScore, HitFarIntoTheTextGoesNegative) {
  const std::string far = std::string(12000, 'x') + "needle";
  EXPECT_EQ(score(far, "needle"), -2000);
  const std::string edge = std::string(10000, 'x') + "needle";
  EXPECT_EQ(score(edge, "needle"), 0);
}

TEST(FuzzyScore, LongPatternCanOutscoreASubstringHit) {
  // 120 pattern characters, each right after the previous one in the candidate, except that the
  // candidate interleaves a separator every character so no contiguous hit exists.
  std::string pattern, candidate;
  for (int i = 0; i < 120; ++i) {
    pattern += static_cast<char>('a' + i % 26);
    candidate += static_cast<char>('a' + i % 26);
    candidate += '.';
  }
  EXPECT_EQ(score(candidate, pattern), 100 + 119 * 99);
}

TEST(FuzzyEditDistance, Table) {
  struct Case {
    std::string query;
    std::vector<std::string> candidates;
    std::optional<size_t> best_index;
    size_t distance;
  };
  const Case cases[] = {
      {"open file", {"file open", "open files", "open file"}, 2, 0},
      {"open file", {"file open", "open files"}, 1, 1},
      {"open file", {"file open"}, 0, 2},
      {"x", {"a b", "c d"}, 0, 2},
      {"open file", {}, std::nullopt, 0},
      {"   ", {"a b c", "d"}, 1, 1},
      {"Open", {"open"}, 0, 1},
      // Unicode white space splits words too (ideographic space, no-break space).
      {"open\xE3\x80\x80" "file", {"open file", "openfile"}, 0, 0},
      {"a\xC2\xA0" "b", {"a b"}, 0, 0},
      {"\tsave  all\n", {"save all"}, 0, 0},
  };
  for (const Case& c : cases) {
    const auto got = edit_distance(c.query, std::span<const std::string>(c.candidates));
    if (!c.best_index) {
      EXPECT_FALSE(got.has_value()) << c.query;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.query;
    // The result is a view of the caller's own text, not a copy.
    EXPECT_EQ(got->candidate.data(), c.candidates[*c.best_index].data()) << c.query;
    EXPECT_EQ(got->distance, c.distance) << c.query;
  }
}

TEST(FuzzyEditDistance, ViewsAndLongInputs) {
  // Thousands of words on both sides: two rows of counters, not a square table.
  std::string a, b;
  for (int i = 0; i < 4000; ++i) {
    a += 'w';
    a += std::to_string(i);
    a += ' ';
    b += 'w';
    b += std::to_string(i + (i % 3 == 0 ? 1 : 0));
    b += ' ';
  }
  const std::string_view views[] = {b, a};
  const auto got = edit_distance(a, std::span<const std::string_view>(views));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->candidate.data(), a.data());
  EXPECT_EQ(got->distance, 0u);
  const auto only_b = edit_distance(a, std::span<const std::string_view>(views, 1));
  ASSERT_TRUE(only_b.has_value());
  EXPECT_EQ(only_b->distance, 1334u);
}

}  // namespace
}  // namespace fuzzy
