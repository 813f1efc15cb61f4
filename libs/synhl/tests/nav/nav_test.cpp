/*
 * Exercises cursor and selection movement over a parsed JSON text: growing a selection, stepping
 * to children and siblings, matching brackets, indent depth, text objects and line ranges of
 * top-level nodes. Positions are byte offsets and ranges are half-open, and the two short texts
 * below are shared so that the expected numbers can be checked against their offset tables. An
 * empty optional means there is nowhere to go.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/json_state.h"
#include "highlight/navigation.h"

namespace synhl::highlight {
namespace {

using ::testing::ElementsAre;
using grammar::QueryKind;
using Nav = test::JsonState;

// Offsets: { 0, "a" 1-3, : 4, [ 6, 1 7, , 8, 22 10-11, ] 12, } 13.
constexpr std::string_view kArray = "{\"a\": [1, 22]}";
// Offsets: pair "a": 1 is [1, 7), pair "b": 2 is [9, 15), the object [0, 16).
constexpr std::string_view kPairs = "{\"a\": 1, \"b\": 2}";

// Each answer is the smallest node strictly larger than the selection: the number [10, 12) grows
// to the array [6, 13), then to the pair [1, 13). An empty selection inside the number first takes
// the number itself.
TEST_F(Nav, ExpandSelectionAlwaysGrows) {
  const SyntaxState s = state(kArray, {});
  EXPECT_EQ(s.expand_selection(10, 12), (ByteRange{6, 13}));  // the number itself is never the answer
  EXPECT_EQ(s.expand_selection(11, 11), (ByteRange{10, 12}));
  EXPECT_EQ(s.expand_selection(6, 13), (ByteRange{1, 13}));
  EXPECT_EQ(s.expand_selection(0, 14), std::nullopt);  // the whole document
  EXPECT_EQ(SyntaxState().expand_selection(0, 1), std::nullopt);
}

// The first two arguments are the selected node and the third is the cursor. At 6 the cursor is on
// the opening bracket, with no element at or before it, so nothing is chosen.
TEST_F(Nav, SelectChildAtTheCursor) {
  const SyntaxState s = state(kArray, {});
  EXPECT_EQ(s.select_child_at(6, 13, 9), (ByteRange{7, 8}));  // between the elements: the one before
  EXPECT_EQ(s.select_child_at(6, 13, 10), (ByteRange{10, 12}));
  EXPECT_EQ(s.select_child_at(6, 13, 6), std::nullopt);
  EXPECT_EQ(s.select_child_at(10, 12, 11), std::nullopt);  // a number has no named children
}

// The flag is true for the next sibling and false for the previous one. The ends differ: going
// back from the first pair selects the enclosing object, but going forward from the last gives
// nothing.
TEST_F(Nav, SelectSibling) {
  const SyntaxState s = state(kPairs, {});
  EXPECT_EQ(s.select_sibling(1, 7, true), (ByteRange{9, 15}));
  EXPECT_EQ(s.select_sibling(9, 15, false), (ByteRange{1, 7}));
  EXPECT_EQ(s.select_sibling(1, 7, false), (ByteRange{0, 16}));  // first: the enclosing object
  EXPECT_EQ(s.select_sibling(9, 15, true), std::nullopt);
}

// The classes are judged from the kind's name alone and may overlap: "return_expression" is both
// argument and statement, while "pair" is none of them.
TEST_F(Nav, NodeClasses) {
  using C = NodeClass;
  struct Case {
    const char* kind;
    bool argument, statement, definition;
  };
  const Case cases[] = {
      {"function_declaration", false, true, true}, {"call_expression", true, false, false},
      {"argument_list", true, false, false},       {"let_declaration", false, true, false},
      {"return_expression", true, true, false},    {"impl_item", false, false, true},
      {"type_declaration", false, true, true},     {"pair", false, false, false},
      {"expression_statement", true, true, false}, {"class_body", false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node_class_matches(c.kind, C::Argument), c.argument) << c.kind;
    EXPECT_EQ(node_class_matches(c.kind, C::Statement), c.statement) << c.kind;
    EXPECT_EQ(node_class_matches(c.kind, C::Definition), c.definition) << c.kind;
  }
  // Offset 16 is the end of the text, which is a valid position to ask about.
  EXPECT_EQ(state(kPairs, {}).enclosing_node_of_class(16, C::Statement), std::nullopt);  // JSON has none
}

// The result holds the element first and its neighbour second, whichever direction was asked for.
// Unlike select_sibling, going back from the first pair has no fallback to the enclosing object.
TEST_F(Nav, ElementAndNeighbour) {
  const SyntaxState s = state(kPairs, {});
  EXPECT_EQ(s.element_and_neighbour(6, 6, true), (std::pair{ByteRange{1, 7}, ByteRange{9, 15}}));  // in "1": its pair
  EXPECT_EQ(s.element_and_neighbour(6, 6, false), std::nullopt);
  EXPECT_EQ(s.element_and_neighbour(9, 15, false), (std::pair{ByteRange{9, 15}, ByteRange{1, 7}}));
}

// The caller's pair list decides what counts as a bracket, so "[" has no match when only
// parentheses are given. With the last flag set, a cursor that is not on a bracket finds the
// closing one ahead: from the 1 in "[1]" it reaches offset 2.
TEST_F(Nav, MatchingBrackets) {
  const std::vector<BracketPair> pairs{{'{', '}'}, {'[', ']'}};
  const SyntaxState s = state("[1]", {});
  EXPECT_EQ(s.matching_bracket(2, pairs, false), 0u);
  EXPECT_EQ(s.matching_bracket(0, pairs, false), 2u);
  EXPECT_EQ(s.matching_bracket(1, pairs, false), std::nullopt);  // inside, not forward
  EXPECT_EQ(s.matching_bracket(1, pairs, true), 2u);
  const SyntaxState nested = state(kArray, {});
  EXPECT_EQ(nested.matching_bracket(13, pairs, false), 0u);
  EXPECT_EQ(nested.matching_bracket(6, pairs, false), 12u);
  EXPECT_EQ(nested.matching_bracket(6, {{'(', ')'}}, false), std::nullopt);
}

// Offset 2 is in the key, 7 in the string value and 12 in the comment; keys count as strings.
// Offset 4 is the colon.
TEST_F(Nav, StringsAndComments) {
  const SyntaxState s = state("{\"a\": \"x\" /* c */}", {});
  EXPECT_TRUE(s.in_string_or_comment(2));
  EXPECT_TRUE(s.in_string_or_comment(7));
  EXPECT_TRUE(s.in_string_or_comment(12));
  EXPECT_FALSE(s.in_string_or_comment(4));
  EXPECT_FALSE(SyntaxState().in_string_or_comment(0));
}

// The level is the number of @indent nodes around the offset: 7 lies in both object and array, 0
// only in the object. Zero and an empty result differ: zero means no indentation, empty means that
// there is no query or that it has no @indent capture.
TEST_F(Nav, IndentLevels) {
  const std::string indents = "[(object) (array)] @indent\n";
  const SyntaxState s = state(kArray, {{QueryKind::Indents, indents}});
  EXPECT_EQ(s.indent_level(7), 2u);
  EXPECT_EQ(s.indent_level(0), 1u);
  EXPECT_EQ(s.indent_level(99), 0u);  // clamped to the end of the text
  EXPECT_EQ(state("", {{QueryKind::Indents, indents}}).indent_level(0), 0u);
  EXPECT_EQ(state(kArray, {{QueryKind::Indents, "(object) @block\n"}}).indent_level(7), std::nullopt);
  EXPECT_EQ(state(kArray, {}).indent_level(7), std::nullopt);
}

// The smallest range among all requested captures wins, so adding "string.around" narrows [1, 7)
// to the key's [1, 4). Offset 8 falls in the gap between the pairs and matches neither.
TEST_F(Nav, TextObjects) {
  const SyntaxState s = state(kPairs, {{QueryKind::Textobjects, "(pair) @pair.around\n(string) @string.around\n"}});
  EXPECT_EQ(s.textobject_range(s.text(), 2, {"pair.around"}), (ByteRange{1, 7}));
  EXPECT_EQ(s.textobject_range(s.text(), 2, {"pair.around", "string.around"}), (ByteRange{1, 4}));
  EXPECT_EQ(s.textobject_range(s.text(), 7, {"pair.around"}), (ByteRange{1, 7}));  // end included
  EXPECT_EQ(s.textobject_range(s.text(), 2, {}), std::nullopt);
  EXPECT_EQ(s.textobject_range(s.text(), 8, {"pair.around"}), std::nullopt);
}

TEST_F(Nav, TopLevelLineRanges) {
  const SyntaxState s = state("{\n\"a\": 1\n}\n[1]\n[\n2]", {});
  EXPECT_THAT(top_level_node_line_ranges(s, "object"), ElementsAre(std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_THAT(top_level_node_line_ranges(s, "array"), ElementsAre(std::pair<std::size_t, std::size_t>{4, 5}));
  EXPECT_TRUE(top_level_node_line_ranges(SyntaxState(), "array").empty());
}

}  // namespace
}  // namespace synhl::highlight
