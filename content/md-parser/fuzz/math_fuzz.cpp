// Any bytes as a math source: a tree or an error text, never a crash or unbounded recursion;
// every tree is an Equation no deeper than the limit, and parses back the same when parsed twice.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "base/fatal.h"
#include "md_parser/math.h"

namespace {

namespace m = md_parser::math;

size_t height(const m::MathNode& n) {
  size_t below = 0;
  auto deepest = [&](const auto& nodes) {
    for (const auto& c : nodes) below = std::max(below, height(c));
  };
  if (auto* e = n.as<m::node::Equation>()) deepest(e->sides);
  if (auto* u = n.as<m::node::Unary>()) below = height(*u->operand);
  if (auto* b = n.as<m::node::Binary>()) below = std::max(height(*b->left), height(*b->right));
  if (auto* g = n.as<m::node::Group>()) below = height(*g->inner);
  if (auto* l = n.as<m::node::List>()) deepest(l->items);
  if (auto* f = n.as<m::node::Function>()) deepest(f->args);
  return below + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const auto tree = m::parse(source);
  if (!tree) {
    if (tree.error().empty()) base::fatal("math parse failed without a message");
    return 0;
  }
  if (tree->tag() != m::MathNode::Tag::Equation) base::fatal("math parse gave no equation");
  if (height(*tree) > m::kMaxMathDepth) base::fatal("math tree deeper than the limit");
  const auto again = m::parse(source);
  if (!again || !(*again == *tree)) base::fatal("math parse is not repeatable");
  return 0;
}
