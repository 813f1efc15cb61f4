/*
 * Runs parse_flags alone on small commands and compares either the flags and positional arguments
 * read or the error returned. The cases cover both modes, simple and multi-value. Since validation
 * is a separate step, undeclared flags such as zzz appear in the expected results rather than as
 * errors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "command/debug.h"
#include "command/parse.h"
#include "trees.h"

namespace command {
namespace {

using testing::extra_tool;
using testing::multi_tool;
using testing::simple_tool;

// The expected result of a success. An empty value list means the flag was given without a value,
// which differs from a list holding an empty string.
struct Read {
  FlagMap flags;
  std::vector<std::string> positional;
};
using Expected = std::variant<Read, CommandError>;

// tree is a function, so each test builds its own command and the multi-value cases can choose
// their required and optional counts in a lambda.
struct FlagsCase {
  const char* name;
  std::function<Command()> tree;
  std::vector<std::string> args;
  Expected expected;
};

// Keeps test names in ctest short: the case name instead of a byte dump.
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

class ParseFlagsTable : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ParseFlagsTable, ReadsFlagsAndPositional) {
  const FlagsCase& c = GetParam();
  const Command cmd = c.tree();
  Outcome<FlagsAndArgs> got = parse_flags(cmd, c.args);
  // Errors are compared through their debug text, which names the error type and shows its fields,
  // so a mismatch is readable.
  if (const auto* err = std::get_if<CommandError>(&c.expected)) {
    ASSERT_FALSE(got);
    EXPECT_EQ(debug_string(got.error()), debug_string(*err));
    return;
  }
  // The message is evaluated only when the assertion fails, so error() is not asked of a
  // successful result.
  ASSERT_TRUE(got) << debug_string(got.error());
  const Read& want = std::get<Read>(c.expected);
  EXPECT_EQ(got.value().flags, want.flags);
  EXPECT_EQ(got.value().positional, want.positional);
}

// In the simple mode -5 is a flag named 5, because the leading dash alone decides.
// MultiReserveCappedByCounts has three free arguments but reserves 1 + 1 = 2, so a falls in the
// flag part and is rejected. MultiTooFewAvailable leaves a to tags, so nothing is available and
// the count found is 0. MultiEmptyArgumentsAreValues relies on an empty argument not beginning
// with a dash.
const FlagsCase kCases[] = {
    // The simple mode: values are single, the next argument when it is not a flag.
    {"SimpleDashNumberIsAnotherFlag", simple_tool, {"-n", "-5"}, Read{{{"n", {}}, {"5", {}}}, {}}},
    {"SimpleEmptyArgumentIsAValue", simple_tool, {"-n", ""}, Read{{{"n", {""}}}, {}}},
    {"SimpleRepeatedFlagReplaced", simple_tool, {"-n", "1", "--number", "2", "-n", "3"},
     Read{{{"n", {"3"}}, {"number", {"2"}}}, {}}},
    {"SimpleBoolTakesNoValue", simple_tool, {"a", "-v", "b"}, Read{{{"v", {}}}, {"a", "b"}}},
    {"SimpleAnyNumberOfDashes", simple_tool, {"---verbose"}, Read{{{"verbose", {}}}, {}}},
    {"SimpleDoubleDashEndsFlags", simple_tool, {"x", "--", "-n", "--", "y"},
     Read{{}, {"x", "-n", "--", "y"}}},
    {"SimpleUnknownFlagTakesAValue", simple_tool, {"--zzz", "val", "w"}, Read{{{"zzz", {"val"}}}, {"w"}}},
    {"SimpleValueFlagAtTheEnd", simple_tool, {"-n"}, Read{{{"n", {}}}, {}}},
    {"ExtraArgsKeepDashesOfUnknownFlags", extra_tool, {"--x", "v", "--level", "2"},
     Read{{{"level", {"2"}}}, {"--x", "v"}}},

    // The multi-value mode: flags take every value; positional arguments come last.
    {"MultiOneRequiredReservesTheLast", [] { return multi_tool(1, 0); }, {"--tags", "a", "b", "c"},
     Read{{{"tags", {"a", "b"}}}, {"c"}}},
    {"MultiReservedArgumentMayLookLikeAFlag", [] { return multi_tool(1, 0); }, {"--tags", "a", "-z"},
     Read{{{"tags", {"a"}}}, {"-z"}}},
    {"MultiArgumentBeforeFlagsIsInvalid", [] { return multi_tool(1, 0); }, {"file", "--tags", "a"},
     InvalidFlag{"file", "Flags must start with '-' or '--'"}},
    {"MultiBoolDoesNotTakeValues", [] { return multi_tool(1, 0); }, {"-a", "x", "y"},
     InvalidFlag{"x", "Flags must start with '-' or '--'"}},
    {"MultiOptionalLeavesOneValueToTheFlag", [] { return multi_tool(0, 1); }, {"--tags", "a", "b"},
     Read{{{"tags", {"a"}}}, {"b"}}},
    {"MultiOptionalNotTakenFromALoneValue", [] { return multi_tool(0, 1); }, {"--tags", "a"},
     Read{{{"tags", {"a"}}}, {}}},
    {"MultiOptionalAfterBoolFlag", [] { return multi_tool(0, 1); }, {"-a", "x"}, Read{{{"a", {}}}, {"x"}}},
    {"MultiOptionalAfterUnknownFlag", [] { return multi_tool(0, 2); }, {"--q", "x", "y", "z"},
     Read{{{"q", {"x"}}}, {"y", "z"}}},
    {"MultiEmptyArgumentsAreValues", [] { return multi_tool(0, 1); }, {"--tags", "", "", "-a"},
     Read{{{"tags", {"", ""}}, {"a", {}}}, {}}},
    {"MultiDoubleDashIsAFlagNamedEmpty", [] { return multi_tool(0, 0); }, {"--tags", "a", "--", "b"},
     Read{{{"tags", {"a"}}, {"", {"b"}}}, {}}},
    {"MultiTooFewArguments", [] { return multi_tool(2, 0); }, {"x"}, WrongArgumentCount{"tags", 2, 1}},
    {"MultiTooFewAvailable", [] { return multi_tool(1, 1); }, {"--tags", "a"},
     WrongArgumentCount{"tags", 1, 0}},
    {"MultiAllPositional", [] { return multi_tool(1, 2); }, {"a", "b", "c"}, Read{{}, {"a", "b", "c"}}},
    {"MultiReserveCappedByCounts", [] { return multi_tool(1, 1); }, {"a", "b", "c"},
     InvalidFlag{"a", "Flags must start with '-' or '--'"}},
};

// Case names become test names, so duplicates are refused at registration.
INSTANTIATE_TEST_SUITE_P(ParseFlags, ParseFlagsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace command
