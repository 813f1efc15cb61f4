/*
 * Writes a parsed diagram as one line of text that a test can compare with an expected string.
 * dump picks the kind, writes its prefix and hands the statements to dump_graph, dump_seq or
 * dump_tree, which call themselves for nested lists; tables and relations are written in dump
 * itself. Enum values are cast to indexes into small name tables, so the order of each table has
 * to follow its enum in diagram.h.
 */
#pragma once
// A one-line text form of a parsed diagram, so parse examples read as {input, expected} rows.
//   graph:  dir=right; node db cyl "Main store"; A -> B "calls"; group api "Public API" { ... }
//   seq:    actors=[A,B]; A -> B "hi"; A --> B ""; note[A,B] "x"; alt "c" { ... } else "" { ... }
//   tree:   root{src "Sources"{main}, leaf}
//   erd:    table users(id int PK NN, email text); users.id -< orders.user_id
#include <string>
#include <variant>

#include "libdiag/diagram.h"

namespace diag_test {

inline std::string q(const std::string& s) {
  std::string out = "\"";
  // Only line feeds are escaped. A quote inside a label stays as it is, so the result is for
  // comparing, not for parsing back.
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

inline const char* shape_name(libdiag::GraphShape s) {
  static const char* names[] = {"box", "diamond", "circle", "dot", "cyl", "cloud", "person"};
  // The index is not checked: a new shape needs its name here too, or the read goes past the end
  // of the table.
  return names[static_cast<int>(s)];
}

inline const char* edge_op(libdiag::EdgeKind k) {
  static const char* ops[] = {"->", "<-", "--", "<->"};
  return ops[static_cast<int>(k)];
}

inline std::string dump_graph(const std::vector<libdiag::GraphStatement>& list) {
  std::string out;
  for (const auto& st : list) {
    if (!out.empty()) out += "; ";
    if (const auto* n = std::get_if<libdiag::GraphStatement::Node>(&st.value)) {
      out += "node " + n->name + " " + shape_name(n->shape);
      // An absent label writes nothing and an empty one writes "", so a test can tell the two
      // apart.
      if (n->label) out += " " + q(*n->label);
    } else if (const auto* e = std::get_if<libdiag::GraphStatement::Edge>(&st.value)) {
      out += e->from + " " + edge_op(e->kind) + " " + e->to;
      if (e->label) out += " " + q(*e->label);
    } else {
      const auto& g = std::get<libdiag::GraphStatement::Group>(st.value);
      // An empty group comes out with two spaces between its braces, and an expected string needs
      // both.
      out += "group " + g.name + (g.label ? " " + q(*g.label) : "") + " { " + dump_graph(g.statements) + " }";
    }
  }
  return out;
}

inline std::string dump_seq(const std::vector<libdiag::SeqStatement>& list) {
  static const char* kinds[] = {"loop", "alt", "group"};
  std::string out;
  for (const auto& st : list) {
    if (!out.empty()) out += "; ";
    if (const auto* m = std::get_if<libdiag::SeqStatement::Message>(&st.value)) {
      // A message's label is not optional, so one without text shows as "".
      out += m->from + (m->dashed ? " --> " : " -> ") + m->to + " " + q(m->label);
    } else if (const auto* n = std::get_if<libdiag::SeqStatement::Note>(&st.value)) {
      out += "note[";
      for (size_t i = 0; i < n->actors.size(); ++i) out += (i ? "," : "") + n->actors[i];
      out += "] " + q(n->text);
    } else {
      const auto& f = std::get<libdiag::SeqStatement::Frame>(st.value);
      out += std::string(kinds[static_cast<int>(f.kind)]) + " " + q(f.label) + " { " + dump_seq(f.body) + " }";
      // An else branch is written even when its body is empty, which keeps it distinct from a
      // frame without one.
      if (f.else_branch) out += " else " + q(f.else_branch->label) + " { " + dump_seq(f.else_branch->body) + " }";
    }
  }
  return out;
}

inline std::string dump_tree(const std::vector<libdiag::TreeNode>& list) {
  std::string out;
  for (const auto& n : list) {
    if (!out.empty()) out += ", ";
    out += n.name;
    if (n.label) {
      out += ' ';
      out += q(*n.label);
    }
    // A leaf gets no braces, unlike an empty group or frame.
    if (!n.children.empty()) {
      out += '{';
      out += dump_tree(n.children);
      out += '}';
    }
  }
  return out;
}

inline std::string dump(const libdiag::Diagram& d) {
  if (const auto* g = std::get_if<libdiag::GraphDiagram>(&d.value)) {
    static const char* dirs[] = {"down", "right", "left", "up"};
    // Down is left out of the line; its entry in the table only keeps the other indexes right.
    std::string head = g->direction == libdiag::Direction::Down ? "" : std::string("dir=") + dirs[static_cast<int>(g->direction)] + "; ";
    return "graph: " + head + dump_graph(g->statements);
  }
  if (const auto* s = std::get_if<libdiag::SeqDiagram>(&d.value)) {
    std::string head;
    // Present only when the diagram carries an actor list; an empty list would still show as
    // actors=[].
    if (s->actors) {
      head = "actors=[";
      for (size_t i = 0; i < s->actors->size(); ++i) head += (i ? "," : "") + (*s->actors)[i];
      head += "]; ";
    }
    return "seq: " + head + dump_seq(s->statements);
  }
  if (const auto* t = std::get_if<libdiag::TreeDiagram>(&d.value)) return "tree: " + dump_tree(t->roots);
  // The last kind is taken without a test, so std::get throws if a fifth kind is added without a
  // branch above.
  const auto& e = std::get<libdiag::ErdDiagram>(d.value);
  static const char* marks[] = {"PK", "FK", "UK", "NN"};
  static const char* ops[] = {"--", "-<", ">-<"};
  std::string out = "erd: ";
  // Tables and relations share this flag, so relations without any table start with no separator.
  // Testing for an empty string would not work, as the prefix is already in it.
  bool first = true;
  for (const auto& t : e.tables) {
    out += (first ? "" : "; ") + std::string("table ") + t.name + "(";
    first = false;
    for (size_t i = 0; i < t.fields.size(); ++i) {
      out += (i ? ", " : "") + t.fields[i].name + " " + t.fields[i].type_name;
      for (auto m : t.fields[i].marks) out += std::string(" ") + marks[static_cast<int>(m)];
    }
    out += ")";
  }
  for (const auto& r : e.relations) {
    out += (first ? "" : "; ") + r.from_table + "." + r.from_field + " " + ops[static_cast<int>(r.kind)] + " " + r.to_table + "." + r.to_field;
    first = false;
  }
  return out;
}

}  // namespace diag_test
