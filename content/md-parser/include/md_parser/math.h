#pragma once
// The linear math language: x^2 + y^2 = r^2, sqrt(b^2 - 4*a*c), sum(f(i), i:=1, n),
// [[a, b], [c, d]], alpha Rightarrow beta. Not a TeX dialect.
//
//   MathNode          the parsed tree: 8 kinds, the variant index is the tag
//   parse             source text -> Equation node, or the error message
//   symbol_for_name   "alpha" -> "α", "Rightarrow" -> "⇒"; unknown names come back unchanged
//   operator_precedence  binding strength of a binary operator text, 0..7
//
// Symbol names stay plain identifiers, function names or operator words in the tree; writers
// map them to characters through symbol_for_name. All functions are pure and thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace md_parser::math {

struct MathNode;

namespace node {
// The top level of every parse; sides are separated by a top-level "=".
struct Equation {
  std::vector<MathNode> sides;
};
// Prefix "-", "not", "!", "++"; postfix "!", "++", "--", "'".
struct Unary {
  std::string op;
  std::unique_ptr<MathNode> operand;  // never null
  bool prefix = true;
};
// Infix operators; op exactly as written ("+", "**", "cup", "Rightarrow", ...).
struct Binary {
  std::string op;
  std::unique_ptr<MathNode> left;   // never null
  std::unique_ptr<MathNode> right;  // never null
};
// "(" expression ")".
struct Group {
  std::unique_ptr<MathNode> inner;  // never null
};
// "{" items "}" (braces) or "[" items "]"; items may be empty.
struct List {
  std::vector<MathNode> items;
  bool braces = false;
};
// A name directly followed (blanks allowed) by "(" arguments ")".
struct Function {
  std::string name;
  std::vector<MathNode> args;
};
// Digits as written: "3", "3.14", "3.".
struct Number {
  std::string text;
};
// A name: letters, digits, apostrophes and "_" subscripts (x_1, a_ij_k, f', alpha2).
struct Identifier {
  std::string name;
};
}  // namespace node

struct MathNode {
  enum class Tag : std::uint8_t { Equation, Unary, Binary, Group, List, Function, Number, Identifier };
  using Value = std::variant<node::Equation, node::Unary, node::Binary, node::Group, node::List,
                             node::Function, node::Number, node::Identifier>;
  Value value;

  Tag tag() const { return static_cast<Tag>(value.index()); }
  template <class K> const K* as() const { return std::get_if<K>(&value); }
  // Deep, structural comparison.
  friend bool operator==(const MathNode& a, const MathNode& b);
};

// A parsed tree is at most this many levels deep (the Equation counts as one). Brackets,
// arguments and chains of operators all add levels; a deeper source fails with
// "nesting too deep", so that every pass that recurses over a tree stays within a small stack.
inline constexpr std::size_t kMaxMathDepth = 256;

// Parses one math source. The error text is the parser's message (its MathError), for example
// "Expected ')'" or "Unexpected trailing token at position 2: i"; positions count bytes of the
// prepared text (trimmed, arrows and relations written in ASCII). A source that ends too early
// fails with "... but found end of input"; a control character or U+FFFE/U+FFFF is named by its
// code point ("U+0001"), so a message never carries a character that HTML cannot. Invalid UTF-8
// in the source reads as U+FFFD.
base::Result<MathNode> parse(std::string_view source);

// The character of a symbol name (150 names, matched exactly and case-sensitively), or the name
// itself when it is not one of them.
std::string_view symbol_for_name(std::string_view name);

// Precedence of a binary operator, higher binds tighter: "_" 7; "*" "/" "^" "**" 6;
// "+" "-" "pm" "mp" 5; "<" ">" "<=" ">=" ":=" 4; "==" "!=" 3; "&&" "and" "wedge" "cap" 2;
// "||" "or" "vee" "cup" 1; anything else 0.
int operator_precedence(std::string_view op);

}  // namespace md_parser::math
