// Graph statements: an optional direction line, then node, edge and group statements.
// A line is classified in a fixed order: "}", a group header (ends in '{'), an edge statement
// (holds "->", "<-" or "--" anywhere), otherwise a node statement.
#include <string>

#include "base/text.h"
#include "parse/readers.h"
#include "parse/statement.h"

namespace libdiag::parse {

namespace {

struct ShapeWord {
  std::string_view word;
  GraphShape shape;
};
constexpr ShapeWord kShapes[] = {
    {"box", GraphShape::Box},   {"diamond", GraphShape::Diamond}, {"dia", GraphShape::Diamond},
    {"circle", GraphShape::Circle}, {"dot", GraphShape::Dot},     {"cyl", GraphShape::Cyl},
    {"cloud", GraphShape::Cloud},   {"person", GraphShape::Person},
};

struct Operator {
  std::string_view text;
  EdgeKind kind;
};
// Longest first: "<->" must win over "<-".
constexpr Operator kOperators[] = {
    {"<->", EdgeKind::Both}, {"->", EdgeKind::Forward}, {"<-", EdgeKind::Back}, {"--", EdgeKind::Line}};

// The declaration before the first colon (trimmed) and the label text after it, if any.
struct Split {
  // Both fields are views into the statement given to split_label, which lets piece_cursor turn
  // decl back into a byte offset for errors.
  std::string_view decl;
  // Still untrimmed and quoted until a reader passes it to label_text. The statement "a:" gives an
  // empty label that is present, "a" gives none.
  std::optional<std::string_view> label;
};
Split split_label(std::string_view s) {
  const auto colon = first_colon(s);
  if (!colon) return {base::trim_white_space(s), std::nullopt};
  return {base::trim_white_space(s.substr(0, *colon)), s.substr(*colon + 1)};
}

// The caller has checked that s ends in '{', so dropping the last byte cannot underflow. From
// "core: Main parts {" this takes the name "core" and the label "Main parts", then hands the lines
// up to the matching "}" to parse_graph_body, which calls back here for an inner group.
Parsed<GraphStatement> read_group_header(ParseInput& in, const Line& line, std::string_view s, size_t depth) {
  std::string_view h = base::trim_white_space_end(s.substr(0, s.size() - 1));
  std::optional<std::string> label;
  if (const auto colon = first_colon(h)) {
    label = label_text(h.substr(*colon + 1));
    h = h.substr(0, *colon);
  }
  const std::string_view d = base::trim_white_space(h);
  parser::Cursor cur = piece_cursor(s, line.start, d);
  const auto name = identifier(cur);
  if (!name) return make_error("group name", s, line.start);
  cur.skip_spaces();
  if (!cur.at_end()) return make_error("end of group header", cur.rest(), cur.offset());
  // Outermost groups arrive with depth 0, so at most kMaxNesting groups can be open at once. This
  // bounds the recursion on deeply nested input.
  if (depth >= kMaxNesting) return nesting_error("groups", s, line.start);
  // The header must be consumed before the body is read, or parse_graph_body would meet the same
  // header again and recurse on it.
  in.consume(line);
  auto body = parse_graph_body(in, true, depth + 1);
  if (!body) return body.error();
  return GraphStatement{GraphStatement::Group{std::string(*name), std::move(*body), std::move(label)}};
}

// Reads a chain of one or more edges from a single line. "a -> b <-> c: sync" gives a Forward edge
// from a to b and a Both edge from b to c, and the label "sync" goes to the last edge alone.
Step read_edges(ParseInput& in, const Line& line, std::string_view s, std::vector<GraphStatement>& out) {
  const Split parts = split_label(s);
  parser::Cursor cur = piece_cursor(s, line.start, parts.decl);
  auto prev = dotted_name(cur);
  if (!prev) return make_error("edge source", s, line.start);
  // Edges collect here first, so a syntax error later in the line leaves out unchanged.
  std::vector<GraphStatement> chain;
  for (;;) {
    cur.skip_spaces();
    const Operator* op = nullptr;
    for (const Operator& o : kOperators) {
      if (cur.eat(o.text)) {
        op = &o;
        break;
      }
    }
    if (!op) break;
    cur.skip_spaces();
    auto next = dotted_name(cur);
    if (!next) return make_error("edge target", cur.rest(), cur.offset());
    chain.push_back(GraphStatement{GraphStatement::Edge{*prev, *next, std::nullopt, op->kind}});
    // The target becomes the source of the next link. It was copied into the edge above, so moving
    // it here is fine.
    prev = std::move(next);
  }
  cur.skip_spaces();
  // An empty chain means the declaration held no operator. That happens when the arrow which sent
  // the line here lies after the colon, as in "a: x -> y", where the declaration is just "a".
  if (!cur.at_end() || chain.empty()) return make_error("edge statement", cur.rest(), cur.offset());
  if (parts.label) std::get<GraphStatement::Edge>(chain.back().value).label = label_text(*parts.label);
  in.consume(line);
  for (auto& e : chain) out.push_back(std::move(e));
  return done();
}

// A tab counts as one column, the same as a space.
size_t indentation(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return n;
}

// Lines right after a node line that are indented deeper than it extend its label, one line
// each, as written. Deeper, not merely indented: inside an indented group the statements that
// follow a node at the same indentation (and the group's closing brace) stay statements.
Step read_continuation(ParseInput& in, size_t node_indent, GraphStatement::Node& node) {
  std::vector<std::string_view> kept;
  while (!in.at_end()) {
    auto line = in.next_line();
    if (!line) return line.error();
    if (indentation(line->text) <= node_indent) break;
    const std::string_view s = statement_text(line->text);
    if (s.empty()) break;  // left for skip_blank_lines
    kept.push_back(s);
    in.consume(*line);
  }
  if (kept.empty()) return done();
  // A node without label text is shown by its name, so the name becomes the first line. "web"
  // followed by a deeper "port 80" gives the label "web", a line feed, then "port 80".
  std::string label = (node.label && !node.label->empty()) ? *node.label : node.name;
  for (std::string_view k : kept) {
    label += '\n';
    label += k;
  }
  node.label = std::move(label);
  return done();
}

// Accepts a name, an optional shape in brackets and an optional label: "db [cyl]: Orders" gives
// name "db", shape Cyl and label "Orders". Without brackets the shape stays Box.
Parsed<GraphStatement> read_node(ParseInput& in, const Line& line, std::string_view s) {
  const Split parts = split_label(s);
  parser::Cursor cur = piece_cursor(s, line.start, parts.decl);
  const auto name = identifier(cur);
  if (!name) return make_error("node name", s, line.start);
  GraphStatement::Node node{std::string(*name), std::nullopt, GraphShape::Box};
  if (parts.label) node.label = label_text(*parts.label);
  cur.skip_spaces();
  if (cur.eat("[")) {
    const size_t p = cur.pos;
    while (cur.pos < cur.text.size() && cur.text[cur.pos] != ']') cur.bump();
    const std::string_view word = base::trim_white_space(cur.slice(p, cur.pos));
    const ShapeWord* found = nullptr;
    // Words must match exactly, including case. No word occurs twice in the table, so going on
    // after a match changes nothing.
    for (const ShapeWord& sw : kShapes) {
      if (sw.word == word) found = &sw;
    }
    // The offset is that of the byte right after '[', before any spaces that were trimmed from the
    // word.
    if (!found) return make_error("graph shape", word, cur.base + p);
    node.shape = found->shape;
    // Reached without a ']' when the scan above ran to the end of the declaration, as in "db
    // [cyl".
    if (!cur.eat("]")) return make_error("]", cur.rest(), cur.offset());
    cur.skip_spaces();
  }
  if (!cur.at_end()) return make_error("end of node declaration", cur.rest(), cur.offset());
  in.consume(line);
  // The indentation comes from line.text because s has already lost its leading white space.
  auto more = read_continuation(in, indentation(line.text), node);
  if (!more) return more.error();
  return GraphStatement{std::move(node)};
}

}  // namespace

// A first statement that does not begin with "dir:" is left unread for parse_graph_body and the
// direction defaults to Down. Once "dir:" is present, an unknown or empty value is an error and
// not a fallback.
Parsed<Direction> parse_direction(ParseInput& in) {
  auto blank = in.skip_blank_lines();
  if (!blank) return blank.error();
  if (in.at_end()) return Direction::Down;
  auto line = in.next_line();
  if (!line) return line.error();
  const std::string_view s = statement_text(line->text);
  if (!s.starts_with("dir:")) return Direction::Down;
  const std::string_view value = base::trim_white_space(s.substr(4));
  const struct {
    std::string_view word;
    Direction dir;
  } dirs[] = {{"down", Direction::Down}, {"right", Direction::Right}, {"left", Direction::Left}, {"up", Direction::Up}};
  for (const auto& d : dirs) {
    if (value == d.word) {
      in.consume(*line);
      return d.dir;
    }
  }
  return make_error("graph direction", s, line->start);
}

// Runs for the top level and, through read_group_header, for the inside of a group. The statement
// readers called here consume their own lines on success, which is what moves the loop on; the
// first error ends the whole parse.
Parsed<std::vector<GraphStatement>> parse_graph_body(ParseInput& in, bool inside_group, size_t depth) {
  std::vector<GraphStatement> out;
  for (;;) {
    auto blank = in.skip_blank_lines();
    if (!blank) return blank.error();
    if (in.at_end()) {
      if (inside_group) return make_error("}", "end of input", in.pos());
      return out;
    }
    auto line = in.next_line();
    if (!line) return line.error();
    const std::string_view s = statement_text(line->text);
    // Tested before the other forms, since a lone "}" would otherwise reach read_node and fail
    // there as a bad node name.
    if (s == "}") {
      if (!inside_group) return make_error("graph statement", "}", line->start);
      in.consume(*line);
      return out;
    }
    if (s.ends_with('{')) {
      auto group = read_group_header(in, *line, s, depth);
      if (!group) return group.error();
      out.push_back(std::move(*group));
    } else if (s.find("->") != std::string_view::npos || s.find("<-") != std::string_view::npos ||
               s.find("--") != std::string_view::npos) {
      auto edges = read_edges(in, *line, s, out);
      if (!edges) return edges.error();
    } else {
      auto node = read_node(in, *line, s);
      if (!node) return node.error();
      out.push_back(std::move(*node));
    }
  }
}

}  // namespace libdiag::parse
