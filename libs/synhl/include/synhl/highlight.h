#pragma once
// The highlighter's per-document state: one text in one language mode, its tree-sitter parse
// tree, the grammar's compiled queries and the line index; highlight_lines turns a window of
// lines into styled runs.
//
//   SyntaxState s(LanguageId::Json);    // asks the registry; requests a load when missing
//   s.set_text(text);                   // full parse
//   s.apply_edit(edit, "x");            // one replaced byte range, incremental parse
//   auto lines = s.highlight_lines(first, 60);   // per line: runs covering it exactly
//
// A state without a grammar yet (or in a plain mode) highlights plain lines; once the registry
// reports the grammar loaded, install_loaded_grammar() and set_text() bring the tree in.
// Spans borrow the state's text: they are valid until the text next changes.

#include <tree_sitter/api.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "synhl/grammar/home.h"
#include "synhl/lang.h"
#include "synhl/query.h"
#include "synhl/style.h"

namespace synhl::highlight {

struct LocalDefinition {
  std::string name;
  std::string kind;  // the capture name after "local.definition."
  std::size_t line = 0;
  std::size_t column = 0;  // characters from the line start
  friend bool operator==(const LocalDefinition&, const LocalDefinition&) = default;
};
struct LocalReference {
  std::string kind;  // the capture name after "local.reference" (usually empty)
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const LocalReference&, const LocalReference&) = default;
};
struct DefinitionSite {
  std::string kind;
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const DefinitionSite&, const DefinitionSite&) = default;
};
struct OutlineSymbol {
  std::string name;
  std::string kind;
  std::size_t line = 0;
  std::size_t column = 0;  // characters (symbols query) or bytes of indentation (line rules)
  friend bool operator==(const OutlineSymbol&, const OutlineSymbol&) = default;
};

// A byte range [start, end) of the state's text.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class NodeClass : std::uint8_t { Argument, Statement, Definition };

struct BracketPair {
  char32_t open;
  char32_t close;
};

struct StyledSpan {
  std::string_view text;
  HighlightStyle style;
};

// The styled runs of a window of lines: lines[i] is the runs of window line i, tiling it
// exactly. The runs of all lines sit in one list of 8-byte records (where the run ends in its
// line, and its style as an id in a small table), so a whole file costs a few allocations and
// a few bytes per run; a line a layer re-highlighted is kept apart as styled spans.
class Lines {
 private:
  struct Run {
    std::uint32_t end;    // in bytes of the line
    std::uint16_t style;  // index in styles_; 0 is plain
  };

 public:
  // The runs of one line, read as StyledSpan values (made on access; they borrow the text).
  class Runs {
   public:
    class Iterator;

    Runs() = default;
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    StyledSpan operator[](std::size_t i) const {
      if (spans_) return spans_[i];
      const std::uint32_t from = i ? runs_[i - 1].end : 0;
      return StyledSpan{line_.substr(from, runs_[i].end - from), styles_[runs_[i].style]};
    }
    Iterator begin() const;
    Iterator end() const;

   private:
    friend class Lines;
    Runs(std::string_view line, const Run* runs, std::size_t count, const HighlightStyle* styles)
        : line_(line), runs_(runs), styles_(styles), count_(count) {}
    Runs(const StyledSpan* spans, std::size_t count) : spans_(spans), count_(count) {}

    std::string_view line_;
    const Run* runs_ = nullptr;
    const HighlightStyle* styles_ = nullptr;
    const StyledSpan* spans_ = nullptr;  // a replaced line
    std::size_t count_ = 0;
  };

  class Iterator {
   public:
    using value_type = Runs;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const Lines* lines, std::size_t i) : lines_(lines), i_(i) {}
    Runs operator*() const { return (*lines_)[i_]; }
    Iterator& operator++() { ++i_; return *this; }
    Iterator operator++(int) { Iterator old = *this; ++i_; return old; }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    const Lines* lines_ = nullptr;
    std::size_t i_ = 0;
  };

  Lines();
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  Runs operator[](std::size_t i) const;
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  // Building, line after line: a line is opened on its text, its runs are added by where each
  // ends in it, then it is closed.
  void reserve(std::size_t lines, std::size_t runs);
  // The id of a style in this window's table (0 is plain); styles are few, ids are shared.
  std::uint16_t style_id(const HighlightStyle& style);
  void open_line(std::string_view text) { open_ = text; }
  void add_run(std::uint32_t end, std::uint16_t style) { runs_.push_back(Run{end, style}); }
  void close_line() { lines_.push_back(Line{open_, static_cast<std::uint32_t>(runs_.size())}); }
  // The runs of line i replaced (the layers over a window). Runs taken from the line before
  // stay valid until the next replace of the same line.
  void replace(std::size_t i, std::vector<StyledSpan> runs);

 private:
  struct Line {
    std::string_view text;
    std::uint32_t runs_end;  // line i is runs_[i ? lines_[i - 1].runs_end : 0, runs_end)
  };
  std::vector<HighlightStyle> styles_;
  std::vector<Run> runs_;
  std::vector<Line> lines_;
  std::string_view open_;
  std::vector<std::vector<StyledSpan>> replaced_;
  std::vector<std::uint32_t> replaced_at_;  // per line: 1 + its index in replaced_, or 0; empty until a replace
};

class Lines::Runs::Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = StyledSpan;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = StyledSpan;
  Iterator() = default;
  Iterator(const Runs& runs, std::size_t i) : runs_(runs), i_(i) {}
  StyledSpan operator*() const { return runs_[i_]; }
  Iterator& operator++() { ++i_; return *this; }
  Iterator operator++(int) { Iterator old = *this; ++i_; return old; }
  friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }

 private:
  Runs runs_;  // a copy: the iterator outlives a temporary Runs
  std::size_t i_ = 0;
};
inline Lines::Runs::Iterator Lines::Runs::begin() const { return Iterator(*this, 0); }
inline Lines::Runs::Iterator Lines::Runs::end() const { return Iterator(*this, count_); }

template <class Piece>
class LinePiecesOf;  // src/highlight/pieces.h
struct CaptureMark;
struct LayerCache;  // src/highlight/layers.h

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class SyntaxState {
 public:
  explicit SyntaxState(std::optional<lang::LanguageId> mode = std::nullopt);

  void set_language_grammar(const TSLanguage* language, const grammar::QueryTexts& queries);
  bool install_loaded_grammar();

  void set_text(std::string_view text);
  // Replaces the bytes [edit.start_byte, edit.old_end_byte) with text and re-parses
  // incrementally. A range outside the text, off a character boundary, or whose new end is not
  // start + text length is refused (false) and nothing changes. The edit's row/column points
  // are recomputed from the texts.
  bool apply_edit(const TSInputEdit& edit, std::string_view text);
  void clear();

  std::string_view line_text(std::size_t line) const;
  std::size_t line_count() const { return line_starts_.size(); }
  Lines highlight_lines(std::size_t first_line, std::size_t count) const;
  void update_parse_error();

  lang::LanguageId mode() const { return mode_; }
  const std::string& text() const { return text_; }
  const std::vector<std::uint64_t>& line_starts() const { return line_starts_; }
  const std::optional<std::string>& parse_error() const { return parse_error_; }
  const TSTree* tree() const { return tree_.get(); }
  bool has_parser() const { return parser_.has_value(); }
  // The six queries in QueryKind order; none where absent.
  const std::optional<Query>& query(grammar::QueryKind kind) const { return queries_[static_cast<std::size_t>(kind)]; }

  // Locals and outline. Columns of locals and of symbols-query entries count characters.
  std::vector<LocalDefinition> local_definitions() const;
  std::vector<DefinitionSite> definitions_of(std::string_view name) const;
  // The nearest "variable" definition at or before (line, column).
  std::optional<DefinitionSite> find_definition(std::string_view name, std::size_t line, std::size_t column) const;
  std::vector<LocalReference> local_references(std::string_view name) const;
  // The outline from the symbols query, else from line rules; lines are the document's lines
  // as the caller holds them (count of them used).
  std::vector<OutlineSymbol> symbols(const std::vector<std::string>& lines, std::size_t count) const;

  // Tree navigation. Positions are byte offsets; every range returned is non-empty; without a
  // tree every answer is none (false for in_string_or_comment).
  std::optional<ByteRange> textobject_range(std::string_view source, std::size_t position,
                                            const std::vector<std::string>& names) const;
  std::optional<ByteRange> expand_selection(std::size_t start, std::size_t end) const;
  std::optional<ByteRange> select_child_at(std::size_t start, std::size_t end, std::size_t cursor) const;
  std::optional<ByteRange> select_sibling(std::size_t start, std::size_t end, bool forward) const;
  std::optional<ByteRange> enclosing_node_of_class(std::size_t position, NodeClass cls) const;
  std::optional<std::pair<ByteRange, ByteRange>> element_and_neighbour(std::size_t start, std::size_t end,
                                                                      bool forward) const;
  std::optional<std::size_t> matching_bracket(std::size_t position, const std::vector<BracketPair>& pairs,
                                              bool forward) const;
  bool in_string_or_comment(std::size_t position) const;
  std::optional<std::size_t> indent_level(std::size_t position) const;

  // A layer over the styled window `spans` (line first_line + i is spans[i]): the document
  // bytes [start, end) highlighted as `content` (same length and lines) in language id; only
  // the window lines the region touches change.
  void capture_pass(lang::LanguageId id, std::uint64_t start, std::uint64_t end, std::string_view content,
                    std::size_t first_line, Lines& spans) const;

  // The palette variant this state's styles use: by default the process-wide choice
  // (set_dark), read at each use; once set, this variant for every later highlight, so a
  // caller caching results per theme is not at the mercy of another thread's set_dark.
  void set_palette(bool dark) { dark_ = dark; }
  bool palette_dark() const { return dark_ ? *dark_ : is_dark(); }

  // Tests: the monotonic clock that times parses and highlight calls.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  // "SyntaxState { mode: Json, has_parser: true, ..., source_len: 3, parse_error: None }"
  std::string debug_string() const;

  ~SyntaxState();
  SyntaxState(SyntaxState&&) noexcept;
  SyntaxState& operator=(SyntaxState&&) noexcept;

 private:
  // The steps of highlight_lines after the highlights query (src/highlight/injection.cpp):
  // Markdown inline captures added to the pieces, injected regions, fenced code blocks (the
  // lines between fences, [start, end) are lines).
  void add_markdown_inline_captures(std::size_t first_line, LinePiecesOf<CaptureMark>& marks, Lines& out) const;
  void apply_injections(std::size_t first_line, Lines& spans) const;
  void highlight_fenced_blocks(std::size_t first_line, Lines& spans) const;
  void highlight_fenced_block(lang::LanguageId id, std::size_t start, std::size_t end, std::size_t first_line,
                              Lines& spans) const;
  LayerCache& layer_cache() const;

  std::string text_;
  std::vector<std::uint64_t> line_starts_{0};
  std::optional<std::string> parse_error_;
  std::optional<Parser> parser_;
  Tree tree_;
  std::uint64_t tree_version_ = 0;  // counts the trees tree_ has held, for caches of what was found in one
  std::array<std::optional<Query>, 6> queries_;
  lang::LanguageId mode_;
  std::optional<bool> dark_;
  Clock clock_;
  // Filled while highlighting (a cache; the text and tree stay unchanged).
  mutable std::unique_ptr<LayerCache> layers_;
};

// The language of a file by its name (lang::from_path).
std::optional<lang::LanguageId> language_for_path(std::string_view path);

}  // namespace synhl::highlight
