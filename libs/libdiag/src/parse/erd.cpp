// Entity-relationship statements: "table NAME {" with one "name: type MARKS*" line per field
// and a closing "}", and relations "table.field OP table.field".
#include <string>

#include "base/text.h"
#include "parse/readers.h"
#include "parse/statement.h"

namespace libdiag::parse {

namespace {

struct MarkWord {
  std::string_view word;
  FieldMark mark;
};
constexpr MarkWord kMarks[] = {{"PK", FieldMark::PrimaryKey},
                               {"FK", FieldMark::ForeignKey},
                               {"UK", FieldMark::Unique},
                               {"NN", FieldMark::NotNull}};

struct RelationOp {
  std::string_view text;
  Cardinality kind;
};
// ">-<" before "-<"; "<-" is not an operator.
constexpr RelationOp kRelationOps[] = {{">-<", Cardinality::ManyToMany},
                                       {"-<", Cardinality::OneToMany},
                                       {"->", Cardinality::OneToMany},
                                       {"--", Cardinality::OneToOne}};

// From "id: int PK NN" this takes the name "id", the type "int" and the marks PrimaryKey and
// NotNull, in that order. The type is not compared with any list, but each word after it has to be
// in kMarks.
Parsed<ErdField> read_field(std::string_view f, size_t line_start) {
  parser::Cursor cur(f, line_start);  // the field line's indentation is not counted
  const auto name = identifier(cur);
  if (!name) return make_error("field name", f, line_start);
  cur.skip_spaces();
  if (!cur.eat(":")) return make_error(":", cur.rest(), cur.offset());
  const auto type = cur.word();
  if (!type) return make_error("field type", cur.rest(), cur.offset());
  ErdField field{std::string(*name), std::string(*type), {}};
  while (const auto word = cur.word()) {
    const MarkWord* mark = nullptr;
    for (const MarkWord& m : kMarks) {
      // The match is exact, so a lower-case "pk" ends the parse with a "constraint" error.
      if (m.word == *word) mark = &m;
    }
    if (!mark) return make_error("constraint", *word, cur.offset());
    field.marks.push_back(mark->mark);
  }
  return field;
}

// Expects the header line to be still unconsumed, and consumes it, the field lines and the closing
// brace itself.
Parsed<ErdTable> read_table(ParseInput& in, const Line& line, std::string_view s) {
  // The header's positions count the line's indentation (true offsets).
  parser::Cursor cur = parser::Cursor::slice_cursor(line.text, line.start, s);
  const auto word = cur.word();
  if (!word) return make_error("table declaration", s, line.start);
  if (*word != "table") return make_error("table", s, line.start);
  cur.skip_spaces();
  const auto name = identifier(cur);
  if (!name) return make_error("table name", s, line.start);
  cur.skip_spaces();
  // The brace has to end the header, so a table written on a single line is refused.
  if (cur.rest() != "{") return make_error("{", cur.rest(), cur.offset());
  // Looking at a line does not advance the input; without this the loop would read the header
  // again as its first field.
  in.consume(line);

  ErdTable table{std::string(*name), {}};
  for (;;) {
    auto blank = in.skip_blank_lines();
    if (!blank) return blank.error();
    // The text ended with the table still open, so the error points at the end of the input, not
    // at the header.
    if (in.at_end()) return make_error("}", "end of input", in.pos());
    auto next = in.next_line();
    if (!next) return next.error();
    const std::string_view f = statement_text(next->text);
    // Tested before read_field, which would reject a brace as a missing field name. A brace
    // directly after the header gives a table with no fields.
    if (f == "}") {
      in.consume(*next);
      return table;
    }
    auto field = read_field(f, next->start);
    if (!field) return field.error();
    table.fields.push_back(std::move(*field));
    in.consume(*next);
  }
}

// Splits "users.id -< orders.user_id" into the two dotted names and OneToMany, then cuts each name
// into table and field. It sees only the statement's text, so consuming the line is left to the
// caller.
Parsed<ErdRelation> read_relation(std::string_view s, size_t line_start) {
  parser::Cursor cur(s, line_start);
  const auto left = dotted_name(cur);
  if (!left) return make_error("table.field", s, line_start);
  cur.skip_spaces();
  const RelationOp* op = nullptr;
  // The first operator that matches wins. Both "-<" and "->" give OneToMany, so the model does not
  // record which one was written.
  for (const RelationOp& o : kRelationOps) {
    if (cur.eat(o.text)) {
      op = &o;
      break;
    }
  }
  if (!op) return make_error("relationship operator", cur.rest(), cur.offset());
  cur.skip_spaces();
  const auto right = dotted_name(cur);
  if (!right) return make_error("table.field", cur.rest(), cur.offset());
  cur.skip_spaces();
  // Without this check, extra text after the second name would be dropped silently.
  if (!cur.at_end()) return make_error("end of relation", cur.rest(), cur.offset());
  // Dots are counted only after the whole line has been read, so a bad operator is reported ahead
  // of a name with too few or too many parts.
  auto from = split_table_field(*left, line_start);
  if (!from) return from.error();
  auto to = split_table_field(*right, line_start);
  if (!to) return to.error();
  return ErdRelation{std::move(from->first), std::move(from->second), std::move(to->first), std::move(to->second), op->kind};
}

}  // namespace

// Requires exactly one dot: "users.id" gives "users" and "id", while "id" and "a.b.c" are errors.
// The name's own offset is not passed in, so the error carries the start of the line.
Parsed<std::pair<std::string, std::string>> split_table_field(std::string_view dotted, size_t line_start) {
  const size_t dot = dotted.find('.');
  if (dot == std::string_view::npos || dotted.find('.', dot + 1) != std::string_view::npos)
    return make_error("table.field", dotted, line_start);
  return std::pair{std::string(dotted.substr(0, dot)), std::string(dotted.substr(dot + 1))};
}

// Tables and relations may be mixed freely; each list keeps its own order, but the order between
// the two is lost. A text with no statements gives an empty diagram.
Parsed<ErdDiagram> parse_erd(ParseInput& in) {
  ErdDiagram d;
  for (;;) {
    // Has to come before the end test, so that trailing blank lines finish the diagram instead of
    // being read as a relation.
    auto blank = in.skip_blank_lines();
    if (!blank) return blank.error();
    if (in.at_end()) return d;
    auto line = in.next_line();
    if (!line) return line.error();
    const std::string_view s = statement_text(line->text);
    if (starts_with_keyword(s, "table")) {
      auto table = read_table(in, *line, s);
      if (!table) return table.error();
      d.tables.push_back(std::move(*table));
    } else {
      auto relation = read_relation(s, line->start);
      if (!relation) return relation.error();
      d.relations.push_back(std::move(*relation));
      // Only relations are consumed here, because read_table has already moved past its own lines.
      in.consume(*line);
    }
  }
}

}  // namespace libdiag::parse
