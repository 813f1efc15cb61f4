#include "math/parser.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/try.h"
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

std::string_view prepare_source(std::string_view source, std::string& storage) {
  const std::string_view ascii = base::trim_white_space(source);
  bool plain = true;
  for (const char c : ascii) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) return ascii;  // nothing to mend or rewrite
  const std::string valid = base::utf8_lossy(source);
  const std::string_view trimmed = base::trim_white_space(valid);
  struct Rewrite { std::string_view from, to; };
  static constexpr std::array<Rewrite, 9> kRewrites{{
      {"\u2192", "->"}, {"\u27FA", "Leftrightarrow"}, {"\u21D2", "Rightarrow"},
      {"\u21D4", "Leftrightarrow"}, {"\u21D0", "Leftarrow"}, {"\u2264", "<="},
      {"\u2265", ">="}, {"\u2260", "!="}, {"\u2261", "equiv"}}};
  // The replacements are applied in one pass: each writes ASCII, which no later replacement
  // matches, so the result equals applying them one after the other.
  storage.clear();
  storage.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size();) {
    bool rewritten = false;
    if (static_cast<unsigned char>(trimmed[i]) >= 0x80) {
      for (const Rewrite& r : kRewrites) {
        if (trimmed.substr(i, r.from.size()) == r.from) {
          storage.append(r.to);
          i += r.from.size();
          rewritten = true;
          break;
        }
      }
    }
    if (!rewritten) storage.push_back(trimmed[i++]);
  }
  return storage;
}

char32_t MathParser::peek_multibyte(std::size_t at) const {
  return base::utf8_next(text_, at).scalar;
}

std::string MathParser::found() const {
  return at_end() ? std::string("end of input") : shown_char(peek());
}

void MathParser::skip_blanks() {
  while (!at_end() && is_blank(peek())) ++pos_;
}

std::string_view MathParser::read_word() {
  const std::size_t start = pos_;
  while (!at_end() && is_letter(peek())) ++pos_;
  return text_.substr(start, pos_ - start);
}

std::string_view MathParser::read_operator(const std::string_view* ops, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (starts_with(ops[i])) {
      pos_ += ops[i].size();
      return ops[i];
    }
  }
  return {};
}

std::string_view MathParser::binary_operator() {
  if (at_end()) return {};
  const char c = text_[pos_];
  for (const auto& op : kTwoCharOps) {
    if (op[0] == c && starts_with(op)) {
      pos_ += op.size();
      return op;
    }
  }
  for (const auto& op : kOneCharOps) {
    if (op[0] == c) {
      pos_ += op.size();
      return op;
    }
  }
  if (!is_letter(static_cast<unsigned char>(c))) return {};
  const std::size_t start = pos_;
  const std::string_view word = read_word();
  for (const auto& w : kOperatorWords) {
    if (w == word) return w;
  }
  pos_ = start;
  return {};
}

int operator_precedence(std::string_view op) {
  if (op.size() == 1) {
    switch (op[0]) {
      case '_': return 7;
      case '*': case '/': case '^': return 6;
      case '+': case '-': return 5;
      case '<': case '>': return 4;
      default: return 0;
    }
  }
  if (op == "**") return 6;
  if (op == "pm" || op == "mp") return 5;
  if (op == "<=" || op == ">=" || op == ":=") return 4;
  if (op == "==" || op == "!=") return 3;
  if (op == "&&" || op == "and" || op == "wedge" || op == "cap") return 2;
  if (op == "||" || op == "or" || op == "vee" || op == "cup") return 1;
  return 0;
}

Result<MathNode> MathParser::parse_equation() {
  std::vector<MathNode> sides;
  sides.push_back(BASE_TRY(parse_binary()).node);
  skip_blanks();
  while (peek() == '=') {
    ++pos_;
    skip_blanks();
    sides.push_back(BASE_TRY(parse_binary()).node);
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
// stops at the operator that would pass it. The stacks (ParseStacks) are shared by the nested
// calls: each call works above what it found on them.
Result<Parsed> MathParser::parse_binary() {
  Parsed first = BASE_TRY(parse_unary());
  skip_blanks();
  std::string_view op = binary_operator();
  if (op.empty()) return first;
  const std::size_t operand_base = operands_.size();
  const std::size_t op_base = ops_.size();
  // The top two operands and the top operator become one operand, in the slot of the left one.
  auto reduce = [&]() -> base::Status {
    const std::size_t n = operands_.size();
    if (n == operand_base) return Err("Missing right operand");
    if (n == operand_base + 1) return Err("Missing left operand");
    if (ops_.size() == op_base) return Err("Missing operator");
    Parsed& left = operands_[n - 2];
    Parsed& right = operands_[n - 1];
    const std::size_t h = std::max(left.height, right.height);
    if (h + 1 > kMaxSideHeight) return Err(std::string(kTooDeep));
    const std::string_view top = ops_.back().first;
    ops_.pop_back();
    auto l = std::make_unique<MathNode>(std::move(left.node));
    auto r = std::make_unique<MathNode>(std::move(right.node));
    operands_.pop_back();  // `left` stays valid: it is not the last element
    left.node = MathNode{node::Binary{std::string(top), std::move(l), std::move(r)}};
    left.height = h + 1;
    return {};
  };
  operands_.push_back(std::move(first));
  while (!op.empty()) {
    skip_blanks();
    Parsed operand = BASE_TRY(parse_unary());
    skip_blanks();
    const int prec = operator_precedence(op);
    while (ops_.size() > op_base && ops_.back().second >= prec) BASE_TRY(reduce());
    operands_.push_back(std::move(operand));
    ops_.emplace_back(op, prec);
    op = binary_operator();
  }
  while (ops_.size() > op_base) BASE_TRY(reduce());
  if (operands_.size() == operand_base) return Err("Expected expression");
  Parsed result = std::move(operands_.back());
  operands_.pop_back();
  return result;
}

Result<Parsed> MathParser::parse_unary() {
  skip_blanks();
  // Views of static texts (assigning literals to a std::string draws a false overlap warning
  // from g++ 12 in release builds).
  std::string_view prefix;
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
  // One result, wrapped in place, is what every path returns (so it is not checked with
  // BASE_TRY): the node is not moved from frame to frame.
  Result<Parsed> result = parse_primary();
  if (!result) return result;
  // The postfix operator follows its operand directly. A "!" directly before "=" is left for
  // the binary level: "a!=b" (and "a≠b", which preparation writes so) compares a with b.
  std::string_view op = prefix;
  if (prefix.empty() && !starts_with("!=")) op = read_operator(kPostfixOps.data(), kPostfixOps.size());
  if (op.empty()) return result;
  Parsed& parsed = *result;
  if (parsed.height + 1 > kMaxSideHeight) {
    result = Err(std::string(kTooDeep));
    return result;
  }
  parsed.node = MathNode{node::Unary{std::string(op), std::make_unique<MathNode>(std::move(parsed.node)),
                                     !prefix.empty()}};
  ++parsed.height;
  return result;
}

Result<Parsed> MathParser::parse_primary() {
  skip_blanks();
  const char32_t c = peek();
  if (c == '(') {
    ++pos_;
    if (!can_open()) return Err(std::string(kTooDeep));
    Deeper deeper(depth_);
    Parsed inner = BASE_TRY(parse_binary());
    skip_blanks();
    if (peek() != ')') return Err("Expected ')'");
    ++pos_;
    return over(MathNode{node::Group{std::make_unique<MathNode>(std::move(inner.node))}}, inner.height);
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
      const std::string_view name = BASE_TRY(parse_identifier());
      skip_blanks();
      ++pos_;  // the "("
      if (!can_open()) return Err(std::string(kTooDeep));
      Deeper deeper(depth_);
      std::vector<MathNode> args;
      std::size_t h = 0;
      skip_blanks();
      if (peek() != ')') {
        for (;;) {
          Parsed arg = BASE_TRY(parse_binary());
          h = std::max(h, arg.height);
          args.push_back(std::move(arg.node));
          skip_blanks();
          if (peek() != ',' && peek() != ';') break;
          ++pos_;
          skip_blanks();
        }
      }
      if (peek() != ')') return Err("Expected ')'");
      ++pos_;
      return over(MathNode{node::Function{std::string(name), std::move(args)}}, h);
    }
    return Parsed{MathNode{node::Identifier{std::string(BASE_TRY(parse_identifier()))}}, 1};
  }
  if (is_digit(c)) {
    const std::size_t start = pos_;
    while (is_digit(peek())) ++pos_;
    if (peek() == '.') {
      ++pos_;
      while (is_digit(peek())) ++pos_;
    }
    return Parsed{MathNode{node::Number{std::string(text_.substr(start, pos_ - start))}}, 1};
  }
  return Err("Expected primary expression but found " + found());
}

Result<Parsed> MathParser::parse_list(char32_t close, bool braces) {
  std::vector<MathNode> items;
  std::size_t h = 0;
  skip_blanks();
  if (peek() != close) {
    for (;;) {
      Parsed item = BASE_TRY(parse_binary());
      h = std::max(h, item.height);
      items.push_back(std::move(item.node));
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

Result<std::string_view> MathParser::parse_identifier() {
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
  thread_local ParseStacks stacks;
  std::string storage;
  MathParser parser(prepare_source(source, storage), stacks);
  auto tree = parser.parse_equation();
  stacks.operands.clear();  // what a failed parse left there
  stacks.ops.clear();
  return tree;
}

}  // namespace md_parser::math
