// The driver: choose the kind from the first significant line, then hand the rest of the text
// to that kind's reader.
#include <string>

#include "libdiag/parse.h"
#include "parse/readers.h"
#include "parse/statement.h"

namespace libdiag::parse {

namespace {

enum class Kind { Graph, Seq, Tree, Erd };

// The kind line, when the first significant line is one (it is then consumed).
Parsed<Kind> read_kind(ParseInput& in) {
  auto blank = in.skip_blank_lines();
  if (!blank) return blank.error();
  if (in.at_end()) return Kind::Graph;
  auto line = in.next_line();
  if (!line) return line.error();
  const std::string_view s = statement_text(line->text);
  const struct {
    std::string_view word;
    Kind kind;
  } kinds[] = {{"graph", Kind::Graph}, {"seq", Kind::Seq}, {"tree", Kind::Tree}, {"erd", Kind::Erd}};
  for (const auto& k : kinds) {
    if (s == k.word) {
      in.consume(*line);
      return k.kind;
    }
  }
  return Kind::Graph;  // not consumed: it is the graph's first statement
}

Parsed<Diagram> read_graph(ParseInput& in) {
  auto dir = parse_direction(in);
  if (!dir) return dir.error();
  auto body = parse_graph_body(in, false);
  if (!body) return body.error();
  return Diagram{GraphDiagram{std::move(*body), *dir}};
}

template <class T>
Parsed<Diagram> wrap(Parsed<T> r) {
  if (!r) return r.error();
  return Diagram{std::move(*r)};
}

}  // namespace

ParseError nesting_error(std::string_view what, std::string_view statement, size_t line_start) {
  return make_error("at most " + std::to_string(kMaxNesting) + " nested " + std::string(what), statement, line_start);
}

Parsed<Diagram> parse_diagram_detailed(std::string_view text) {
  ParseInput in(text);
  auto kind = read_kind(in);
  if (!kind) return kind.error();
  switch (*kind) {
    case Kind::Graph: return read_graph(in);
    case Kind::Seq: return wrap(parse_seq(in));
    case Kind::Tree: return wrap(parse_tree(in));
    case Kind::Erd: return wrap(parse_erd(in));
  }
  base::fatal("parse_diagram: unknown kind");
}

base::Result<Diagram> parse_diagram(std::string_view text) {
  auto d = parse_diagram_detailed(text);
  if (!d) return base::Err(d.error().message());
  return std::move(*d);
}

}  // namespace libdiag::parse
