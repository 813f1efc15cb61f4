#pragma once
// One pass of the inline parser over one text (md_parser/inline.h). Nested content is parsed
// by a new Pass one level deeper.
//
// Cost: every search for a closing mark either succeeds (and the pass moves past it) or is
// remembered as failed from its start, so that a later search of the same kind from a later
// start ends as soon as it is known to fail the same way. Brackets and parentheses are matched
// with one stack walk per pass, on first use. Runs of one delimiter are counted once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "md_parser/inline.h"

namespace md_parser::inline_ {

// The text as characters with the byte offset of each (invalid UTF-8 reads as U+FFFD).
struct InlineCursor {
  std::u32string chars;
  std::vector<std::size_t> offsets;
  std::size_t text_len = 0;
  std::size_t pos = 0;

  explicit InlineCursor(std::string_view text);
  std::size_t size() const { return chars.size(); }
  // Byte offset of character index i; text_len just past the last character.
  std::size_t offset(std::size_t i) const { return i < chars.size() ? offsets[i] : text_len; }
  bool is(std::size_t i, char32_t c) const { return i < chars.size() && chars[i] == c; }
  // UTF-8 of the characters [from, to).
  std::string text(std::size_t from, std::size_t to) const;
};

// A link's parts after "[" label "](" destination ")".
struct LinkParts {
  std::vector<MdInline> label;
  std::string url;
  std::optional<std::string> title;
  std::size_t end = 0;  // character index just past ")"
};

// The title in a link destination's rest: "t", 't' or (t); none when absent or unclosed.
std::optional<std::string> parse_link_title(std::string_view source);

// A pass's top-level nodes and, index for index, their byte ranges (kept apart so that callers
// that drop the ranges take the nodes without copying them).
struct PassOutput {
  std::vector<MdInline> nodes;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
};

class Pass {
 public:
  // `steps` counts characters examined by this pass and every pass nested in it.
  Pass(std::string_view text, std::size_t depth, std::size_t& steps);
  PassOutput parse_inlines();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  bool can_nest() const { return depth_ + 1 < kMaxInlineDepth; }
  std::vector<MdInline> nested(std::size_t from, std::size_t to);

  void push(char32_t c);
  void push_run(char32_t c, std::size_t count);
  void flush();
  void append(MdInline node, std::size_t from, std::size_t to);

  void line_feed();
  void backslash();
  void backtick();
  void emphasis(char32_t d);
  void tilde();
  void dollar();
  void exclamation();
  void less_than();
  void left_bracket();
  bool wiki_link();
  std::optional<LinkParts> parse_link(std::size_t open);

  // Length of the run of c starting at i (remembers the run the pass stands in).
  // The main loop remembers the run it stands in; searches only read that memory.
  std::size_t run_length(std::size_t i, char32_t c, bool remember);
  std::size_t find_code_close(std::size_t from, std::size_t m);
  std::size_t find_emphasis_close(std::size_t from, char32_t d, std::size_t n);
  std::size_t find_pair(std::size_t from, char32_t c, std::size_t& failed_from);
  std::size_t find_inline_math_close(std::size_t from);
  std::size_t find_angle_close(std::size_t from);
  std::size_t matching(std::size_t open);
  void match_brackets();

  InlineCursor cur_;
  std::size_t depth_;
  std::size_t& steps_;

  std::string pending_;
  std::size_t pending_start_ = 0;
  PassOutput out_;

  // The run of delimiters the pass stands in: [run_start_, run_end_) of run_char_.
  char32_t run_char_ = 0;
  std::size_t run_start_ = 0;
  std::size_t run_end_ = 0;

  // Earliest start from which each kind of search is known to fail.
  std::unordered_map<std::size_t, std::size_t> code_failed_;  // by backtick run length
  std::size_t emphasis_failed_[2][4] = {{kNone, kNone, kNone, kNone},
                                        {kNone, kNone, kNone, kNone}};
  std::size_t strike_failed_ = kNone;
  std::size_t display_failed_ = kNone;
  std::size_t math_failed_ = kNone;
  // "<" ... ">": a failed search covers [angle_failed_, angle_stop_) (up to a line feed).
  std::size_t angle_failed_ = kNone;
  std::size_t angle_stop_ = 0;

  // For "[" and "(" not escaped: the index of the matching close, or kNone; kUnset elsewhere.
  static constexpr std::size_t kUnset = static_cast<std::size_t>(-2);
  std::vector<std::size_t> match_;
  bool matched_ = false;
};

// Parses with a step counter, for tests that check the cost grows linearly.
PassOutput parse_counting(std::string_view text, std::size_t& steps);

}  // namespace md_parser::inline_
