/*
 * Checks what parse makes of argument lists on small command trees: either the path, positional
 * arguments and flag map, or the exact error. Most inputs sit in a table that drives one
 * parameterized test, which builds the tree, parses, and compares both sides as text. Separate
 * tests cover a missing required flag and help requests, where the printed text matters as well,
 * and strip_first. Because parse can write help to stdout, its calls here stand between a capture
 * and the matching release.
 */
#include "command/parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "command/debug.h"
#include "command/help.h"
#include "trees.h"

namespace command {
namespace {

using testing::extra_tool;
using testing::group_tree;
using testing::multi_tool;
using testing::simple_tool;

using Expected = std::variant<ParsedCommand, CommandError>;

// One table row. The tree is held as a function, so the Command is built when the test runs and
// not while the static table is being initialized.
struct ParseCase {
  const char* name;
  std::function<Command()> tree;
  std::vector<std::string> args;
  Expected expected;
};

// Names an error is expected to list, in the order the trees declare them; a subcommand appears
// under its key, so "deploy to production" is "deploy". These vectors must stay above kCases,
// whose initializer copies them: globals in one source file are initialized in order of
// definition.
const std::vector<std::string> kAppKeys = {"deploy", "remote", "empty"};
const std::vector<std::string> kDeployFlags = {"target", "force"};
const std::vector<std::string> kToolFlags = {"number", "verbose", "output"};

// Renders either alternative as text, so that a mismatch prints readable values. Flag entries are
// sorted first, which keeps the text independent of the iteration order of FlagMap.
std::string show(const Expected& e) {
  if (const auto* err = std::get_if<CommandError>(&e)) return debug_string(*err);
  const auto& p = std::get<ParsedCommand>(e);
  std::string out = "path=[";
  for (const auto& s : p.path) out += s + ",";
  out += "] positional=[";
  for (const auto& s : p.positional) out += "'" + s + "',";
  out += "] flags={";
  std::vector<std::string> keys;
  for (const auto& [k, v] : p.flags) {
    // A flag n with the value 1 becomes 'n':['1',]. A flag without values becomes 'f':[], which
    // stays distinct from one holding a single empty value, 'f':['',].
    std::string entry = "'" + k + "':[";
    for (const auto& s : v) entry += "'" + s + "',";
    keys.push_back(entry + "]");
  }
  std::sort(keys.begin(), keys.end());
  for (const auto& k : keys) out += k + " ";
  return out + "}";
}

// Keeps test names in ctest short: the case name instead of a byte dump.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesExpectedResult) {
  const ParseCase& c = GetParam();
  const Command root = c.tree();
  ::testing::internal::CaptureStdout();
  // Help that parse prints is captured and dropped, since the table compares results only.
  Outcome<ParsedCommand> got = parse(c.args, root);
  ::testing::internal::GetCapturedStdout();
  const Expected actual = got ? Expected(got.value()) : Expected(got.error());
  EXPECT_EQ(show(actual), show(c.expected));
}

ParsedCommand parsed(std::vector<std::string> path, std::vector<std::string> positional,
                     FlagMap flags = {}) {
  return ParsedCommand{std::move(path), std::move(positional), std::move(flags)};
}

// Each row gives name, tree, arguments and expected result. In ShortAndLongFormsMirrored, "-t"
// consumes "prod", "x" is left as the one positional argument and "--force" consumes nothing; both
// flags are then expected under both names, so two flags make four entries. WrongArgumentCount
// holds the command, the required count and the given count: TooManyOptional expects 0 and 3,
// although the tool takes up to two optional arguments. Unknown flags are reported without their
// leading dashes, so "-5" becomes "5" and "--" becomes an empty name.
const ParseCase kCases[] = {
    {"EmptyArgsOnGroupNeedSubcommand", group_tree, {}, MissingSubcommand{"app", kAppKeys}},
    {"SubcommandSelectedByFirstWordOfName", group_tree, {"deploy", "x"}, parsed({"deploy"}, {"x"})},
    {"FlagBeforeSubcommandStopsThePath", group_tree, {"-f", "deploy"}, MissingSubcommand{"app", kAppKeys}},
    {"SubcommandKeysAreCaseSensitive", group_tree, {"Deploy"}, UnknownSubcommand{"Deploy", "app", kAppKeys}},
    {"EmptyArgumentIsASubcommandName", group_tree, {""}, UnknownSubcommand{"", "app", kAppKeys}},
    {"TwoLevelPath", group_tree, {"remote", "add", "a", "b"}, parsed({"remote", "add"}, {"a", "b"})},
    {"UnknownNestedSubcommand", group_tree, {"remote", "nope"},
     UnknownSubcommand{"nope", "remote", {"add", "list"}}},
    {"ParentWithoutSubcommandsTakesNoArguments", group_tree, {"empty", "x"},
     WrongArgumentCount{"empty", 0, 1}},
    {"ParentWithoutSubcommandsParses", group_tree, {"empty"}, parsed({"empty"}, {})},
    {"HelpLaterIsAnOrdinaryFlag", group_tree, {"deploy", "x", "--help"},
     UnknownFlag{"help", "deploy to production", kDeployFlags}},
    {"TooFewPositional", group_tree, {"deploy"}, WrongArgumentCount{"deploy to production", 1, 0}},
    {"TooManyPositional", group_tree, {"deploy", "a", "b"}, WrongArgumentCount{"deploy to production", 1, 2}},
    {"ShortAndLongFormsMirrored", group_tree, {"deploy", "-t", "prod", "x", "--force"},
     parsed({"deploy"}, {"x"}, {{"t", {"prod"}}, {"target", {"prod"}}, {"force", {}}, {"f", {}}})},
    {"ShortFormWinsWhenBothGiven", simple_tool, {"--number", "2", "-n", "1"},
     parsed({}, {}, {{"n", {"1"}}, {"number", {"1"}}})},
    {"RepeatedFlagKeepsLastValue", simple_tool, {"-n", "1", "-n", "2"},
     parsed({}, {}, {{"n", {"2"}}, {"number", {"2"}}})},
    {"RootHandlerWithNoArguments", simple_tool, {}, parsed({}, {})},
    {"JoinedValueIsNotSplit", simple_tool, {"--number=3"}, UnknownFlag{"number=3", "tool", kToolFlags}},
    {"NegativeNumberIsAFlag", simple_tool, {"-n", "-5"}, UnknownFlag{"5", "tool", kToolFlags}},
    {"LoneDashDoesNotMatchAFlagWithoutShortName", simple_tool, {"-"}, UnknownFlag{"", "tool", kToolFlags}},
    {"TooManyOptional", simple_tool, {"a", "b", "c"}, WrongArgumentCount{"tool", 0, 3}},
    {"ExtraArgsKeepUnknownDashArguments", extra_tool, {"--x", "-l", "3", "a"},
     parsed({}, {"--x", "a"}, {{"l", {"3"}}, {"level", {"3"}}})},
    {"ExtraArgsStillNeedTheRequiredCount", extra_tool, {}, WrongArgumentCount{"passthru", 1, 0}},
    {"MultiValueUnknownFlagReported", [] { return multi_tool(0, 0); }, {"--tags", "a", "--", "b"},
     UnknownFlag{"", "tags", {"tags", "all"}}},
};

// The case name becomes the last part of the test name, as in
// Parse/ParseTable.GivesExpectedResult/TwoLevelPath. GoogleTest therefore needs each name to be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Parse, ParseTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Parse, MissingRequiredFlagPrintsHelpAndNamesTheFlag) {
  const Command cmd = Command::handler("login", "Sign in", RunFn{})
                          .flag(FlagMeta{"user", "u", "Account name", true, false, false, ""});
  ::testing::internal::CaptureStdout();
  Outcome<ParsedCommand> got = parse(std::vector<std::string>{}, cmd);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), CommandError(MissingRequiredFlag{"user", "u", "Account name", "login"}));
  EXPECT_EQ(out, help_text(cmd));

  ::testing::internal::CaptureStdout();
  // The short form alone must satisfy the requirement, print nothing, and leave the value readable
  // under the long name.
  Outcome<ParsedCommand> by_short = parse(std::vector<std::string>{"-u", "ann"}, cmd);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(by_short);
  EXPECT_EQ(by_short.value().flags.at("user"), std::vector<std::string>{"ann"});
}

TEST(Parse, HelpRightAfterThePath) {
  const Command root = group_tree();
  for (const char* help : {"--help", "-h"}) {
    ::testing::internal::CaptureStdout();
    // The trailing "junk" would be an unknown subcommand of remote; the help request ends parsing
    // before it is looked at.
    Outcome<ParsedCommand> got = parse(std::vector<std::string>{"remote", help, "junk"}, root);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(got) << help;
    // parse reports shown help as an error value, so a caller can tell it from a command that is
    // ready to run.
    EXPECT_EQ(got.error(), CommandError(HelpShown{}));
    EXPECT_EQ(out, help_text(*root.find_subcommand("remote"))) << help;

    // run treats the same request as success.
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(run(std::vector<std::string>{"remote", help}, root));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), out);
  }
}

TEST(Parse, StripFirstDropsOnlyTheFirstPathElement) {
  const ParsedCommand p = parsed({"remote", "add"}, {"a"}, {{"x", {"1"}}});
  EXPECT_EQ(p.strip_first(), parsed({"add"}, {"a"}, {{"x", {"1"}}}));
}

// EXPECT_DEATH runs the statement in a child process and matches the message against its stderr.
// GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST(ParseDeathTest, StripFirstOnEmptyPathStops) {
  EXPECT_DEATH((void)parsed({}, {}).strip_first(), "ParsedCommand::strip_first on an empty path");
}

}  // namespace
}  // namespace command
