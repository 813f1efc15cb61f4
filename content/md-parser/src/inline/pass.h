#pragma once
// One pass of the inline parser over one text (md_parser/inline.h), on the UTF-8 bytes:
// positions are byte offsets, and every special character is ASCII, so runs of other text are
// passed over whole. Nested content is parsed by a new Pass one level deeper over the same
// bytes.
//
// A pass reports what it finds to a sink, in text order, instead of building nodes: the tree
// sink builds the MdInline nodes, the HTML sink (render/inline_stream.h) writes HTML at once.
// Containers (emphasis, strike, links, images) open before the nested pass over their content
// and close after it; nothing is reported for a construct before its closing mark is found, so
// a sink never takes anything back.
//
// Sink interface (positions are byte offsets of the pass's own text; only the top-level pass's
// mean anything to a caller):
//   text(text, from, to)             flushed pending text (escapes resolved, invalid UTF-8 as
//                                    U+FFFD)
//   repeated(text, count, from)      `count` texts of the same delimiters, one after another
//   line_break(hard, at)             the line feed at `at`
//   code(content, from, to)          a code span's content
//   html(inside, from, to)           raw HTML: the text between "<" and ">"
//   math(source, display, from, to)
//   autolink(address, from, to)      "<" address ">": a link whose text is the address
//   wiki_link(target, shown, from, to)  "[[target|label]]": a link to "wiki:" target
//   open(Open)  ...  close(from, to)  a container around its content's report
//
// Cost: every search for a closing mark either succeeds (and the pass moves past it) or is
// remembered as failed from its start, so that a later search of the same kind from a later
// start ends as soon as it is known to fail the same way. An emphasis search marks each
// position it passes: a later search of the same kind (they start further right) that reaches
// a marked position walks on exactly as the earlier one did, which found nothing. Brackets and
// parentheses are matched by a scan forward from the opener while such scans stay within about
// twice the text; past that by one stack walk over the pass's text, which keeps the matched
// pairs only. Backtick runs are listed once, by length. Runs of one delimiter are counted once, and a
// long run that opens nothing is reported as one stretch of text pieces. Buffers are kept per
// level in the Context and reused by every pass at that level.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "md_parser/inline.h"

namespace md_parser::inline_ {

// A container a pass opens around content it then reports.
enum class Container : std::uint8_t { Emphasis, Strong, StrongEmphasis, Strike, Link, Image };
struct Open {
  Container kind = Container::Emphasis;
  std::string_view url;           // Link and Image: the destination
  std::string_view title_source;  // Link and Image: the rest after it (parse_link_title)
};

// The title in a link destination's rest: "t", 't' or (t); none when absent or unclosed.
std::optional<std::string> parse_link_title(std::string_view source);

// Buffers one level of nesting reuses from pass to pass.
struct LevelBuffers {
  std::string pending;                                     // pending text once it is a copy
  std::string scratch;                                     // sanitised slices
  std::vector<std::uint32_t> squares, rounds;              // open brackets during the walk
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // matched, by opening offset
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ticks;  // backtick runs: (length, offset)
  std::vector<std::uint8_t> seen;  // per byte, one bit per emphasis search kind (see below)
};

// The buffers of every level a parse went down to. Each thread keeps one set between parses, so
// that a document of many short blocks costs no allocation per block; a parse that starts while
// another one runs on the same thread uses a set of its own.
class LevelSet {
 public:
  LevelSet();
  ~LevelSet();
  LevelSet(const LevelSet&) = delete;
  LevelSet& operator=(const LevelSet&) = delete;

  // The buffers of one level, made when a parse first goes that deep.
  LevelBuffers& level(std::size_t depth);

 private:
  std::vector<std::unique_ptr<LevelBuffers>> own_;
  std::vector<std::unique_ptr<LevelBuffers>>* levels_;  // the thread's set, or own_
};

// State shared by a pass and every pass nested in it.
template <class Sink>
struct Context {
  explicit Context(Sink& s) : sink(s) {}
  LevelBuffers& level(std::size_t depth) { return levels.level(depth); }

  Sink& sink;
  std::size_t steps = 0;  // bytes examined, for tests that check the cost grows linearly
  LevelSet levels;
};

template <class Sink>
class Pass {
 public:
  Pass(std::string_view text, std::size_t depth, Context<Sink>& context);
  void run();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-2);

  bool can_nest() const { return depth_ + 1 < kMaxInlineDepth; }
  void nested(std::size_t from, std::size_t to);
  char32_t char_at(std::size_t i) const;
  std::size_t char_length(std::size_t i) const;
  char32_t char_before(std::size_t i) const;
  bool at_least_two_chars(std::size_t from) const;
  bool is(std::size_t i, char c) const { return i < text_.size() && text_[i] == c; }
  // The bytes [from, to) with invalid UTF-8 as U+FFFD: a view of the text when it is valid,
  // else a copy in `scratch`.
  std::string_view clean(std::size_t from, std::size_t to, std::string& scratch) const;

  bool pending_empty() const;
  std::string& pending_buffer();  // the pending text as a copy, to change
  bool view_ends_at(std::size_t at) const;
  void push(char c);
  void push_text(std::size_t from, std::size_t to);  // text[from, to) as it stands
  void flush();

  void line_feed();
  void backslash();
  void backtick();
  void emphasis(char d);
  void emphasis_span(std::size_t at, std::size_t r, std::size_t n, std::size_t close);
  void tilde();
  void dollar();
  void exclamation();
  void less_than();
  void left_bracket();
  bool wiki_link();
  bool link(std::size_t open, std::size_t from, Container kind);

  // Length of the run of c starting at i. The main loop remembers the run it stands in;
  // searches only read that memory.
  std::size_t run_length(std::size_t i, char c, bool remember);
  std::size_t find_code_close(std::size_t from, std::size_t m);
  std::size_t find_emphasis_close(std::size_t from, char d, std::size_t n);
  std::size_t find_pair(std::size_t from, char c, std::size_t& failed_from);
  std::size_t find_inline_math_close(std::size_t from);
  std::size_t find_angle_close(std::size_t from);
  std::size_t matching(std::size_t open);
  std::size_t scan_close(std::size_t open, std::size_t& budget);
  void match_brackets();
  void list_ticks();

  std::string_view text_;
  std::size_t depth_;
  Context<Sink>& ctx_;
  Sink& sink_;
  LevelBuffers& buf_;
  std::size_t pos_ = 0;
  // The pending text: a view of the text, or (buffered_) buf_.pending; it began at
  // pending_start_.
  std::string_view pending_view_;
  bool buffered_ = false;
  std::size_t pending_start_ = 0;

  // The run of delimiters the pass stands in: [run_start_, run_end_) of run_char_.
  char run_char_ = 0;
  std::size_t run_start_ = 0;
  std::size_t run_end_ = 0;

  // Earliest start from which each kind of search is known to fail.
  std::size_t strike_failed_ = kNone;
  std::size_t display_failed_ = kNone;
  std::size_t math_failed_ = kNone;
  // "<" ... ">": a failed search covers [angle_failed_, angle_stop_) (up to a line feed).
  std::size_t angle_failed_ = kNone;
  std::size_t angle_stop_ = 0;

  bool matched_ = false;   // buf_.pairs holds this pass's brackets
  std::size_t scan_budget_ = kNone;  // bytes the scans for closing brackets may still read
  static constexpr std::size_t kLongestScan = 1024;  // and one of them
  std::size_t last_square_close_ = kUnknown;  // the last "]" of the text (kNone: none)
  std::size_t last_round_close_ = kUnknown;   // the last ")"
  bool ticked_ = false;    // buf_.ticks holds this pass's backtick runs
  bool seen_ready_ = false;  // buf_.seen is cleared for this pass
};

// A pass's top-level nodes and, index for index, their byte ranges (kept apart so that callers
// that drop the ranges take the nodes without copying them).
struct PassOutput {
  std::vector<MdInline> nodes;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
};

// Builds the nodes a pass reports.
class TreeSink {
 public:
  void text(std::string_view text, std::size_t from, std::size_t to);
  void repeated(std::string_view text, std::size_t count, std::size_t from);
  void line_break(bool hard, std::size_t at);
  void code(std::string_view content, std::size_t from, std::size_t to);
  void html(std::string_view inside, std::size_t from, std::size_t to);
  void math(std::string_view source, bool display, std::size_t from, std::size_t to);
  void autolink(std::string_view address, std::size_t from, std::size_t to);
  void wiki_link(std::string_view target, std::string_view shown, std::size_t from,
                 std::size_t to);
  void open(const Open& open);
  void close(std::size_t from, std::size_t to);

  PassOutput take() { return std::move(out_); }

 private:
  struct Frame {
    Container kind;
    std::string url;
    std::optional<std::string> title;
    std::vector<MdInline> children;
  };
  void add(MdInline node, std::size_t from, std::size_t to);

  std::vector<Frame> frames_;
  PassOutput out_;
};

// Parses with a step counter, for tests that check the cost grows linearly.
PassOutput parse_counting(std::string_view text, std::size_t& steps);

// Runs the top-level pass over text with the given sink.
template <class Sink>
std::size_t parse_into(std::string_view text, Sink& sink) {
  Context<Sink> context{sink};
  Pass<Sink>(text, 0, context).run();
  return context.steps;
}

}  // namespace md_parser::inline_
