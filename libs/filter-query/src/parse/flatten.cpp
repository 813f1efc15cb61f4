// Flattening into conditions and terms, the value texts, and the filter entry the table uses.
#include <vector>

#include "base/lower.h"
#include "base/numtext.h"
#include "base/text.h"
#include "filter_query/parse.h"

namespace filter_query {

// List items are joined by commas without quoting: IN (1, 'x') gives "1,x". An empty list gives an
// empty text, as does an empty string, so the kind cannot be read back from the result.
std::string value_text(const FilterValue& v) {
  switch (v.kind) {
    case FilterValue::Kind::Text: return v.text;
    case FilterValue::Kind::Number: return base::format_plain(v.number);
    case FilterValue::Kind::Bool: return v.boolean ? "true" : "false";
    case FilterValue::Kind::Null: return "null";
    case FilterValue::Kind::List: {
      std::string out;
      for (size_t i = 0; i < v.list.size(); ++i) {
        if (i > 0) out += ',';
        out += value_text(v.list[i]);  // items are never lists themselves
      }
      return out;
    }
  }
  return {};
}

// Appends to out without clearing it. Children must not be null, since they are dereferenced when
// popped.
void flatten(const FilterExpr& expr, ParsedFilter& out) {
  // Depth first, left before right, with an explicit stack: chains can be thousands of links long.
  std::vector<const FilterExpr*> stack{&expr};
  while (!stack.empty()) {
    const FilterExpr* e = stack.back();
    stack.pop_back();
    if (const auto* c = std::get_if<Compare>(&e->node)) {
      // The field is folded here and the value is not, so later field lookups can compare bytes
      // exactly.
      out.conditions.push_back({base::to_lower(c->field), std::string(op_text(c->op)), value_text(c->value)});
    } else if (const auto* t = std::get_if<Term>(&e->node)) {
      out.terms.push_back(t->text);
    } else if (const auto* a = std::get_if<And>(&e->node)) {
      // The right side is pushed first so that the left is popped first. And(And(a, b), c) then
      // yields a, b, c, the order of the query.
      stack.push_back(a->right.get());
      stack.push_back(a->left.get());
    } else if (const auto* o = std::get_if<Or>(&e->node)) {
      stack.push_back(o->right.get());
      stack.push_back(o->left.get());
    } else if (const auto* n = std::get_if<Not>(&e->node)) {
      stack.push_back(n->operand.get());
    }
    // FieldOp contributes nothing.
  }
}

// Walks backwards, so for "a:1 a:2" the field a gives "2". The comparison is exact, so the field
// must be passed in lower case to match flattened conditions.
std::optional<std::string> field_value(const std::vector<FilterCondition>& conditions, std::string_view field) {
  for (auto it = conditions.rbegin(); it != conditions.rend(); ++it)
    if (it->field == field) return it->value;
  return std::nullopt;
}

base::Result<ParsedFilter> parse_filter(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  // Blank text means no filter and succeeds with empty lists. Without this return, parse would
  // fail with "expression" expected.
  if (trimmed.empty()) return ParsedFilter{};
  FilterParser p{trimmed};
  auto r = parse(p);
  if (!r) return base::Err(r.error().to_text());
  ParsedFilter out;
  flatten(r.value().expr, out);
  return out;
}

}  // namespace filter_query
