#pragma once
// The filter query language: what the user types into a data table's filter box.
//
//   parse_filter(text)      trim, parse, flatten: the entry the data table uses; an error is
//                           the display text of the parse error (positions in the trimmed text)
//   parse_text(text)        the whole text, untrimmed, into a tree or a FilterParseError
//   parse(parser)           the whole-text rule on a cursor, with the byte range it covers
//   flatten(expr, out)      appends the tree's comparisons and terms; "or" and "not" are walked
//                           like "and" (the flattened form cannot say more; evaluate the tree
//                           where a disjunction or negation must count)
//   value_text(v)           the text that stands for a value in a condition
//   field_value(conds, f)   the value text of the last condition on field f
//   parse_or ... parse_quoted, skip_white_space, next_char, keyword, at_word_boundary,
//   error_at                the descent and its cursor operations
//
// Limits: pasted text can be anything, and the filter is parsed on every rebuild. Nesting of
// parentheses and negations is capped at kMaxNesting (deeper input fails with its own error,
// and the data table falls back to a whole-text search); the number of words and comparisons
// is capped at kMaxOperands so one frame's filtering stays proportional to the rows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "filter_query/expr.h"

namespace filter_query {

inline constexpr size_t kMaxNesting = 256;
inline constexpr size_t kMaxOperands = 4096;

// The parser's cursor. pos is a byte offset that stands on character boundaries (an invalid
// byte counts as one character).
struct FilterParser {
  std::string_view text;
  size_t pos = 0;
  size_t depth = 0;     // open parentheses and negations
  size_t operands = 0;  // words and comparisons read so far
};

template <class T>
using ParseResult = base::Result<T, FilterParseError>;

struct ParsedExpr {
  FilterExpr expr;
  size_t start = 0;  // after leading white space
  size_t end = 0;    // the end of the input
};

base::Result<ParsedFilter> parse_filter(std::string_view text);
ParseResult<FilterExpr> parse_text(std::string_view text);
ParseResult<ParsedExpr> parse(FilterParser& p);
void flatten(const FilterExpr& expr, ParsedFilter& out);
std::string value_text(const FilterValue& v);
std::optional<std::string> field_value(const std::vector<FilterCondition>& conditions, std::string_view field);

ParseResult<FilterExpr> parse_or(FilterParser& p);
ParseResult<FilterExpr> parse_and(FilterParser& p);
ParseResult<FilterExpr> parse_unary(FilterParser& p);
ParseResult<FilterValue> parse_value(FilterParser& p, bool in_list);
std::string parse_quoted(FilterParser& p);

void skip_white_space(FilterParser& p);
std::optional<char32_t> next_char(FilterParser& p);
bool keyword(const FilterParser& p, std::string_view word);
bool at_word_boundary(const FilterParser& p, size_t offset);
FilterParseError error_at(const FilterParser& p, std::string_view expected);

}  // namespace filter_query
