/*
 * Compares two formula trees by value: operator== picks the same_kind overload for the type both
 * nodes hold, which compares their own fields and comes back to operator== for the children.
 */
#include "md_parser/math.h"

namespace md_parser::math {
namespace {

// Two null pointers are equal, and one null differs from any node. Comparing the unique_ptrs
// themselves would compare addresses, not trees.
bool same(const std::unique_ptr<MathNode>& a, const std::unique_ptr<MathNode>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool same_kind(const node::Equation& a, const node::Equation& b) { return a.sides == b.sides; }
bool same_kind(const node::Unary& a, const node::Unary& b) {
  return a.op == b.op && a.prefix == b.prefix && same(a.operand, b.operand);
}
bool same_kind(const node::Binary& a, const node::Binary& b) {
  return a.op == b.op && same(a.left, b.left) && same(a.right, b.right);
}
bool same_kind(const node::Group& a, const node::Group& b) { return same(a.inner, b.inner); }
bool same_kind(const node::List& a, const node::List& b) {
  return a.braces == b.braces && a.items == b.items;
}
bool same_kind(const node::Function& a, const node::Function& b) {
  return a.name == b.name && a.args == b.args;
}
bool same_kind(const node::Number& a, const node::Number& b) { return a.text == b.text; }
bool same_kind(const node::Identifier& a, const node::Identifier& b) { return a.name == b.name; }

}  // namespace

bool operator==(const MathNode& a, const MathNode& b) {
  // Must come before the visit, since std::get throws when b holds another type than a.
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using K = std::decay_t<decltype(x)>;
        return same_kind(x, std::get<K>(b.value));
      },
      a.value);
}

}  // namespace md_parser::math
