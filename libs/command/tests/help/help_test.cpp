/*
 * Checks the exact help text of several command trees against golden strings. Each case is
 * compared twice, once as the string from help_text and once as the captured standard output of
 * Command::print_help, so layout and printing cannot drift apart.
 */
#include "command/help.h"

#include <gtest/gtest.h>

#include <string>

namespace command {
namespace {

// Underlined title as the help writes it.
std::string u(const std::string& s) { return "\x1b[4m" + s + "\x1b[0m"; }

// Builds a flag with multiple fixed to false, as help_text does not show it.
FlagMeta flag(std::string name, std::string short_name, std::string description, bool required,
              bool is_bool, std::string hint = "") {
  return FlagMeta{std::move(name), std::move(short_name), std::move(description), required, is_bool,
                  false, std::move(hint)};
}

TEST(Help, Underline) { EXPECT_EQ(underline("Title"), "\x1b[4mTitle\x1b[0m"); }

// One golden case. The name also becomes part of the test name, so it must be unique and hold only
// letters, digits and underscores.
struct HelpCase {
  const char* name;
  Command cmd;
  std::string expected;
};

// Keeps test names in ctest short: the case name instead of a byte dump.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpGolden : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpGolden, Layout) {
  const HelpCase& c = GetParam();
  // Compared first, so that a layout error shows up apart from a printing error.
  EXPECT_EQ(help_text(c.cmd), c.expected);
  ::testing::internal::CaptureStdout();
  c.cmd.print_help();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
}

// The expected strings spell out the padding. In the type hint case the names column is 6 wide
// (limit plus l), so out gets 3 spaces of padding and 2 of separation; <rows count> is 12 wide, so
// [value] gets 5 and 2. Generated descriptors have no description, so their rows end in spaces.
const HelpCase kCases[] = {
    {"RequiredAndBoolShareOneValueColumn",
     Command::handler("find", "Find things", RunFn{})
         .flag(flag("name", "n", "The name", true, false))
         .flag(flag("all", "a", "Everything", false, true)),
     u("find") + ": Find things\n" + u("Positional Arguments") + ": 0\n" + u("Arguments") + ":\n" +
         "-n --name  <value>  The name\n"
         "-a --all            Everything\n" +
         u("Subcommands") + ":\n  No subcommands available\n"},
    {"TypeHintsWidenTheColumnAndOptionalShowsBrackets",
     Command::handler("get", "Fetch", RunFn{})
         .flag(flag("limit", "l", "Row limit", false, false, "<rows count>"))
         .flag(flag("out", "", "Output", false, false))
         .with_args(1),
     u("get") + ": Fetch\n" + u("Positional Arguments") + ":\n  <arg1>  \n" + u("Arguments") + ":\n" +
         "-l --limit  <rows count>  Row limit\n"
         "- --out     [value]       Output\n" +
         u("Subcommands") + ":\n  No subcommands available\n"},
    {"GeneratedDescriptorsAreAligned",
     Command::handler("cp", "Copy", RunFn{}).with_optional_args(2, 8),
     u("cp") + ": Copy\n" + u("Positional Arguments") + ":\n" +
         "  <arg1>   \n  <arg2>   \n  <arg3>   \n  <arg4>   \n  <arg5>   \n"
         "  <arg6>   \n  <arg7>   \n  <arg8>   \n  <arg9>   \n  <arg10>  \n" +
         u("Arguments") + ":\n  No flags available\n" + u("Subcommands") + ":\n  No subcommands available\n"},
    {"GroupListsFullNames",
     Command::parent("app", "The app",
                     {Command::handler("deploy to production", "Ship it", RunFn{}),
                      Command::parent("list", "Show")}),
     u("app") + ": The app\n" + u("Positional Arguments") + ": 0\n" + u("Arguments") +
         ":\n  No flags available\n" + u("Subcommands") + ":\n" +
         "deploy to production: Ship it\n"
         "list                : Show\n"},
    {"EmptyGroup", Command::parent("none", ""),
     u("none") + ": \n" + u("Positional Arguments") + ": 0\n" + u("Arguments") +
         ":\n  No flags available\n" + u("Subcommands") + ":\n  No subcommands available\n"},
};

// Names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Help, HelpGolden, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace command
