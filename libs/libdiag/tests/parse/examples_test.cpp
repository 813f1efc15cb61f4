// Diagram texts and the model they parse to, one row per behaviour.
#include <gtest/gtest.h>

#include <string>

#include "dump.h"
#include "libdiag/parse.h"
#include "parse/readers.h"

namespace {

// Parses valid diagram texts and compares a one-line dump of the resulting model with the expected
// string. Each table covers one diagram kind, apart from the first, which covers the kind line,
// comments and line breaks shared by the readers. Rows pass through one helper that stops at a
// parse error before it touches the model. The last test uses the public entry point instead,
// whose failure is a finished message rather than a structured error.
struct Example {
  const char* name;
  std::string text;
  std::string model;
};

void check(const Example& e) {
  auto d = libdiag::parse::parse_diagram_detailed(e.text);
  // Dereferencing the result below needs a parsed model, so a failure ends this row here and
  // prints the parser's own message; the caller's loop goes on to the next row.
  ASSERT_TRUE(d.ok()) << e.name << ": " << d.error().message();
  EXPECT_EQ(diag_test::dump(*d), e.model) << e.name;
}

// An empty text, or one of comments alone, is a valid graph without statements. A CR followed by
// LF is one break while a lone CR is a break too, so "A\r\nB\nC\rD" gives four nodes.
TEST(DiagParse, KindLineAndLines) {
  const Example cases[] = {
      {"no_kind_line_is_a_graph", "A -> B", "graph: A -> B"},
      {"empty_text_is_an_empty_graph", "", "graph: "},
      {"only_comments_and_blanks", "# a\n\n  // b\n", "graph: "},
      {"kind_line_with_comment", "seq # a sequence\nA -> B: x", "seq: A -> B \"x\""},
      {"kind_is_case_sensitive", "Seq", "graph: node Seq box"},
      {"graph_kind_line", "graph\nA", "graph: node A box"},
      {"crlf_lf_and_lone_cr_split_lines", "A\r\nB\nC\rD", "graph: node A box; node B box; node C box; node D box"},
      {"hash_inside_quotes_is_text", "A: \"#1 // x\" // note", "graph: node A box \"#1 // x\""},
      {"double_slash_cuts", "A // B -> C", "graph: node A box"},
  };
  for (const Example& e : cases) check(e);
}

// Lines indented deeper than a node extend its label, starting from the name if it has none: "n"
// then "  more" gives "n\nmore". Depth is measured against the node's own line, so inside a group
// "m" at the same two spaces is a new node. Blank lines end the label, a deeper group header stays
// a statement, and edges take no continuation. A dir line sets the direction only ahead of the
// first statement; after "A" it is a node named dir.
TEST(DiagParse, GraphStatements) {
  const Example cases[] = {
      {"chain_labels_last_edge", "A -> B -> C: calls", "graph: A -> B; B -> C \"calls\""},
      {"both_arrow", "A <-> B", "graph: A <-> B"},
      {"back_arrow_keeps_from", "A <- B", "graph: A <- B"},
      {"line_edge", "a -- b", "graph: a -- b"},
      {"dotted_endpoints_drop_spaces", "a . b -> c.d", "graph: a.b -> c.d"},
      {"shape_and_label", "db[cyl]: Main store", "graph: node db cyl \"Main store\""},
      {"shape_word_trimmed", "db[ cyl ]", "graph: node db cyl"},
      {"dia_is_diamond", "q[dia]", "graph: node q diamond"},
      {"quoted_label_with_line_break", "A: \"Hello\\nWorld\"", "graph: node A box \"Hello\\nWorld\""},
      {"continuation_lines", "n: Base\n  second\n\tthird\nm", "graph: node n box \"Base\\nsecond\\nthird\"; node m box"},
      {"continuation_base_is_name_without_label", "n\n  more", "graph: node n box \"n\\nmore\""},
      {"blank_line_ends_continuation", "n\n\n  m", "graph: node n box; node m box"},
      {"continuation_deeper_than_node_inside_group", "g {\n  n\n    more\n  m\n}",
       "graph: group g { node n box \"n\\nmore\"; node m box }"},
      {"group_statements_after_a_node_stay_statements", "g {\n  n\n  h {\n  }\n}", "graph: group g { node n box; group h {  } }"},
      {"edges_have_no_continuation", "a -> b\n  c", "graph: a -> b; node c box"},
      {"group_with_quoted_label", "api: \"Public API\" {\n  x -> y\n}", "graph: group api \"Public API\" { x -> y }"},
      {"group_without_label", "g {\n  n\n}\nm", "graph: group g { node n box }; node m box"},
      {"group_header_wins_over_arrow", "g: a -> b {\n}", "graph: group g \"a -> b\" {  }"},
      {"direction_line", "graph\ndir: right\nA", "graph: dir=right; node A box"},
      {"direction_without_kind_line", "dir: up\nA", "graph: dir=up; node A box"},
      {"later_dir_is_a_node", "A\ndir: right", "graph: node A box; node dir box \"right\""},
  };
  for (const Example& e : cases) check(e);
}

// Depth comes from the open ancestors, not from a fixed width: with indents 0, 4 and 2, both
// indented lines become children of a. A line without a colon yields a slug as its name and keeps
// the full text as label when the two differ; if no usable character remains, the name falls back
// to "node".
TEST(DiagParse, TreeStatements) {
  const Example cases[] = {
      {"indent_0_4_2_makes_siblings", "tree\na\n    b\n  c", "tree: a{b, c}"},
      {"odd_unit", "tree\na\n   b\n      c", "tree: a{b{c}}"},
      {"slug_and_label", "tree\nHello, big world!", "tree: Hello-big-world \"Hello, big world!\""},
      {"colon_splits_name_and_label", "tree\nsrc: Sources", "tree: src \"Sources\""},
      {"plain_name", "tree\nreadme", "tree: readme"},
      {"empty_slug_is_node", "tree\n!! ??", "tree: node \"!! ??\""},
      {"two_roots", "tree\nA\nB", "tree: A, B"},
      {"back_to_root_level", "tree\na\n  b\n    c\nd\n  e", "tree: a{b{c}}, d{e}"},
      {"tab_is_not_indentation", "tree\na\n\tb", "tree: a, b"},
      {"comment_removed", "tree\na # x\n  b", "tree: a{b}"},
  };
  for (const Example& e : cases) check(e);
}

// An actors line with no names still differs from having no such line: the dump shows actors=[]
// instead of leaving it out. A second list replaces the first rather than adding to it. The colon
// of a message is required, but the label after it may be empty.
TEST(DiagParse, SequenceStatements) {
  const Example cases[] = {
      {"dashed_two_line_label", "seq\nAlice --> Bob: \"a\\nb\"", "seq: Alice --> Bob \"a\\nb\""},
      {"empty_label", "seq\nA -> B:", "seq: A -> B \"\""},
      {"actors_list_drops_empties", "seq\nactors: B, A, , C", "seq: actors=[B,A,C]; "},
      {"actors_alone_is_present_and_empty", "seq\nactors:", "seq: actors=[]; "},
      {"later_actors_line_replaces", "seq\nactors: A\nactors: B", "seq: actors=[B]; "},
      {"alt_with_else", "seq\nalt x > 0 {\n  A -> B: y\n}\nelse {\n  B -> A: n\n}",
       "seq: alt \"x > 0\" { A -> B \"y\" } else \"\" { B -> A \"n\" }"},
      {"loop_with_else", "seq\nloop {\n}\nelse retry {\n}", "seq: loop \"\" {  } else \"retry\" {  }"},
      {"frame_without_else", "seq\ngroup g {\n}\nA -> B: x", "seq: group \"g\" {  }; A -> B \"x\""},
      {"note_over_two", "seq\nnote A, B: both", "seq: note[A,B] \"both\""},
      {"note_names_are_any_text", "seq\nnote Mr X: hi", "seq: note[Mr X] \"hi\""},
      {"undeclared_actors_allowed", "seq\nactors: A\nA -> Z: x", "seq: actors=[A]; A -> Z \"x\""},
  };
  for (const Example& e : cases) check(e);
}

// The arrow "->" is accepted as another spelling of "-<", so "a.b -> c.d" dumps as "a.b -< c.d".
// Marks stay in written order with duplicates kept, and neither relations nor their tables need a
// declaration.
TEST(DiagParse, EntityRelationshipStatements) {
  const Example cases[] = {
      {"table_with_marks", "erd\ntable users {\n  id: int PK NN\n  email: text UK\n}",
       "erd: table users(id int PK NN, email text UK)"},
      {"repeated_marks_kept", "erd\ntable t {\n  a: x PK PK\n}", "erd: table t(a x PK PK)"},
      {"type_is_one_word", "erd\ntable t {\n  a: varchar(20)\n}", "erd: table t(a varchar(20))"},
      {"relation_kinds", "erd\nusers.id -< orders.user_id\na.b -> c.d\na.b -- c.d\na.b >-< c.d",
       "erd: users.id -< orders.user_id; a.b -< c.d; a.b -- c.d; a.b >-< c.d"},
      {"undeclared_tables_allowed", "erd\nx.y -- z.w", "erd: x.y -- z.w"},
      {"indented_table", "erd\n  table t {\n}", "erd: table t()"},
  };
  for (const Example& e : cases) check(e);
}

// Callers of the public function get the three error parts joined into one string; the offset is 2
// because "A[" takes bytes 0 and 1.
TEST(DiagParse, PublicResultIsTheModelOrTheMessage) {
  auto ok = libdiag::parse::parse_diagram("A -> B");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(diag_test::dump(*ok), "graph: A -> B");
  auto bad = libdiag::parse::parse_diagram("A[hexagon]");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "expected graph shape, found hexagon at byte 2");
}

}  // namespace
