#pragma once
// The filter query language's values: the expression tree a query parses into, the parse
// error, and the flattened form the data table's conjunction reads.
//
//   FilterOp          the comparison operators and their texts (op_text)
//   FilterValue       Text, Number, Bool, Null or List (only after IN / NOT IN)
//   FilterExpr        Compare, Term, FieldOp, And, Or, Not; children are owned heap nodes and
//                     a tree of any depth is released without recursion
//   FilterParseError  expected / found / byte position; to_text() gives
//                     "parse error at pos {}: expected {}, found {}"
//   FilterCondition   one flattened comparison: field (lower-cased), op text, value text
//   ParsedFilter      conditions and free-text terms in query order

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace filter_query {

enum class FilterOp : uint8_t { Colon, Eq, Ne, Gt, Lt, Ge, Le, Like, NotLike, In, NotIn };

// ":", "=", "!=", ">", "<", ">=", "<=", "like", "not like", "in", "not in".
std::string_view op_text(FilterOp op);

struct FilterValue {
  enum class Kind : uint8_t { Text, Number, Bool, Null, List };
  Kind kind = Kind::Null;
  std::string text;               // Text
  double number = 0;              // Number
  bool boolean = false;           // Bool
  std::vector<FilterValue> list;  // List

  static FilterValue of_text(std::string s);
  static FilterValue of_number(double d);
  static FilterValue of_bool(bool b);
  static FilterValue null();
  static FilterValue of_list(std::vector<FilterValue> items);
  bool operator==(const FilterValue&) const = default;
};

struct FilterExpr;
using FilterExprPtr = std::unique_ptr<FilterExpr>;

struct Compare { std::string field; FilterOp op; FilterValue value; };
struct Term { std::string text; };
struct FieldOp { std::string field; FilterOp op; };  // the input ended after the operator
struct And { FilterExprPtr left, right; };
struct Or { FilterExprPtr left, right; };
struct Not { FilterExprPtr operand; };

struct FilterExpr {
  std::variant<Compare, Term, FieldOp, And, Or, Not> node;

  explicit FilterExpr(std::variant<Compare, Term, FieldOp, And, Or, Not> n) : node(std::move(n)) {}
  FilterExpr(FilterExpr&&) = default;
  FilterExpr& operator=(FilterExpr&&) = default;
  // A chain of a hundred thousand side-by-side words is a left-deep tree that deep: release it
  // with an explicit stack rather than one destructor call per level.
  ~FilterExpr();
};

struct FilterParseError {
  std::string expected;
  std::string found;  // "end of input" or the character in single quotes
  size_t pos = 0;     // byte offset
  std::string to_text() const;
  bool operator==(const FilterParseError&) const = default;
};

struct FilterCondition {
  std::string field;  // lower-cased
  std::string op;     // op_text
  std::string value;  // value_text
  bool operator==(const FilterCondition&) const = default;
};

struct ParsedFilter {
  std::vector<FilterCondition> conditions;
  std::vector<std::string> terms;  // as written, not lower-cased
  bool operator==(const ParsedFilter&) const = default;
};

}  // namespace filter_query
