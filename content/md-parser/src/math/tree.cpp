/*
 * Answers the questions a writer has to ask about a parsed tree: what lies inside a group, whether
 * a list is a matrix, which notation a function name calls for, and how an operator or a primed
 * name is shown. The functions keep no state and build no strings. Their references and views
 * point into the argument or into constant text, so the argument must outlive the result.
 */
#include "math/tree.h"

#include <array>

#include "md_parser/math_write.h"

namespace md_parser::math {

// Removes one level only: ((x)) still yields (x).
const MathNode& without_group(const MathNode& n) {
  if (const auto* g = n.as<node::Group>()) return *g->inner;
  return n;
}

bool is_matrix(const node::List& list) {
  // An empty list has no rows, so it counts as a plain list.
  if (list.braces || list.items.empty()) return false;
  for (const MathNode& item : list.items) {
    const auto* row = item.as<node::List>();
    // Row lengths are not compared: [[1, 2], [3]] passes, so a caller must not assume equal
    // columns.
    if (row == nullptr || row->braces) return false;
  }
  return true;
}

FunctionKind function_kind(std::string_view name) {
  struct Entry { std::string_view name; FunctionKind kind; };
  static constexpr std::array<Entry, 27> kNamed{{
      {"sqrt", FunctionKind::Sqrt}, {"root", FunctionKind::Root}, {"sub", FunctionKind::Sub},
      {"sup", FunctionKind::Sup}, {"subsup", FunctionKind::Subsup}, {"vec", FunctionKind::Vec},
      {"hat", FunctionKind::Hat}, {"bar", FunctionKind::Bar},
      {"sum", FunctionKind::BigOperator}, {"prod", FunctionKind::BigOperator},
      {"coprod", FunctionKind::BigOperator}, {"int", FunctionKind::Integral},
      {"oint", FunctionKind::Integral}, {"iint", FunctionKind::Integral},
      {"iiint", FunctionKind::Integral}, {"lim", FunctionKind::Lim}, {"log", FunctionKind::Log},
      {"abs", FunctionKind::Abs}, {"norm", FunctionKind::Norm}, {"floor", FunctionKind::Floor},
      {"ceil", FunctionKind::Ceil}, {"fact", FunctionKind::Fact},
      {"binom", FunctionKind::Binom}, {"matrix", FunctionKind::Matrix},
      {"pmatrix", FunctionKind::FencedMatrix}, {"bmatrix", FunctionKind::FencedMatrix},
      {"vmatrix", FunctionKind::FencedMatrix},
  }};
  // Names are matched by exact case. vmatrix and Vmatrix share a kind, so a writer that needs to
  // tell their fences apart has to look at the name again.
  if (name == "Vmatrix") return FunctionKind::FencedMatrix;
  for (const Entry& e : kNamed) {
    if (e.name == name) return e.kind;
  }
  return FunctionKind::Other;
}

std::string_view operator_display(std::string_view op) {
  if (op == "==") return "\u2261";
  if (op == "!=") return "\u2260";
  if (op == "->") return "\u2192";
  if (op == "<=") return "\u2264";
  if (op == ">=") return "\u2265";
  if (op == "&&" || op == "and") return "\u2227";
  if (op == "||" || op == "or") return "\u2228";
  // Word operators go through the symbol table, so "in" gives ∈. Signs such as "+" and an empty
  // operator come back unchanged.
  bool letters = !op.empty();
  for (char c : op) letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  return letters ? symbol_for_name(op) : op;
}

std::optional<std::pair<std::string_view, std::size_t>> split_primes(std::string_view name) {
  std::size_t primes = 0;
  while (primes < name.size() && name[name.size() - 1 - primes] == '\'') ++primes;
  // A name of nothing but primes has no base; past this check base.front() is valid.
  if (primes == 0 || primes == name.size()) return std::nullopt;
  const std::string_view base = name.substr(0, name.size() - primes);
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(base.front())) return std::nullopt;
  for (char c : base) {
    // A prime left inside the base is refused: f'g' gives nothing, while x_1'' gives x_1 and 2.
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return std::nullopt;
  }
  return std::pair{base, primes};
}

}  // namespace md_parser::math
