#include "math/parser.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace md_parser::math {
namespace {

using base::Err;
using base::Result;

constexpr std::string_view kTooDeep = "nesting too deep";
// Sides must leave one level for the Equation above them.
constexpr std::size_t kMaxSideHeight = kMaxMathDepth - 1;

constexpr std::array<std::string_view, 9> kTwoCharOps{"->", "==", "!=", "<=", ">=",
                                                       ":=", "&&", "||", "**"};
constexpr std::array<std::string_view, 9> kOneCharOps{"*", "+", "-", "/", ":",
                                                       "<", ">", "^", "_"};
constexpr std::array<std::string_view, 17> kOperatorWords{
    "in",    "pm",    "mp",     "or",       "cup",      "cap",       "vee",
    "and",   "notin", "wedge",  "equiv",    "approx",   "subseteq",  "supseteq",
    "Leftarrow", "Rightarrow", "Leftrightarrow"};
constexpr std::array<std::string_view, 4> kPostfixOps{"!", "++", "--", "'"};

bool is_blank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

std::string char_text(char32_t c) {
  std::string s;
  base::utf8_append(s, c);
  return s;
}

// A character that no XML or HTML text may carry (C0 controls but tab, line feed and carriage
// return; U+FFFE, U+FFFF) is named by its code point in a message, which the Markdown writer
// copies into its HTML.
std::string shown_char(char32_t c) {
  const bool allowed = c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
  if (allowed) return char_text(c);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(c >> shift) & 0xF];
  return s;
}

MathNode make(node::Identifier n) { return MathNode{std::move(n)}; }

Result<Parsed> leaf(MathNode n) { return Parsed{std::move(n), 1}; }

// A node over children of the given height, or the depth error.
Result<Parsed> over(MathNode n, std::size_t child_height) {
  if (child_height + 1 > kMaxSideHeight) return Err(std::string(kTooDeep));
  return Parsed{std::move(n), child_height + 1};
}

// Counts one more open bracket for as long as it lives.
struct Deeper {
  explicit Deeper(std::size_t& counter) : depth(counter) { ++depth; }
  ~Deeper() { --depth; }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;
  std::size_t& depth;
};

}  // namespace

std::string prepare_source(std::string_view source) {
  const std::string valid = base::utf8_lossy(source);
  const std::string_view trimmed = base::trim_white_space(valid);
  struct Rewrite { std::string_view from, to; };
  static constexpr std::array<Rewrite, 9> kRewrites{{
      {"\u2192", "->"}, {"\u27FA", "Leftrightarrow"}, {"\u21D2", "Rightarrow"},
      {"\u21D4", "Leftrightarrow"}, {"\u21D0", "Leftarrow"}, {"\u2264", "<="},
      {"\u2265", ">="}, {"\u2260", "!="}, {"\u2261", "equiv"}}};
  // The replacements are applied in one pass: each writes ASCII, which no later replacement
  // matches, so the result equals applying them one after the other.
  std::string out;
  out.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size();) {
    bool rewritten = false;
    if (static_cast<unsigned char>(trimmed[i]) >= 0x80) {
      for (const Rewrite& r : kRewrites) {
        if (trimmed.substr(i, r.from.size()) == r.from) {
          out.append(r.to);
          i += r.from.size();
          rewritten = true;
          break;
        }
      }
    }
    if (!rewritten) out.push_back(trimmed[i++]);
  }
  return out;
}

char32_t MathParser::peek(std::size_t at) const {
  if (at >= text_.size()) return 0;
  return base::utf8_next(text_, at).scalar;
}

std::size_t MathParser::char_len(std::size_t at) const {
  return at >= text_.size() ? 0 : base::utf8_next(text_, at).length;
}

std::string MathParser::found() const {
  return at_end() ? std::string("end of input") : shown_char(peek());
}

bool MathParser::starts_with(std::string_view s) const {
  return std::string_view(text_).substr(pos_, s.size()) == s;
}

void MathParser::skip_blanks() {
  while (!at_end() && is_blank(peek())) ++pos_;
}

std::string_view MathParser::read_word() {
  const std::size_t start = pos_;
  while (!at_end() && is_letter(peek())) ++pos_;
  return std::string_view(text_).substr(start, pos_ - start);
}

std::string MathParser::read_operator(const std::string_view* ops, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (starts_with(ops[i])) {
      pos_ += ops[i].size();
      return std::string(ops[i]);
    }
  }
  return {};
}

std::string MathParser::binary_operator() {
  const std::size_t start = pos_;
  for (const auto& op : kTwoCharOps) {
    if (starts_with(op)) { pos_ += op.size(); return std::string(op); }
  }
  for (const auto& op : kOneCharOps) {
    if (starts_with(op)) { pos_ += op.size(); return std::string(op); }
  }
  const std::string_view word = read_word();
  if (!word.empty() &&
      std::find(kOperatorWords.begin(), kOperatorWords.end(), word) != kOperatorWords.end()) {
    return std::string(word);
  }
  pos_ = start;
  return {};
}

int operator_precedence(std::string_view op) {
  if (op == "_") return 7;
  if (op == "*" || op == "/" || op == "^" || op == "**") return 6;
  if (op == "+" || op == "-" || op == "pm" || op == "mp") return 5;
  if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == ":=") return 4;
  if (op == "==" || op == "!=") return 3;
  if (op == "&&" || op == "and" || op == "wedge" || op == "cap") return 2;
  if (op == "||" || op == "or" || op == "vee" || op == "cup") return 1;
  return 0;
}

Result<MathNode> MathParser::parse_equation() {
  std::vector<MathNode> sides;
  auto first = parse_binary();
  if (!first) return Err(first.error());
  sides.push_back(std::move(first->node));
  skip_blanks();
  while (peek() == '=') {
    ++pos_;
    skip_blanks();
    auto side = parse_binary();
    if (!side) return Err(side.error());
    sides.push_back(std::move(side->node));
    skip_blanks();
  }
  skip_blanks();
  if (!at_end()) {
    return Err("Unexpected trailing token at position " + std::to_string(pos_) + ": " + found());
  }
  return MathNode{node::Equation{std::move(sides)}};
}

// Operator-precedence parsing with two stacks; equal precedence groups to the left for every
// operator, "^" included: 2^3^2 is (2^3)^2. Each operator reduces the stacks as it arrives (the
// same tree as reducing after the whole chain is read), so a chain too long for the depth limit
// stops at the operator that would pass it.
Result<Parsed> MathParser::parse_binary() {
  auto first = parse_unary();
  if (!first) return first;
  skip_blanks();
  std::vector<Parsed> operands;
  std::vector<std::string> ops;
  operands.push_back(std::move(*first));
  auto reduce = [&]() -> base::Status {
    if (operands.empty()) return Err("Missing right operand");
    Parsed right = std::move(operands.back());
    operands.pop_back();
    if (operands.empty()) return Err("Missing left operand");
    Parsed left = std::move(operands.back());
    operands.pop_back();
    if (ops.empty()) return Err("Missing operator");
    std::string op = std::move(ops.back());
    ops.pop_back();
    const std::size_t h = std::max(left.height, right.height);
    auto made = over(MathNode{node::Binary{std::move(op),
                                           std::make_unique<MathNode>(std::move(left.node)),
                                           std::make_unique<MathNode>(std::move(right.node))}},
                     h);
    if (!made) return Err(made.error());
    operands.push_back(std::move(*made));
    return {};
  };
  for (;;) {
    std::string op = binary_operator();
    if (op.empty()) break;
    skip_blanks();
    auto operand = parse_unary();
    if (!operand) return operand;
    skip_blanks();
    const int prec = operator_precedence(op);
    while (!ops.empty() && operator_precedence(ops.back()) >= prec) {
      if (auto st = reduce(); !st) return Err(st.error());
    }
    operands.push_back(std::move(*operand));
    ops.push_back(std::move(op));
  }
  while (!ops.empty()) {
    if (auto st = reduce(); !st) return Err(st.error());
  }
  if (operands.empty()) return Err("Expected expression");
  return std::move(operands.back());
}

Result<Parsed> MathParser::parse_unary() {
  skip_blanks();
  std::string prefix;
  if (starts_with("-")) {
    prefix = "-";
    ++pos_;
  } else {
    const std::size_t start = pos_;
    if (read_word() == "not") {
      prefix = "not";
    } else {
      pos_ = start;
      static constexpr std::array<std::string_view, 2> kSymbolPrefixes{"!", "++"};
      prefix = read_operator(kSymbolPrefixes.data(), kSymbolPrefixes.size());
    }
  }
  if (!prefix.empty()) {
    auto operand = parse_primary();
    if (!operand) return operand;
    const std::size_t h = operand->height;
    return over(MathNode{node::Unary{std::move(prefix),
                                     std::make_unique<MathNode>(std::move(operand->node)), true}},
                h);
  }
  auto primary = parse_primary();
  if (!primary) return primary;
  // The postfix operator follows its operand directly. A "!" directly before "=" is left for
  // the binary level: "a!=b" (and "a≠b", which preparation writes so) compares a with b.
  std::string postfix;
  if (!starts_with("!=")) postfix = read_operator(kPostfixOps.data(), kPostfixOps.size());
  if (postfix.empty()) return primary;
  const std::size_t h = primary->height;
  return over(MathNode{node::Unary{std::move(postfix),
                                   std::make_unique<MathNode>(std::move(primary->node)), false}},
              h);
}

Result<Parsed> MathParser::parse_primary() {
  skip_blanks();
  const char32_t c = peek();
  if (c == '(') {
    ++pos_;
    if (!can_open()) return Err(std::string(kTooDeep));
    Deeper deeper(depth_);
    auto inner = parse_binary();
    if (!inner) return inner;
    skip_blanks();
    if (peek() != ')') return Err("Expected ')'");
    ++pos_;
    const std::size_t h = inner->height;
    return over(MathNode{node::Group{std::make_unique<MathNode>(std::move(inner->node))}}, h);
  }
  if (c == '{' || c == '[') {
    ++pos_;
    if (!can_open()) return Err(std::string(kTooDeep));
    Deeper deeper(depth_);
    return c == '{' ? parse_list('}', true) : parse_list(']', false);
  }
  if (is_letter(c)) {
    // A function call when the name (letters, digits, apostrophes) is followed, after blanks,
    // by "(": the look-ahead stops at "_", so x_1(y) is no call.
    std::size_t look = pos_ + 1;
    while (look < text_.size()) {
      const char32_t d = peek(look);
      if (!is_letter(d) && !is_digit(d) && d != '\'') break;
      ++look;
    }
    while (look < text_.size() && is_blank(peek(look))) ++look;
    if (peek(look) == '(') {
      auto name = parse_identifier();
      if (!name) return Err(name.error());
      skip_blanks();
      ++pos_;  // the "("
      if (!can_open()) return Err(std::string(kTooDeep));
      Deeper deeper(depth_);
      std::vector<MathNode> args;
      std::size_t h = 0;
      skip_blanks();
      if (peek() != ')') {
        for (;;) {
          auto arg = parse_binary();
          if (!arg) return arg;
          h = std::max(h, arg->height);
          args.push_back(std::move(arg->node));
          skip_blanks();
          if (peek() != ',' && peek() != ';') break;
          ++pos_;
          skip_blanks();
        }
      }
      if (peek() != ')') return Err("Expected ')'");
      ++pos_;
      return over(MathNode{node::Function{std::move(*name), std::move(args)}}, h);
    }
    auto name = parse_identifier();
    if (!name) return Err(name.error());
    return leaf(make(node::Identifier{std::move(*name)}));
  }
  if (is_digit(c)) {
    const std::size_t start = pos_;
    while (is_digit(peek())) ++pos_;
    if (peek() == '.') {
      ++pos_;
      while (is_digit(peek())) ++pos_;
    }
    return leaf(MathNode{node::Number{text_.substr(start, pos_ - start)}});
  }
  return Err("Expected primary expression but found " + found());
}

Result<Parsed> MathParser::parse_list(char32_t close, bool braces) {
  std::vector<MathNode> items;
  std::size_t h = 0;
  skip_blanks();
  if (peek() != close) {
    for (;;) {
      auto item = parse_binary();
      if (!item) return item;
      h = std::max(h, item->height);
      items.push_back(std::move(item->node));
      skip_blanks();
      if (peek() != ',') break;
      ++pos_;
      skip_blanks();
    }
  }
  if (peek() != close) return Err("Expected '" + char_text(close) + "'");
  ++pos_;
  return over(MathNode{node::List{std::move(items), braces}}, h);
}

Result<std::string> MathParser::parse_identifier() {
  const char32_t c = peek();
  if (!is_letter(c)) return Err("Expected identifier but found " + found());
  const std::size_t start = pos_;
  ++pos_;
  while (is_letter(peek()) || is_digit(peek()) || peek() == '\'') ++pos_;
  // "_" followed by a letter or digit continues the name (x_1, a_ij_k); any other "_" is the
  // subscript operator and stays for the binary level.
  while (peek() == '_' && (is_letter(peek(pos_ + 1)) || is_digit(peek(pos_ + 1)))) {
    ++pos_;
    while (is_letter(peek()) || is_digit(peek())) ++pos_;
  }
  return text_.substr(start, pos_ - start);
}

base::Result<MathNode> parse(std::string_view source) {
  MathParser parser(prepare_source(source));
  return parser.parse_equation();
}

}  // namespace md_parser::math
