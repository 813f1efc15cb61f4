#pragma once
// Small questions both math writers ask of a tree: a node without its parentheses, whether a
// list is a matrix, and which named-function rule a function name selects; and the writers'
// appending forms, for writers that build one buffer.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "md_parser/math.h"

namespace md_parser::math {

// The node with one enclosing Group removed ((a+b) -> a+b); any other node as it is.
const MathNode& without_group(const MathNode& n);

// A square-bracket list with at least one item, every item itself a square-bracket list.
bool is_matrix(const node::List& list);

// The named functions the writers lay out specially; Other uses the generic form.
enum class FunctionKind : std::uint8_t {
  Other, Sqrt, Root, Sub, Sup, Subsup, Vec, Hat, Bar, BigOperator, Integral, Lim, Log, Abs,
  Norm, Floor, Ceil, Fact, Binom, Matrix, FencedMatrix
};
FunctionKind function_kind(std::string_view name);

void append_mathml(std::string& out, const MathNode& node);
// The formula span of to_html appended to out; on a parse error nothing is appended and the
// error is the parser's message.
base::Status append_html(std::string& out, std::string_view source, bool display);

}  // namespace md_parser::math
