// Every error a diagram text can meet: what was expected, what was found, and the byte.
#include <gtest/gtest.h>

#include <string>

#include "parse/readers.h"

namespace {

// Feeds broken diagram texts to the parser and compares the three parts of the returned error
// separately, so a change of wording, quoted text or position shows up on its own. The tests are
// tables split by diagram kind, and their rows go through one shared check. The first line of a
// text picks the reader; without a kind word it is read as a graph. The last test builds an error
// by hand, which keeps its display form apart from the readers.
struct ErrorCase {
  const char* name;
  std::string text;
  const char* expected;
  std::string found;
  // Zero-based offset from the start of the whole text, not of the line: in "a\n}\n" the brace is
  // byte 2.
  size_t byte;
};

void check(const ErrorCase& c) {
  auto d = libdiag::parse::parse_diagram_detailed(c.text);
  // A fatal assertion leaves this helper, not the calling loop, so later rows still run; it also
  // keeps error() from being read on a successful result.
  ASSERT_FALSE(d.ok()) << c.name;
  EXPECT_EQ(d.error().expected, c.expected) << c.name;
  EXPECT_EQ(d.error().found, c.found) << c.name;
  EXPECT_EQ(d.error().byte, c.byte) << c.name;
}

// Bad UTF-8 is reported at the start of its line: the truncated character sits at byte 8, yet the
// row expects 0. A kind word counts only when it is alone on its line, so "seq diagram" becomes a
// node named seq with stray text at byte 4.
TEST(DiagParseErrors, Driver) {
  const ErrorCase cases[] = {
      {"invalid_utf8_line", "A\n\xFF\xFE", "utf-8 text", "invalid bytes", 2},
      {"truncated_utf8_at_end", "A -> B: \xE2\x82", "utf-8 text", "invalid bytes", 0},
      {"kind_word_with_more_is_a_node", "seq diagram", "end of node declaration", "diagram", 4},
  };
  for (const ErrorCase& c : cases) check(c);
}

// Names may contain a dash, so "A->B" reads the name "A-" and stops at ">B", byte 2. With spaces,
// "A --> B" takes "--" as the operator and leaves "> B" at byte 4. Tree errors point at the line
// start and quote the indentation too.
TEST(DiagParseErrors, GraphAndTree) {
  const ErrorCase cases[] = {
      {"direction", "graph\ndir: sideways", "graph direction", "dir: sideways", 6},
      {"group_not_closed", "g {\n  a\n", "}", "end of input", 8},
      {"close_at_top_level", "a\n}\n", "graph statement", "}", 2},
      {"group_name", "b -> c\n  9x {\n}", "group name", "9x {", 7},
      // Positions inside a statement do not count the line's indentation.
      {"end_of_group_header", "  g h {\n}", "end of group header", "h", 2},
      {"edge_source", "-> b", "edge source", "-> b", 0},
      {"edge_target", "a -> 9", "edge target", "9", 5},
      {"double_dash_arrow_is_not_an_operator", "A --> B", "edge target", "> B", 4},
      {"text_after_chain", "a -- b c", "edge statement", "c", 7},
      {"name_swallows_dash", "A->B", "edge statement", ">B", 2},
      {"arrow_in_node_label", "n: uses -> cache", "edge statement", "", 1},
      {"node_name", "9a", "node name", "9a", 0},
      {"graph_shape", "db[hexagon]", "graph shape", "hexagon", 3},
      {"empty_shape", "db[]", "graph shape", "", 3},
      {"shape_not_closed", "db[cyl", "]", "", 6},
      {"end_of_node_declaration", "a b", "end of node declaration", "b", 2},
      {"tree_indentation", "tree\na\n   b\n  c", "consistent indentation", "  c", 12},
      {"tree_first_step_not_multiple", "tree\na\n  b\n     c", "consistent indentation", "     c", 11},
  };
  for (const ErrorCase& c : cases) check(c);
}

// A message's colon is looked for before its names and arrow, so a stray "else {" or "} else {"
// fails as a missing message label. Inside a frame "actors" is an ordinary actor name, hence the
// missing arrow right after it at byte 17.
TEST(DiagParseErrors, Sequence) {
  const ErrorCase cases[] = {
      {"frame_not_closed", "seq\nloop {\n", "}", "end of input", 11},
      {"close_at_top_level", "seq\n}", "sequence statement", "}", 4},
      {"frame_without_brace", "seq\nloop", "{", "loop", 4},
      {"frame_with_label_without_brace", "seq\nalt x", "{", "alt x", 4},
      {"else_without_brace", "seq\nloop {\n}\nelse\n", "{", "else", 13},
      {"second_else_is_a_message", "seq\nalt {\n}\nelse {\n}\nelse {\n}", "message label", "else {", 21},
      {"close_and_else_on_one_line", "seq\nalt {\n} else {\n}", "message label", "} else {", 10},
      {"note_text", "seq\nnote A", "note text", "note A", 4},
      {"note_three_actors", "seq\nnote A, B, C: x", "one or two actors", "A, B, C", 4},
      {"note_no_actor", "seq\nnote: hi", "one or two actors", "", 4},
      {"message_label", "seq\nA -> B", "message label", "A -> B", 4},
      {"actor_name_first", "seq\n9 -> B: x", "actor name", "9 -> B: x", 4},
      {"arrow", "seq\nA->B: x", "-> or -->", ">B", 6},
      {"actor_name_after_arrow", "seq\nA -> 9: x", "actor name", "9", 9},
      {"end_of_message", "seq\nA -> B C: x", "end of message", "C", 11},
      {"actors_inside_frame", "seq\nloop {\nactors: A\n}", "-> or -->", "", 17},
  };
  for (const ErrorCase& c : cases) check(c);
}

// Field positions leave out indentation, and a bad constraint is placed at the end of the field:
// the line starts at 14 and "id: int primary" has 15 bytes, giving 29.
TEST(DiagParseErrors, EntityRelationship) {
  const ErrorCase cases[] = {
      {"table_not_closed", "erd\ntable t {\n  id: int\n", "}", "end of input", 24},
      {"table_word", "erd\ntable{ x", "table", "table{ x", 4},
      {"table_colon", "erd\ntable:x", "table", "table:x", 4},
      {"table_name", "erd\ntable 9 {", "table name", "table 9 {", 4},
      // The header counts the line's indentation (true offsets).
      {"brace_alone", "erd\n  table users {}", "{", "{}", 18},
      {"field_name", "erd\ntable t {\n  9: int\n}", "field name", "9: int", 14},
      {"field_colon", "erd\ntable t {\n  id int\n}", ":", "int", 17},
      {"field_type", "erd\ntable t {\n  id:\n}", "field type", "", 17},
      {"constraint", "erd\ntable t {\n  id: int primary\n}", "constraint", "primary", 29},
      {"relation_left", "erd\n9.x -- a.b", "table.field", "9.x -- a.b", 4},
      {"relation_operator", "erd\na.b <- c.d", "relationship operator", "<- c.d", 8},
      {"relation_right", "erd\na.b -- 9", "table.field", "9", 11},
      {"end_of_relation", "erd\na.b -- c.d x", "end of relation", "x", 15},
      {"trailing_text_checked_before_dots", "erd\na -- c.d x", "end of relation", "x", 13},
      {"side_without_dot", "erd\nusers -< orders.user_id", "table.field", "users", 4},
      {"side_with_two_dots", "erd\na.b.c -- d.e", "table.field", "a.b.c", 4},
  };
  for (const ErrorCase& c : cases) check(c);
}

// The braces fill expected, found and byte in that order.
TEST(DiagParseErrors, DisplayText) {
  const libdiag::parse::ParseError e{"graph direction", "dir: sideways", 6};
  EXPECT_EQ(e.message(), "expected graph direction, found dir: sideways at byte 6");
}

}  // namespace
