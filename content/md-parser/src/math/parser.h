#pragma once
// The math parser's state and its recursive-descent steps (see parse in md_parser/math.h).
// A step that returns a node also reports the node's height (levels below and including it),
// which keeps every tree within kMaxMathDepth.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "md_parser/math.h"

namespace md_parser::math {

// A node with its height; a leaf has height 1.
struct Parsed {
  MathNode node;
  std::size_t height = 1;
};

// The operand and operator stacks of parse_binary (an operator goes with its precedence),
// shared by its nested calls. parse keeps one pair per thread, so that a formula costs no
// allocation for them.
struct ParseStacks {
  std::vector<Parsed> operands;
  std::vector<std::pair<std::string_view, int>> ops;
};

class MathParser {
 public:
  // Reads the prepared text (see prepare_source), which must outlive the parser; the stacks
  // start empty.
  MathParser(std::string_view text, ParseStacks& stacks)
      : text_(text), operands_(stacks.operands), ops_(stacks.ops) {}

  base::Result<MathNode> parse_equation();
  base::Result<Parsed> parse_binary();
  base::Result<Parsed> parse_unary();
  base::Result<Parsed> parse_primary();
  base::Result<Parsed> parse_list(char32_t close, bool braces);
  base::Result<std::string_view> parse_identifier();  // a view of the text
  void skip_blanks();
  // Reads the first of the given operators at the position and consumes it; empty when none
  // matches. The view is one of `ops`.
  std::string_view read_operator(const std::string_view* ops, std::size_t count);

 private:
  // U+0000 at the end. Called for nearly every byte, so the ASCII case is inline.
  char32_t peek(std::size_t at) const {
    if (at >= text_.size()) return 0;
    const auto b = static_cast<unsigned char>(text_[at]);
    return b < 0x80 ? b : peek_multibyte(at);
  }
  char32_t peek_multibyte(std::size_t at) const;
  char32_t peek() const { return peek(pos_); }
  bool at_end() const { return pos_ >= text_.size(); }
  // Operators are a few bytes: compared in place rather than through a library call.
  bool starts_with(std::string_view s) const {
    if (pos_ > text_.size() || text_.size() - pos_ < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (text_[pos_ + i] != s[i]) return false;
    }
    return true;
  }
  // The character at the position as an error message names it: "end of input" past the end.
  std::string found() const;
  std::string_view read_word();  // the run of ASCII letters at the position, consumed
  // Empty when no operator; the position is restored then. The view is one of the operator
  // lists'.
  std::string_view binary_operator();
  // Whether one more bracket may open: everything inside it is at least one level deeper.
  bool can_open() const { return depth_ + 2 <= kMaxMathDepth - 1; }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;  // brackets and argument lists open at the position
  std::vector<Parsed>& operands_;
  std::vector<std::pair<std::string_view, int>>& ops_;
};

// Trims the source, reads invalid UTF-8 as U+FFFD and writes the nine arrow and relation
// characters in ASCII (→ ->, ⟺ and ⇔ Leftrightarrow, ⇒ Rightarrow, ⇐ Leftarrow, ≤ <=, ≥ >=,
// ≠ !=, ≡ equiv). An ASCII source is its own trimmed view; any other is written to `storage`.
std::string_view prepare_source(std::string_view source, std::string& storage);

}  // namespace md_parser::math
