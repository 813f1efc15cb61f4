/*
 * Supplies the operator texts, the factories for filter values, the release of expression trees
 * and the display form of a parse error. Each factory starts from a default value and sets the
 * kind together with the one member that belongs to it, so the unused members keep their defaults
 * and the defaulted equality works as expected.
 */
#include "filter_query/expr.h"

#include <string>
#include <vector>

namespace filter_query {

std::string_view op_text(FilterOp op) {
  switch (op) {
    case FilterOp::Colon: return ":";
    case FilterOp::Eq: return "=";
    case FilterOp::Ne: return "!=";
    case FilterOp::Gt: return ">";
    case FilterOp::Lt: return "<";
    case FilterOp::Ge: return ">=";
    case FilterOp::Le: return "<=";
    case FilterOp::Like: return "like";
    case FilterOp::NotLike: return "not like";
    case FilterOp::In: return "in";
    case FilterOp::NotIn: return "not in";
  }
  return "";
}

FilterValue FilterValue::of_text(std::string s) {
  FilterValue v;
  v.kind = Kind::Text;
  v.text = std::move(s);
  return v;
}
FilterValue FilterValue::of_number(double d) {
  FilterValue v;
  v.kind = Kind::Number;
  v.number = d;
  return v;
}
FilterValue FilterValue::of_bool(bool b) {
  FilterValue v;
  v.kind = Kind::Bool;
  v.boolean = b;
  return v;
}
// A default value already has the kind Null.
FilterValue FilterValue::null() { return FilterValue{}; }
FilterValue FilterValue::of_list(std::vector<FilterValue> items) {
  FilterValue v;
  v.kind = Kind::List;
  v.list = std::move(items);
  return v;
}

namespace {

// Moves the node's children onto the stack, leaving it childless.
void detach_children(FilterExpr& e, std::vector<FilterExprPtr>& stack) {
  if (auto* a = std::get_if<And>(&e.node)) {
    if (a->left) stack.push_back(std::move(a->left));
    if (a->right) stack.push_back(std::move(a->right));
  } else if (auto* o = std::get_if<Or>(&e.node)) {
    if (o->left) stack.push_back(std::move(o->left));
    if (o->right) stack.push_back(std::move(o->right));
  } else if (auto* n = std::get_if<Not>(&e.node)) {
    if (n->operand) stack.push_back(std::move(n->operand));
  }
}

}  // namespace

// Every node gives up its children before it dies, so destructor calls nest one level at most. For
// a left-deep chain the right leaf is popped first and then the left link, so the stack holds no
// more than two pointers however long the chain is.
FilterExpr::~FilterExpr() {
  std::vector<FilterExprPtr> stack;
  detach_children(*this, stack);
  while (!stack.empty()) {
    FilterExprPtr next = std::move(stack.back());
    stack.pop_back();
    detach_children(*next, stack);
    // next is released here with no children left, so its own destructor does not descend.
  }
}

std::string FilterParseError::to_text() const {
  return "parse error at pos " + std::to_string(pos) + ": expected " + expected + ", found " + found;
}

}  // namespace filter_query
