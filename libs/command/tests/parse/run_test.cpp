/*
 * Checks the step after parsing: which flags and positional arguments a handler receives, and how
 * failures come back to the caller of run or execute. Each handler is a recorder that writes its
 * input into a shared Seen, which the test inspects after the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command/parse.h"
#include "trees.h"

namespace command {
namespace {

struct Seen {
  int calls = 0;
  FlagMap flags;
  Args positional;
};

// The closure holds its own shared_ptr, so copies of the command made by the builders still write
// to the Seen that the test reads. It returns the given result on each call; the default stands
// for success.
RunFn recorder(std::shared_ptr<Seen> seen, base::Status result = {}) {
  return [seen, result](const FlagMap& flags, const Args& positional) {
    ++seen->calls;
    seen->flags = flags;
    seen->positional = positional;
    return result;
  };
}

TEST(Run, HandlerSeesFlagsUnderBothNames) {
  auto seen = std::make_shared<Seen>();
  const Command root = Command::parent("app", "").subcommand(
      Command::handler("go", "", recorder(seen))
          .flag(FlagMeta{"verbose", "v", "", false, true, false, ""})
          .with_args(1));
  ASSERT_TRUE(run(std::vector<std::string>{"go", "-v", "file"}, root));
  EXPECT_EQ(seen->calls, 1);
  EXPECT_EQ(seen->flags, (FlagMap{{"v", {}}, {"verbose", {}}}));
  EXPECT_EQ(seen->positional, Args{"file"});
}

TEST(Run, RootHandlerRunsWithNothing) {
  auto seen = std::make_shared<Seen>();
  const Command root = Command::handler("tool", "", recorder(seen));
  ASSERT_TRUE(execute(std::vector<std::string>{}, root));
  EXPECT_EQ(seen->calls, 1);
  EXPECT_TRUE(seen->flags.empty());
  EXPECT_TRUE(seen->positional.empty());
}

TEST(Run, Failures) {
  auto seen = std::make_shared<Seen>();
  const Command failing = Command::handler("tool", "", recorder(seen, base::Err("disk full")));
  Outcome<void> r = run(std::vector<std::string>{}, failing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), CommandError(HandlerFailed{"disk full"}));

  // A group without subcommands has nothing to choose from, so an empty argument list parses; the
  // error arises only when the group itself would have to run.
  Outcome<void> parent = run(std::vector<std::string>{}, Command::parent("group", "No members"));
  ASSERT_FALSE(parent);
  EXPECT_EQ(parent.error(), CommandError(HandlerFailed{"Cannot run a parent command directly"}));

  // Nothing runs when parsing fails.
  auto never = std::make_shared<Seen>();
  Outcome<void> bad = run(std::vector<std::string>{"a"}, Command::handler("t", "", recorder(never)));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), CommandError(WrongArgumentCount{"t", 0, 1}));
  EXPECT_EQ(never->calls, 0);
}

}  // namespace
}  // namespace command
