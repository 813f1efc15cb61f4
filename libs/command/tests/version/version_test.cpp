/*
 * Runs a table of argument lists through print_version_if_asked and checks both its answer and
 * what it prints. Only a list of exactly one matching switch counts, compared with case and blanks
 * intact.
 */
#include "command/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace command {
namespace {

TEST(Version, AnswersOnlyAnExactSingleSwitch) {
  struct Case {
    std::vector<std::string> args;
    bool asked;
  } cases[] = {
      {{"--version"}, true},      {{"-V"}, true},           {{"-v"}, true},
      {{"--VERSION"}, false},     {{"-version"}, false},    {{"--version=1"}, false},
      {{"version"}, false},       {{" -v"}, false},         {{"-v "}, false},
      {{"--version", "-v"}, false}, {{"-v", "extra"}, false}, {{}, false},
      {{""}, false},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    const bool got = print_version_if_asked(c.args, "quarndesk", "0.3.0");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The label for failure messages shows the first argument only; an empty list has none, and
    // indexing it would be undefined.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(got, c.asked) << shown;
    // A refusal must print nothing at all, so the arguments can go on to normal parsing without
    // stray output.
    EXPECT_EQ(out, c.asked ? "quarndesk 0.3.0\n" : "") << shown;
  }
}

}  // namespace
}  // namespace command
