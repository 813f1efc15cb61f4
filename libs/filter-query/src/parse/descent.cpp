// The recursive descent, lowest precedence first: whole text, or, and, unary, term, value,
// quoted string. Every level skips white space before it looks at the next character.
#include <string>
#include <utility>

#include "base/numtext.h"
#include "base/text.h"
#include "base/utf8.h"
#include "filter_query/parse.h"

namespace filter_query {
namespace {

using base::Fail;

bool at(const FilterParser& p, char c) { return p.pos < p.text.size() && p.text[p.pos] == c; }
bool at_end(const FilterParser& p) { return p.pos >= p.text.size(); }
bool starts(const FilterParser& p, std::string_view s) { return p.text.substr(p.pos).starts_with(s); }

// Reads a character at the cursor, so callers check at_end first.
bool at_white_space(const FilterParser& p) {
  const base::Utf8Step st = base::utf8_next(p.text, p.pos);
  return st.valid && base::is_white_space(st.scalar);
}

// Moves past one character (an invalid byte counts as one).
void step(FilterParser& p) { p.pos += base::utf8_next(p.text, p.pos).length; }

FilterExpr node(auto n) { return FilterExpr(std::move(n)); }
FilterExprPtr boxed(FilterExpr e) { return std::make_unique<FilterExpr>(std::move(e)); }

// Opens one level of parentheses or negation; input nested deeper than any filter a person
// writes is refused before the recursion can exhaust the stack.
bool enter(FilterParser& p) {
  if (p.depth >= kMaxNesting) return false;
  ++p.depth;
  return true;
}

// The numbers in these two texts are written by hand and must change together with kMaxNesting and
// kMaxOperands.
constexpr const char* kTooDeep = "nesting at most 256 deep";
constexpr const char* kTooMany = "at most 4096 words and comparisons";

// The caller has already called enter and moved past the operator. The level is given back before
// the result is checked, so success and failure both leave depth balanced. The operand is a single
// unary, so "not a b" reads as (not a) and b.
ParseResult<FilterExpr> negation(FilterParser& p) {
  skip_white_space(p);
  auto operand = parse_unary(p);
  --p.depth;
  if (!operand) return Fail{operand.error()};
  return node(Not{boxed(std::move(operand).value())});
}

ParseResult<FilterExpr> parse_term(FilterParser& p);

}  // namespace

ParseResult<ParsedExpr> parse(FilterParser& p) {
  skip_white_space(p);
  const size_t start = p.pos;
  if (at_end(p)) return Fail{error_at(p, "expression")};
  auto e = parse_or(p);
  if (!e) return Fail{e.error()};
  skip_white_space(p);
  // The levels below stop at what they cannot use instead of failing. For "a )" they return the
  // word a, and the leftover parenthesis is reported here at position 2.
  if (!at_end(p)) return Fail{error_at(p, "end of input")};
  return ParsedExpr{std::move(e).value(), start, p.text.size()};
}

ParseResult<FilterExpr> parse_text(std::string_view text) {
  FilterParser p{text};
  auto r = parse(p);
  if (!r) return Fail{r.error()};
  return std::move(std::move(r).value().expr);
}

// Builds a left-deep tree: "a or b or c" becomes Or(Or(a, b), c). Each side is read by parse_and,
// so "and" binds tighter and "a or b c" becomes Or(a, And(b, c)).
ParseResult<FilterExpr> parse_or(FilterParser& p) {
  auto left = parse_and(p);
  if (!left) return left;
  FilterExpr expr = std::move(left).value();
  for (;;) {
    skip_white_space(p);
    if (!starts(p, "||") && !keyword(p, "or")) break;
    // "||" and "or" are both two bytes long, so one step serves either.
    p.pos += 2;
    skip_white_space(p);
    if (at_end(p)) break;  // a trailing "or" is ignored
    auto right = parse_and(p);
    if (!right) return right;
    expr = node(Or{boxed(std::move(expr)), boxed(std::move(right).value())});
  }
  return expr;
}

ParseResult<FilterExpr> parse_and(FilterParser& p) {
  auto left = parse_unary(p);
  if (!left) return left;
  FilterExpr expr = std::move(left).value();
  for (;;) {
    skip_white_space(p);
    if (at_end(p)) break;
    bool joined = false;
    if (starts(p, "&&")) {
      p.pos += 2;
      joined = true;
    } else if (keyword(p, "and")) {
      p.pos += 3;
      joined = true;
    }
    if (joined) {
      skip_white_space(p);
      if (at_end(p)) break;  // a trailing "and" is ignored
    } else if (keyword(p, "or") || starts(p, "||") || starts(p, "!=") || at(p, ')') || at(p, ':') ||
               at(p, '<') || at(p, '=') || at(p, '>')) {
      break;  // left for the caller
    }
    // Words side by side mean "and".
    auto right = parse_unary(p);
    if (!right) return right;
    expr = node(And{boxed(std::move(expr)), boxed(std::move(right).value())});
  }
  return expr;
}

// Expects white space to be skipped already. "not" is tested before terms, so the bare word is an
// operator and has to be quoted to be searched for, while "nothing" is an ordinary word because
// the keyword needs a boundary.
ParseResult<FilterExpr> parse_unary(FilterParser& p) {
  if (keyword(p, "not")) {
    if (!enter(p)) return Fail{error_at(p, kTooDeep)};
    p.pos += 3;
    return negation(p);
  }
  if (at(p, '!') && !starts(p, "!=")) {
    if (!enter(p)) return Fail{error_at(p, kTooDeep)};
    p.pos += 1;
    return negation(p);
  }
  if (at_end(p)) return Fail{error_at(p, "expression")};
  if (at(p, '(')) {
    if (!enter(p)) return Fail{error_at(p, kTooDeep)};
    p.pos += 1;
    skip_white_space(p);
    auto inner = parse_or(p);
    // Given back before the checks, so depth counts open levels only: "(a) (b)" never goes beyond
    // one.
    --p.depth;
    if (!inner) return inner;
    skip_white_space(p);
    if (!at(p, ')')) return Fail{error_at(p, "closing ')'")};
    p.pos += 1;
    return inner;  // no node for the parentheses
  }
  if (at(p, ')')) return Fail{error_at(p, "expression")};
  return parse_term(p);
}

namespace {

// Relies on the order of the enum, where Colon to Le come before Like. A new operator must be
// placed on the right side of Le.
bool is_comparison(FilterOp op) { return op <= FilterOp::Le; }

// The operator after a token, if any; moves past it.
std::optional<FilterOp> comparison_op(FilterParser& p) {
  // Two-character operators come first. Otherwise ">=" would match ">" and leave "=" at the start
  // of the value.
  static constexpr std::pair<std::string_view, FilterOp> kOps[] = {
      {"==", FilterOp::Eq}, {"!=", FilterOp::Ne}, {">=", FilterOp::Ge}, {"<=", FilterOp::Le},
      {":", FilterOp::Colon}, {"=", FilterOp::Eq}, {">", FilterOp::Gt}, {"<", FilterOp::Lt}};
  for (const auto& [text, op] : kOps) {
    if (starts(p, text)) {
      p.pos += text.size();
      return op;
    }
  }
  return std::nullopt;
}

// "LIKE", "IN" and "NOT" before them are upper case only.
bool upper_word(const FilterParser& p, std::string_view word) {
  return starts(p, word) && at_word_boundary(p, word.size());
}

// Called with the cursor after IN. Without an opening parenthesis it was not a list, so the cursor
// goes back to the end of the token and "a IN b" becomes the three terms a, IN and b.
ParseResult<FilterExpr> parse_list(FilterParser& p, std::string token, bool negated, size_t after_token) {
  skip_white_space(p);
  if (!at(p, '(')) {
    p.pos = after_token;
    return node(Term{std::move(token)});
  }
  p.pos += 1;
  std::vector<FilterValue> items;
  // An empty list and a comma before the closing parenthesis are accepted, because the head of the
  // loop looks for the parenthesis first. "(1 2)" fails for want of a comma, and "(,)" fails in
  // parse_value, which finds no characters.
  for (;;) {
    skip_white_space(p);
    if (at(p, ')')) {
      p.pos += 1;
      break;
    }
    auto v = parse_value(p, true);
    if (!v) return Fail{v.error()};
    items.push_back(std::move(v).value());
    skip_white_space(p);
    if (at(p, ',')) {
      p.pos += 1;
      continue;
    }
    if (at(p, ')')) continue;  // consumed at the head of the loop
    return Fail{error_at(p, "',' or ')'")};
  }
  return node(Compare{std::move(token), negated ? FilterOp::NotIn : FilterOp::In, FilterValue::of_list(std::move(items))});
}

// Reads one word or quoted string and then decides whether it is a field with an operator or a
// free-text term. The count goes up before anything is read, so the 4097th operand fails. Items
// inside a list are not counted.
ParseResult<FilterExpr> parse_term(FilterParser& p) {
  if (++p.operands > kMaxOperands) return Fail{error_at(p, kTooMany)};
  std::string token;
  if (at(p, '\'') || at(p, '"')) {
    token = parse_quoted(p);
  } else {
    const size_t start = p.pos;
    // A single & or | does not end a word: "a&b" is one token, while "a&&b" is two joined by
    // "and".
    while (!at_end(p) && !at_white_space(p)) {
      const char c = p.text[p.pos];
      if (c == '\'' || c == '"' || c == '!' || c == '(' || c == ')' || c == ':' || c == '<' || c == '=' ||
          c == '>' || starts(p, "&&") || starts(p, "||"))
        break;
      step(p);
    }
    // Reached with an empty run when the text starts with a sign such as ":", which has no field
    // before it.
    if (p.pos == start) return Fail{error_at(p, "identifier or text")};
    token = std::string(p.text.substr(start, p.pos - start));
  }
  // White space is skipped while looking for an operator, so "a : b" equals "a:b". This position
  // lets the paths that find no usable operator return to just after the token.
  const size_t after_token = p.pos;
  skip_white_space(p);

  std::optional<FilterOp> op = comparison_op(p);
  if (!op) {
    bool negated = false;
    if (upper_word(p, "NOT")) {
      p.pos += 3;
      skip_white_space(p);
      negated = true;
    }
    if (upper_word(p, "LIKE")) {
      p.pos += 4;
      op = negated ? FilterOp::NotLike : FilterOp::Like;
    } else if (upper_word(p, "IN")) {
      p.pos += 2;
      return parse_list(p, std::move(token), negated, after_token);
    } else {
      // A "NOT" not followed by LIKE or IN is left for the and-level, where it reads as "not".
      p.pos = after_token;
      return node(Term{std::move(token)});
    }
  }

  skip_white_space(p);
  if (at_end(p)) {
    // Keeps a half-typed comparison such as "a:" as a valid tree instead of an error.
    if (is_comparison(*op)) return node(FieldOp{std::move(token), *op});
    p.pos = after_token;  // "a LIKE" is two words
    return node(Term{std::move(token)});
  }
  // A bare keyword here more likely continues the query than names a value, so "a: and b" is
  // refused. Quoted, as in a:"and", it is taken as text.
  if (at(p, '(') || at(p, ')') || keyword(p, "and") || keyword(p, "or") || keyword(p, "not"))
    return Fail{error_at(p, "value after '" + std::string(op_text(*op)) + "'")};
  auto value = parse_value(p, false);
  if (!value) return Fail{value.error()};
  return node(Compare{std::move(token), *op, std::move(value).value()});
}

}  // namespace

// The order decides the kind: quotes come first, so "null" in quotes stays text, then the keywords
// in any letter case, then a run that is a number if it parses as one and text if not.
ParseResult<FilterValue> parse_value(FilterParser& p, bool in_list) {
  skip_white_space(p);
  if (at(p, '\'') || at(p, '"')) return FilterValue::of_text(parse_quoted(p));
  if (keyword(p, "null")) {
    p.pos += 4;
    return FilterValue::null();
  }
  if (keyword(p, "true")) {
    p.pos += 4;
    return FilterValue::of_bool(true);
  }
  if (keyword(p, "false")) {
    p.pos += 5;
    return FilterValue::of_bool(false);
  }
  const size_t start = p.pos;
  while (!at_end(p) && !at_white_space(p)) {
    // Unlike in a term, a colon does not end the run, so "t:12:30" gives the value 12:30. A comma
    // ends it only inside a list; "a:1,2" keeps 1,2 whole.
    const char c = p.text[p.pos];
    if (c == '\'' || c == '"' || c == '!' || c == '(' || c == ')' || c == '<' || c == '=' || c == '>' ||
        (in_list && c == ',') || starts(p, "&&") || starts(p, "||"))
      break;
    step(p);
  }
  if (p.pos == start) return Fail{error_at(p, "value")};
  std::string run(p.text.substr(start, p.pos - start));
  // A run with a colon stays text without trying the number parser.
  if (run.find(':') == std::string::npos) {
    if (auto n = base::parse_f64(run)) return FilterValue::of_number(*n);
  }
  return FilterValue::of_text(std::move(run));
}

// The cursor must stand on the opening quote, since that character is read unchecked and also
// decides which quote closes the string. The other kind may appear inside freely.
std::string parse_quoted(FilterParser& p) {
  const char quote = p.text[p.pos];
  p.pos += 1;
  std::string out;
  while (!at_end(p)) {
    const char c = p.text[p.pos];
    if (c == quote) {
      p.pos += 1;
      return out;
    }
    if (c == '\\') {
      p.pos += 1;
      if (at_end(p)) return out;  // a backslash at the end ends the string
      // Only n, r and t have a meaning of their own. For any other character the backslash is
      // dropped and the code below copies the character, which is how an escaped quote or
      // backslash gets into the string without ending it.
      const char e = p.text[p.pos];
      if (e == 'n' || e == 'r' || e == 't') {
        out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : '\t');
        p.pos += 1;
        continue;
      }
    }
    // Copies a whole character at a time so the cursor stays on a character boundary.
    const size_t len = base::utf8_next(p.text, p.pos).length;
    out.append(p.text.substr(p.pos, len));
    p.pos += len;
  }
  return out;  // unterminated: ends with the input
}

}  // namespace filter_query
