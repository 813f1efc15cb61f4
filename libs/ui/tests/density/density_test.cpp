// The density is fixed once per process, so every case runs in a child process of its own
// with the environment it needs; this process never reads the density itself.

#include "ui/density/density.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ui::density {
namespace {

void set_density(const std::optional<std::string>& value) {
  if (value) {
    ::setenv("UI_DENSITY", value->c_str(), 1);
  } else {
    ::unsetenv("UI_DENSITY");
  }
}

// Exits 0 when the child sees the expected density and sizes, 1 otherwise.
[[noreturn]] void check_in_child(const std::optional<std::string>& value, bool touch) {
  set_density(value);
  const bool ok = is_touch() == touch && touch_size(1.0f) == (touch ? 1.5f : 1.0f) && touch_size(2.0f) == 2.0f &&
                  touch_size(0.5f) == (touch ? 1.5f : 0.5f);
  std::_Exit(ok ? 0 : 1);
}

class DensityTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DensityTest, ValuesTable) {
  struct Case {
    std::optional<std::string> value;
    bool touch;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false}, {"touch", true},       {"Touch", false},       {" touch", false},
      {"touch ", false},     {"touchscreen", false}, {"", false},           {"normal", false},
      {"\xff\xfe", false},   {"touch\xff", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    EXPECT_EXIT(check_in_child(c.value, c.touch), ::testing::ExitedWithCode(0), "");
  }
}

[[noreturn]] void switch_after_first_use(const char* first, const char* later, bool touch) {
  ::setenv("UI_DENSITY", first, 1);
  const bool before = is_touch();
  ::setenv("UI_DENSITY", later, 1);
  const bool ok = before == touch && is_touch() == touch && touch_size(1.0f) == (touch ? 1.5f : 1.0f);
  std::_Exit(ok ? 0 : 1);
}

TEST_F(DensityTest, LaterChangesOfTheVariableHaveNoEffect) {
  EXPECT_EXIT(switch_after_first_use("touch", "normal", true), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(switch_after_first_use("normal", "touch", false), ::testing::ExitedWithCode(0), "");
}

[[noreturn]] void many_threads_agree() {
  ::setenv("UI_DENSITY", "touch", 1);
  std::vector<std::thread> threads;
  std::vector<char> seen(8, 0);
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = is_touch() ? 1 : 0; });
  for (std::thread& t : threads) t.join();
  for (char s : seen)
    if (s != 1) std::_Exit(1);
  std::_Exit(0);
}

TEST_F(DensityTest, ConcurrentFirstCallsAgree) {
  EXPECT_EXIT(many_threads_agree(), ::testing::ExitedWithCode(0), "");
}

TEST_F(DensityTest, ReadEnvReadsTheVariableAtEveryCall) {
  // read_env is the initialisation itself and keeps no state; only the accessors are fixed.
  ::setenv("UI_DENSITY", "touch", 1);
  EXPECT_TRUE(read_env());
  ::setenv("UI_DENSITY", "mouse", 1);
  EXPECT_FALSE(read_env());
  ::unsetenv("UI_DENSITY");
  EXPECT_FALSE(read_env());
}

}  // namespace
}  // namespace ui::density
