/*
 * Exercises BASE_TRY, which yields the value of a successful result and otherwise returns its
 * error from the enclosing function. Small helpers chain steps that can fail, and the tests check
 * that the first error ends the chain, that it arrives unchanged under another value type, and
 * that a move-only value can be taken out.
 */
#include "base/try.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace {

base::Result<int> half(int x) {
  if (x % 2 != 0) return base::Err("odd: " + std::to_string(x));
  return x / 2;
}

base::Status positive(int x) {
  if (x <= 0) return base::Err("not positive: " + std::to_string(x));
  return {};
}

// Halves twice, checking the value between: every step after the first error is skipped.
base::Result<int> quarter(int x, std::vector<std::string>& ran) {
  // Logged before the step is tried, so the list ends with the step that failed.
  ran.push_back("half");
  const int h = BASE_TRY(half(x));
  ran.push_back("positive");
  BASE_TRY(positive(h));
  ran.push_back("half again");
  return BASE_TRY(half(h)) + 0;
}

TEST(Try, PassesTheValueOnAndReturnsTheFirstError) {
  struct Case {
    int x;
    bool ok;
    int value;
    std::string error;
    std::vector<std::string> ran;
  };
  // For 6, half gives 3, which is positive, and the second half fails with "odd: 3". Input 3 gives
  // the same text from the first half, so only the list of steps tells the two apart.
  const Case cases[] = {
      {8, true, 2, "", {"half", "positive", "half again"}},
      {3, false, 0, "odd: 3", {"half"}},
      {0, false, 0, "not positive: 0", {"half", "positive"}},
      {6, false, 0, "odd: 3", {"half", "positive", "half again"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    std::vector<std::string> ran;
    const base::Result<int> r = quarter(c.x, ran);
    EXPECT_EQ(ran, c.ran);
    // Stops here on a mismatch, because the branches below read the value or the error as c.ok
    // says.
    ASSERT_EQ(r.ok(), c.ok);
    if (c.ok) EXPECT_EQ(*r, c.value);
    else EXPECT_EQ(r.error(), c.error);
  }
}

struct Position {
  int line = 0;
  bool operator==(const Position&) const = default;
};

base::Result<int, Position> digit(char c, int line) {
  if (c < '0' || c > '9') return base::Fail{Position{line}};
  return c - '0';
}

// A record error passes on as it is, into a Result of another value type.
base::Result<std::string, Position> digits_doubled(const std::string& text) {
  std::string out;
  // For "12x4" the loop appends "2" and "4", then x at index 2 returns Position{2} and the partial
  // text is dropped.
  for (size_t i = 0; i < text.size(); ++i) out += std::to_string(2 * BASE_TRY(digit(text[i], static_cast<int>(i))));
  return out;
}

TEST(Try, RecordErrorsPassOnUnchanged) {
  EXPECT_EQ(*digits_doubled("123"), "246");
  const auto bad = digits_doubled("12x4");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), Position{2});
}

base::Result<std::unique_ptr<int>> boxed(int x) {
  if (x < 0) return base::Err("negative");
  return std::make_unique<int>(x);
}

base::Result<int> unboxed(int x) {
  // A unique_ptr cannot be copied, so this compiles only if the macro moves the value out.
  std::unique_ptr<int> p = BASE_TRY(boxed(x));
  return *p;
}

TEST(Try, MovesAMoveOnlyValueOut) {
  EXPECT_EQ(*unboxed(7), 7);
  EXPECT_EQ(unboxed(-1).error(), "negative");
}

}  // namespace
