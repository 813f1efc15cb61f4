#include "base/result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

base::Result<int> half(int x) {
  if (x % 2 != 0) return base::Err("odd: " + std::to_string(x));
  return x / 2;
}

TEST(Result, CarriesValueOrError) {
  auto even = half(8);
  ASSERT_TRUE(even.ok());
  EXPECT_EQ(*even, 4);
  auto odd = half(3);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "odd: 3");
  EXPECT_EQ(odd.value_or(-1), -1);
}

TEST(Result, VoidResult) {
  base::Status ok;
  EXPECT_TRUE(ok.ok());
  base::Status bad = base::Err("nope");
  EXPECT_EQ(bad.error(), "nope");
}

TEST(ResultDeathTest, ValueOfErrorIsFatal) {
  auto odd = half(3);
  EXPECT_DEATH((void)odd.value(), "Result::value on an error");
}

}  // namespace
