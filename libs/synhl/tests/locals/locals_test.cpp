/*
 * Runs a hand-written locals query over a small JSON document and checks the definitions and
 * references that come out. Object keys play the part of definitions and string values that of
 * references, so the expected positions can be counted by hand. The lookups by name and by cursor
 * position work on the same captures, with zero-based lines and columns counted in characters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/json_state.h"

namespace synhl::highlight {
namespace {

using ::testing::ElementsAre;
using grammar::QueryKind;
using Locals = test::JsonState;

constexpr std::string_view kText =
    "{\n"
    "  \"x\": 1,\n"
    "  \"y\": \"x\",\n"
    "  \"\xC3\xA9\xC3\xA9\": {\"x\": 2, \"z\": \"x\"},\n"
    "  \"imp\": [1],\n"
    "  \"x\": 3\n"
    "}";

// The type of the value decides the kind of its key. A key with a number matches both variable
// patterns, and the extra ".again" must not show in the reported kind.
constexpr const char* kLocals =
    "(pair key: (string (string_content) @local.definition.function) value: (object))\n"
    "(pair key: (string (string_content) @local.definition.variable) value: [(number) (string)])\n"
    "(pair key: (string (string_content) @local.definition.variable.again) value: (number))\n"
    "(pair key: (string (string_content) @local.definition.import) value: (array))\n"
    "(pair value: (string (string_content) @local.reference))\n";

TEST_F(Locals, DefinitionsWithCharacterColumns) {
  const SyntaxState s = state(kText, {{QueryKind::Locals, kLocals}});
  // The key "x" of line 1 is captured by two patterns in a row: listed once. "imp" is an import.
  // Inside line 3 the two-byte characters make character columns smaller than byte columns.
  EXPECT_THAT(s.local_definitions(),
              ElementsAre(LocalDefinition{"x", "variable", 1, 3}, LocalDefinition{"y", "variable", 2, 3},
                          LocalDefinition{"\xC3\xA9\xC3\xA9", "function", 3, 3}, LocalDefinition{"x", "variable", 3, 10},
                          LocalDefinition{"z", "variable", 3, 18}, LocalDefinition{"x", "variable", 5, 3}));
  EXPECT_THAT(s.definitions_of("x"), ElementsAre(DefinitionSite{"variable", 1, 3}, DefinitionSite{"variable", 3, 10},
                                                 DefinitionSite{"variable", 5, 3}));
  EXPECT_TRUE(s.definitions_of("imp").empty());
}

TEST_F(Locals, FindDefinitionTakesTheNearestVariableBefore) {
  const SyntaxState s = state(kText, {{QueryKind::Locals, kLocals}});
  struct Case {
    std::size_t line, column;
    std::optional<DefinitionSite> expected;
  };
  const Case cases[] = {
      {0, 0, std::nullopt},
      {1, 3, DefinitionSite{"variable", 1, 3}},   // exactly at the definition
      {3, 5, DefinitionSite{"variable", 1, 3}},
      {3, 10, DefinitionSite{"variable", 3, 10}},
      {9, 0, DefinitionSite{"variable", 5, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(s.find_definition("x", c.line, c.column), c.expected) << c.line << ":" << c.column;
  EXPECT_EQ(s.find_definition("\xC3\xA9\xC3\xA9", 9, 0), std::nullopt);  // a function, not a variable
}

// "y" occurs only as a key, so it has no references. The second hit for "x" is again a character
// column, 23 where the byte column is 25.
TEST_F(Locals, References) {
  const SyntaxState s = state(kText, {{QueryKind::Locals, kLocals}});
  EXPECT_THAT(s.local_references("x"), ElementsAre(LocalReference{"", 2, 8}, LocalReference{"", 3, 23}));
  EXPECT_TRUE(s.local_references("y").empty());
}

// A missing query, an empty text and a default-made state each give an empty list and no failure.
TEST_F(Locals, NothingWithoutATreeOrQuery) {
  EXPECT_TRUE(state(kText, {}).local_definitions().empty());
  EXPECT_TRUE(state(kText, {}).local_references("x").empty());
  EXPECT_TRUE(state("", {{QueryKind::Locals, kLocals}}).local_definitions().empty());
  EXPECT_TRUE(SyntaxState().local_definitions().empty());
}

}  // namespace
}  // namespace synhl::highlight
