/*
 * Keeps one text together with its line index and tree-sitter tree, and turns a range of its lines
 * into styled runs. set_text parses from scratch, apply_edit changes text, index and tree together
 * and parses incrementally, and both bump tree_version_ when they parse so that cached results
 * tied to the old tree are dropped. highlight_lines runs the highlight query over the window's
 * bytes, gives captures their priority and style, and flattens them into lines; without a tree or
 * query it gives plain lines. A grammar that is not ready at construction is requested, and
 * install_loaded_grammar picks it up later.
 */
#include <algorithm>
#include <limits>

#include "layers.h"
#include "loglib/log.h"
#include "pieces.h"
#include "slow_log.h"
#include "synhl/grammar/registry.h"
#include "synhl/highlight.h"

namespace synhl::highlight {

LOGLIB_MODULE("synhl::highlight");

namespace {

using lang::LanguageId;
using Ms = std::chrono::milliseconds;

constexpr Ms kSlowParse{100};
constexpr Ms kSlowHighlight{10};

// Stops at the largest value instead of wrapping, so a caller may pass a huge count to mean "to
// the end" without the sum becoming small.
std::size_t add_saturating(std::size_t a, std::size_t b) {
  return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max() : a + b;
}

// A UTF-8 continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 exactly for
// bytes inside a character. The end of the text counts as a boundary, which lets an edit append.
bool on_char_boundary(std::string_view text, std::uint64_t at) {
  if (at > text.size()) return false;
  if (at == text.size()) return true;
  return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// Needs starts[0] == 0, or the subtraction would go below zero. With starts {0, 4, 9} and byte 5,
// upper_bound stops at index 2, giving row 1 and column 1. Columns are counted in bytes, as
// tree-sitter expects.
TSPoint point_at(const std::vector<std::uint64_t>& starts, std::uint64_t byte) {
  const auto it = std::upper_bound(starts.begin(), starts.end(), byte);
  const std::size_t row = static_cast<std::size_t>(it - starts.begin()) - 1;
  return TSPoint{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(byte - starts[row])};
}

// The row holding byte `at` (at or after row `from`), from the line index: cheaper than the
// tree's end point, and most captures end on the row they start on.
std::size_t row_at(const std::vector<std::uint64_t>& starts, std::size_t from, std::uint64_t at) {
  // Tries four rows one by one before it falls back to a binary search over the rest.
  for (int step = 0; step < 4; ++step) {
    if (from + 1 >= starts.size() || starts[from + 1] > at) return from;
    ++from;
  }
  return static_cast<std::size_t>(std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(from), starts.end(), at) -
                                  starts.begin()) - 1;
}

// Rounds down to whole milliseconds: 10.9 ms is written as "10ms".
std::string elapsed_text(std::chrono::nanoseconds elapsed) {
  return std::to_string(std::chrono::duration_cast<Ms>(elapsed).count()) + "ms";
}

}  // namespace

std::optional<LanguageId> language_for_path(std::string_view path) { return lang::from_path(path); }

// No language counts as Plain, which never asks for a grammar. When the registry has none yet, the
// object works without a parser and its text shows as plain lines until install_loaded_grammar
// succeeds.
SyntaxState::SyntaxState(std::optional<LanguageId> mode)
    : mode_(mode.value_or(LanguageId::Plain)), clock_([] { return std::chrono::steady_clock::now(); }) {
  if (lang::is_plain(mode_)) return;
  if (std::optional<grammar::GrammarHandle> g = grammar::get(mode_)) {
    set_language_grammar(g->language, g->queries);
  } else {
    grammar::request_load(mode_);
  }
}

SyntaxState::~SyntaxState() = default;
SyntaxState::SyntaxState(SyntaxState&&) noexcept = default;
SyntaxState& SyntaxState::operator=(SyntaxState&&) noexcept = default;

// If no parser can be made, the old parser and queries are left untouched. Nothing is parsed here,
// so the tree still has to be built by a later set_text or apply_edit.
void SyntaxState::set_language_grammar(const TSLanguage* language, const grammar::QueryTexts& queries) {
  const std::string_view name = lang::name(mode_);
  std::optional<Parser> parser = grammar::make_parser(name, language);
  if (!parser) return;
  parser_ = std::move(parser);
  for (std::size_t i = 0; i < queries_.size(); ++i) {
    // The slots of queries and queries_ correspond by index, and slot 0 is the one highlight_lines
    // uses. A query that is absent is set to nullopt so that none from an earlier grammar remains.
    queries_[i] = queries[i] ? grammar::compile_query(name, language, *queries[i]) : std::nullopt;
  }
}

// True only on the call that installs the parser; with one in place it returns false at once, so
// it can be called repeatedly. After true, the caller should set the text again, since tree_ is
// not built here.
bool SyntaxState::install_loaded_grammar() {
  if (parser_ || lang::is_plain(mode_)) return false;
  std::optional<grammar::GrammarHandle> g = grammar::get(mode_);
  if (!g) return false;
  set_language_grammar(g->language, g->queries);
  return parser_.has_value();
}

// Replaces everything and parses without an old tree, so no edit has to be described. In a plain
// mode the text is not even kept: the state is cleared.
void SyntaxState::set_text(std::string_view text) {
  const auto start = clock_();
  if (lang::is_plain(mode_)) {
    clear();
    return;
  }
  // The text is copied first and parsed from the copy, because the tree's byte offsets are later
  // used to index text_.
  text_.assign(text);
  line_starts_ = highlight::line_starts(text_);
  bool parsed = false;
  if (parser_) {
    tree_.reset(ts_parser_parse_string(parser_->get(), nullptr, text_.data(), static_cast<std::uint32_t>(text_.size())));
    ++tree_version_;
    update_parse_error();
    parsed = true;
  }
  log_slow_parse(mode_, text_.size(), line_starts_.size(), clock_() - start, parsed);
}

// Checks the edit against the text before it changes anything, so false leaves the state as it was
// and the caller can fall back to set_text. The byte offsets must agree with the new text:
// replacing bytes 4 to 6 with "abc" needs new_end_byte 7. The points in edit are ignored and
// worked out here.
bool SyntaxState::apply_edit(const TSInputEdit& edit, std::string_view text) {
  if (lang::is_plain(mode_)) return false;
  if (text_.empty() && !tree_) return false;
  const std::uint64_t start = edit.start_byte, old_end = edit.old_end_byte;
  // An offset inside a character is refused, since cutting there would leave broken UTF-8 in
  // text_.
  if (start > old_end || !on_char_boundary(text_, start) || !on_char_boundary(text_, old_end) ||
      edit.new_end_byte != start + text.size()) {
    return false;
  }
  TSInputEdit e = edit;
  // The start and old end must be located with the old line index, before text_ is replaced; the
  // new end needs the index rebuilt from the new text.
  e.start_point = point_at(line_starts_, start);
  e.old_end_point = point_at(line_starts_, old_end);
  text_.replace(start, old_end - start, text);
  line_starts_ = highlight::line_starts(text_);
  e.new_end_point = point_at(line_starts_, e.new_end_byte);
  // Without a parser the text and line index are still up to date, so the edit counts as applied.
  if (!parser_) return true;
  // The old tree has to be told of the edit before it is handed to the parser, as its node offsets
  // would otherwise not fit the new text and wrong subtrees could be reused.
  if (tree_) ts_tree_edit(tree_.get(), &e);
  tree_.reset(ts_parser_parse_string(parser_->get(), tree_.get(), text_.data(), static_cast<std::uint32_t>(text_.size())));
  ++tree_version_;
  update_parse_error();
  return true;
}

// Empty text still has one line starting at byte 0, which keeps line_starts_ non-empty as point_at
// requires. The parser and queries stay for the next text.
void SyntaxState::clear() {
  tree_.reset();
  ++tree_version_;
  text_.clear();
  line_starts_.assign(1, 0);
  parse_error_.reset();
}

void SyntaxState::update_parse_error() {
  if (tree_ && ts_node_has_error(ts_tree_root_node(tree_.get()))) parse_error_ = "syntax tree contains errors";
  else parse_error_.reset();
}

std::string_view SyntaxState::line_text(std::size_t line) const {
  if (line >= line_starts_.size()) return {};
  const std::uint64_t start = line_starts_[line];
  const std::uint64_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : text_.size();
  return std::string_view(text_).substr(start, end - start);
}

// Tries a streaming pass first for modes other than Markdown, and falls back to collecting all
// pieces when the stream refuses a capture. Line numbers count from 0 and the range is clipped to
// the text.
Lines SyntaxState::highlight_lines(std::size_t first_line, std::size_t count) const {
  const auto start = clock_();
  if (text_.empty()) return {};
  const std::size_t lines = line_starts_.size();
  const std::size_t end = std::min(lines, add_saturating(first_line, count));
  const std::optional<Query>& highlights = queries_[0];
  if (!tree_ || !highlights) {
    Lines out = plain_lines(*this, first_line, end);
    if (mode_ == LanguageId::Markdown) highlight_fenced_blocks(first_line, out);
    log_slow_highlight(mode_, first_line, count, clock_() - start, false);
    return out;
  }
  const std::uint64_t s = first_line < lines ? line_starts_[first_line] : 0;
  const std::uint64_t e = std::max<std::uint64_t>(s, end < lines ? line_starts_[end] : text_.size());
  const std::size_t window = end > first_line ? end - first_line : 0;
  // Priority and style per capture, looked up once per call rather than once per capture.
  const bool dark = palette_dark();
  const auto looks_for = [&](Lines& out) {
    std::vector<CaptureExtent> looks(highlights->capture_count());
    for (std::uint32_t id = 0; id < looks.size(); ++id) {
      const std::string_view name = highlights->capture_name(id);
      looks[id].priority = capture_priority(name);
      looks[id].style_id = out.style_id(style_for_capture(name, dark));
    }
    return looks;
  };
  // The window is highlighted up to its first node too deep to look into; from there on its
  // text is plain, captures cut at that node's start.
  const TSNode root = ts_tree_root_node(tree_.get());
  // Finding the first deep node means walking the tree, so the result is kept for repeated calls
  // on the same window. The version is part of the key because an edit can move the cut while the
  // byte range stays the same.
  std::optional<LayerCache::WindowCut>& known = layer_cache().window_cut;
  if (!known || known->version != tree_version_ || known->start != s || known->end != e) {
    std::uint64_t at = e;
    if (const std::optional<TSNode> deep =
            first_deep_node(root, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(e))) {
      // The deep node may begin before the window; the cut is then s itself and the whole window
      // is plain.
      at = std::max<std::uint64_t>(s, ts_node_start_byte(*deep));
    }
    known = LayerCache::WindowCut{tree_version_, s, e, at};
  }
  const std::uint64_t cut = known->cut;
  // Each capture of the window to add, with its priority and style; false once add refuses one.
  const auto each_capture = [&](const std::vector<CaptureExtent>& looks, auto&& add) {
    if (cut <= s) return true;
    QueryCursor cursor;
    cursor.set_byte_range(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(cut));
    cursor.exec(*highlights, root, text_);
    TSQueryMatch match;
    while (cursor.next_match(match)) {
      for (std::uint16_t i = 0; i < match.capture_count; ++i) {
        const TSNode node = match.captures[i].node;
        CaptureExtent c = looks[match.captures[i].index];
        c.start = ts_node_start_byte(node);
        c.end = ts_node_end_byte(node);
        if (cut < e) {
          // With a cut at 500, a capture over 480 to 520 is shortened to 480 to 500, and one
          // starting at 500 is dropped.
          if (c.start >= cut) continue;
          c.end = std::min(c.end, cut);
        }
        c.first_row = ts_node_start_point(node).row;
        // The last row comes from the possibly shortened end, so the node's own end point would be
        // wrong here.
        c.last_row = row_at(line_starts_, c.first_row, c.end);
        if (!add(c)) return false;
      }
    }
    return true;
  };
  const bool markdown = mode_ == LanguageId::Markdown;
  if (!markdown) {
    // Lines flattened as the captures pass them. A run is at least a byte, and code has about
    // one run per two or three bytes: the reservation is rarely outgrown, and pages of it never
    // written cost nothing.
    Lines out;
    const std::vector<CaptureExtent> looks = looks_for(out);
    // For 40 lines over 2,000 bytes this reserves 1000 + 40 + 16 = 1,056 runs.
    out.reserve(window, static_cast<std::size_t>(e - s) / 2 + window + 16);
    MarkStream stream(line_starts_, text_, first_line, end, out);
    // When the stream refuses a capture, its half-filled output is thrown away and the query runs
    // again below with a fresh Lines. The looks are also rebuilt there, because style ids belong
    // to the Lines that issued them.
    if (each_capture(looks, [&](const CaptureExtent& c) { return stream.add(c); })) {
      stream.finish();
      apply_injections(first_line, out);
      log_slow_highlight(mode_, first_line, count, clock_() - start, true);
      return out;
    }
  }
  // Every piece kept to the end: Markdown adds the inline captures after the block ones, and a
  // capture may reach back to a line the stream had flattened.
  Lines out;
  const std::vector<CaptureExtent> looks = looks_for(out);
  LineMarks pieces(line_starts_, text_.size(), first_line, end);
  each_capture(looks, [&](const CaptureExtent& c) {
    pieces.add(c);
    return true;
  });
  // Has to come before the reservation and the flattening, which both rely on the full set of
  // pieces.
  if (markdown) add_markdown_inline_captures(first_line, pieces, out);
  // A piece makes at most two runs (the gap before it and itself), a line one more.
  out.reserve(pieces.line_count(), 2 * pieces.piece_count() + pieces.line_count());
  FlattenScratch scratch;
  for (std::size_t i = 0; i < pieces.line_count(); ++i) {
    flatten_line(line_text(first_line + i), pieces.line(i), scratch, out);
  }
  apply_injections(first_line, out);
  if (markdown) highlight_fenced_blocks(first_line, out);
  log_slow_highlight(mode_, first_line, count, clock_() - start, true);
  return out;
}

// The entries of kNames follow the slot order of queries_, so the two have to be changed together.
std::string SyntaxState::debug_string() const {
  auto b = [](bool v) { return v ? "true" : "false"; };
  std::string out = "SyntaxState { mode: " + std::string(lang::debug_name(mode_)) + ", has_parser: " + b(parser_.has_value()) +
                    ", has_tree: " + b(tree_ != nullptr);
  static constexpr const char* kNames[] = {"highlight", "textobject", "symbol", "locals", "injection", "indent"};
  for (std::size_t i = 0; i < queries_.size(); ++i) {
    out += ", has_" + std::string(kNames[i]) + "_query: " + b(queries_[i].has_value());
  }
  out += ", source_len: " + std::to_string(text_.size()) + ", parse_error: ";
  out += parse_error_ ? "Some(\"" + *parse_error_ + "\")" : std::string("None");
  return out + " }";
}

// An elapsed time of exactly 100 ms is logged. parsed tells a real parse from a call that stored
// the text without a parser.
void log_slow_parse(LanguageId mode, std::size_t bytes, std::size_t lines, std::chrono::nanoseconds elapsed,
                    bool parsed) {
  if (elapsed < kSlowParse) return;
  loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, __func__, "slow syntax parse",
                            {"mode.name", "bytes", "lines", "elapsed", "parsed_tree"}, lang::name(mode),
                            std::to_string(bytes), std::to_string(lines), elapsed_text(elapsed),
                            std::string(parsed ? "true" : "false"));
}

void log_slow_highlight(LanguageId mode, std::size_t first_line, std::size_t count, std::chrono::nanoseconds elapsed,
                        bool tree_sitter) {
  if (elapsed < kSlowHighlight) return;
  // The line is logged counting from 1, with the saturating add so that the largest value does not
  // turn into 0.
  loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, __func__, "slow syntax highlight",
                            {"mode.name", "first_line", "height", "elapsed", "tree_sitter"}, lang::name(mode),
                            std::to_string(add_saturating(first_line, 1)), std::to_string(count),
                            elapsed_text(elapsed), std::string(tree_sitter ? "true" : "false"));
}

}  // namespace synhl::highlight
