/*
 * Exercises command trees directly, without parsing any arguments: how a name yields its key, how
 * the builder methods derive new commands, how flags and subcommands are looked up, and the debug
 * text. The builders return a new Command and leave the one they are called on unchanged, so tests
 * can derive several variants from one base and compare them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command/command.h"
#include "command/debug.h"

namespace command {
namespace {

FlagMeta flag(std::string name, std::string short_name, bool required = false) {
  return FlagMeta{std::move(name), std::move(short_name), "", required, false, false, ""};
}

// The key is the word that find_subcommand matches, so a command named "deploy to production" is
// reached as "deploy". Leading white space is skipped, and the word ends at any Unicode
// White_Space character, not just at an ASCII blank.
TEST(Key, IsTheFirstWhiteSpaceSeparatedWord) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {
      {"deploy", "deploy"},
      {"deploy to production", "deploy"},
      {"  \t lead", "lead"},
      {"a\u00A0b", "a"},              // no-break space
      {"\u3000wide\u2028next", "wide"},  // ideographic space, line separator
      {"caf\u00e9 bar", "caf\u00e9"},    // non-ASCII letters stay in the word
      {"x\u200By", "x\u200By"},          // zero-width space is not White_Space
      {"bad\xff byte", "bad\xff"},       // invalid UTF-8 counts as word bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Command::parent(c.name, "").key(), c.key) << c.name;
  }
}

// Both an empty name and one made only of white space have no first word, and asking for the key
// then ends the process instead of returning an empty string.
TEST(KeyDeathTest, NameWithoutAWordStops) {
  EXPECT_DEATH((void)Command::parent("", "").key(), "Invalid command name: ");
  EXPECT_DEATH((void)Command::handler(" \t\u3000", "", RunFn{}).key(), "Invalid command name: ");
}

// The group keeps the name and description of the handler, but its flags are gone, because a
// parent holds none.
TEST(Builders, SubcommandOnAHandlerTurnsItIntoAGroup) {
  const Command h = Command::handler("tool", "Does things", RunFn{}).flag(flag("x", ""));
  const Command g = h.subcommand(Command::handler("inner", "", RunFn{}));
  ASSERT_TRUE(g.is_parent());
  EXPECT_EQ(g.name(), "tool");
  EXPECT_EQ(g.description(), "Does things");
  EXPECT_EQ(g.subcommand_names(), std::vector<std::string>{"inner"});
  EXPECT_TRUE(g.flags().empty());
  EXPECT_FALSE(h.is_parent()) << "builders leave the original as it was";
}

TEST(Builders, FlagsAndArgsOnAParentAreDropped) {
  const Command p = Command::parent("group", "").flag(flag("x", "")).with_optional_args(2, 1);
  EXPECT_TRUE(p.flags().empty());
  EXPECT_TRUE(p.positional_args().empty());
  EXPECT_EQ(p.num_positional_args(), 0u);
  EXPECT_EQ(p.num_optional_args(), 0u);
}

// Descriptors are cut or extended to the sum of required and optional arguments. With three
// declared, with_optional_args(2, 2) needs 2 + 2 = 4, so one is added and named after its
// position, "arg4"; with_args(1) keeps just "src".
TEST(Builders, WithArgsResizesDescriptors) {
  // Differs from a plain function handler in its descriptors and in allowing extra arguments, so
  // the test can see what survives a rebuild. Its error text proves that run reached this class.
  class Named : public CommandHandler {
   public:
    std::vector<FlagMeta> flags() const override { return {}; }
    std::vector<PositionalMeta> positional_args() const override {
      return {{"src", "Source"}, {"dst", "Target"}, {"extra", "Dropped"}};
    }
    std::size_t num_positional_args() const override { return 3; }
    std::size_t num_optional_args() const override { return 0; }
    bool allows_extra_args() const override { return true; }
    base::Status run(const FlagMap&, const Args&) const override { return base::Err("named ran"); }
  };
  const Command base_cmd = Command::handler("cp", "", std::make_shared<Named>());

  const Command two = Command::handler("t", "", RunFn{}).with_args(2);
  EXPECT_EQ(two.positional_args(), (std::vector<PositionalMeta>{{"arg1", ""}, {"arg2", ""}}));

  // Both variants start from base_cmd, which shows that growing it did not alter the descriptors
  // that the shrunk one begins with.
  const Command grown = base_cmd.with_optional_args(2, 2);
  EXPECT_EQ(grown.positional_args(),
            (std::vector<PositionalMeta>{{"src", "Source"}, {"dst", "Target"}, {"extra", "Dropped"},
                                         {"arg4", ""}}));
  const Command shrunk = base_cmd.with_args(1);
  EXPECT_EQ(shrunk.positional_args(), (std::vector<PositionalMeta>{{"src", "Source"}}));
  EXPECT_EQ(shrunk.num_positional_args(), 1u);
  EXPECT_EQ(grown.num_optional_args(), 2u);
  // The snapshot is a FnHandler: extra arguments are no longer allowed, and run still
  // reaches the wrapped handler.
  EXPECT_FALSE(shrunk.allows_extra_args());
  base::Status r = shrunk.run({}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "named ran");
}

TEST(Builders, DefaultHandlerSucceeds) {
  const FnHandler h = FnHandler::default_handler();
  EXPECT_TRUE(h.flags().empty());
  EXPECT_EQ(h.num_positional_args(), 0u);
  EXPECT_TRUE(h.run({}, {}));
}

TEST(Queries, FlagsAndSubcommands) {
  const Command cmd = Command::handler("t", "", RunFn{})
                          .flag(flag("user", "u", true))
                          .flag(flag("token", "", true))
                          .flag(flag("quiet", "q"));
  EXPECT_EQ(cmd.flag_names(), (std::vector<std::string>{"user", "token", "quiet"}));
  EXPECT_TRUE(cmd.has_flag("u"));
  EXPECT_TRUE(cmd.has_flag("token"));
  EXPECT_FALSE(cmd.has_flag("")) << "an absent short name is not a name";
  EXPECT_FALSE(cmd.has_flag("U"));
  ASSERT_TRUE(cmd.find_flag("q"));
  EXPECT_EQ(cmd.find_flag("q")->name, "quiet");

  // Only the presence of a key counts, not its values: {"u", {}} satisfies "user" and leaves
  // "token" missing. The empty key satisfies nothing, even though the short name of "token" is
  // empty.
  struct Case {
    FlagMap given;
    std::vector<std::string> missing;
  } cases[] = {
      {{}, {"user", "token"}},
      {{{"u", {}}}, {"token"}},
      {{{"user", {"a"}}, {"token", {}}}, {}},
      {{{"", {}}}, {"user", "token"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const FlagMeta& f : cmd.missing_required_flags(c.given)) names.push_back(f.name);
    EXPECT_EQ(names, c.missing);
  }

  // Both names have the key "deploy". The group accepts such duplicates, and the earlier one hides
  // the later one from lookup.
  const Command group = Command::parent("g", "", {Command::parent("deploy now", ""),
                                                  Command::parent("deploy", "second")});
  ASSERT_NE(group.find_subcommand("deploy"), nullptr);
  EXPECT_EQ(group.find_subcommand("deploy")->name(), "deploy now") << "first match wins";
  EXPECT_EQ(group.find_subcommand("deploy now"), nullptr) << "matched by key only";
  // A handler has no subcommands, so the lookup gives null even for a word that names one of its
  // flags.
  EXPECT_EQ(cmd.find_subcommand("user"), nullptr);
}

TEST(Debug, Forms) {
  const Command cmd = Command::parent("app", "The \"app\"")
                          .subcommand(Command::handler("go", "Go", RunFn{})
                                          .flag(FlagMeta{"verbose", "v", "Talk", false, true, false, ""})
                                          .with_args(2));
  // The whole tree is written on one line, with subcommands nested in their parent and quotes
  // inside texts escaped. The handler function appears as a fixed placeholder.
  EXPECT_EQ(debug_string(cmd),
            "Command::Parent { name: \"app\", description: \"The \\\"app\\\"\", subcommands: ["
            "Command::Handler { name: \"go\", description: \"Go\", flags: ["
            "FlagMeta { name: \"verbose\", short_name: \"v\", description: \"Talk\", required: false, "
            "is_bool: true, multiple: false, type_hint: \"\" }], num_positional_args: 2, "
            "run: <handler> }] }");
}

}  // namespace
}  // namespace command
