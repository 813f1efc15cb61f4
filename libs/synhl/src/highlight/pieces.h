#pragma once
// From captures to styled runs: a capture is cut at line ends into pieces, and the pieces of a
// line are flattened into runs that tile it. The core of SyntaxState::highlight_lines and of
// the injected layers; nothing here allocates per capture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "synhl/highlight.h"

namespace synhl::highlight {

// One capture's piece on one line: [start, end) in bytes of the line.
struct CaptureSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint8_t priority = 0;
  HighlightStyle style;
  std::uint32_t line = 0;  // LinePieces: its window line (in what would be padding)
};

// The same piece in the form highlight_lines keeps for a whole window: its style is an id in
// the output's style table, so a piece is 16 bytes rather than 40 (a whole file has one piece
// per few bytes of text, and fresh memory costs more than the work on it).
struct CaptureMark {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t line = 0;
  std::uint8_t priority = 0;
  std::uint16_t style = 0;  // Lines::style_id
};

// Scratch memory kept between lines while flattening them.
struct FlattenScratch {
  std::vector<std::uint64_t> bounds;
  std::vector<std::uint32_t> kept;  // indices of the pieces inside the line
};

// A capture: the bytes [start, end) of a text on rows first_row..last_row, and how it paints.
struct CaptureExtent {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::size_t first_row = 0;
  std::size_t last_row = 0;
  std::uint8_t priority = 0;
  HighlightStyle style;
  std::uint16_t style_id = 0;  // CaptureMark pieces: the style as an id
};

// The pieces of captures over a window of a text's lines, in one flat list in the order the
// captures came; handed out per line in that order (the later of equal priorities wins).
template <class Piece>
class LinePiecesOf {
 public:
  // The window [first, end) of the lines of a text given by its line starts (borrowed until
  // the last call) and length.
  LinePiecesOf(const std::vector<std::uint64_t>& starts, std::size_t text_size, std::size_t first, std::size_t end);

  // The capture cut per window line, each piece clipped to its line; empty pieces are dropped.
  void add(const CaptureExtent& capture);
  // A piece already cut to window line i.
  void add_on_line(std::size_t i, const Piece& span);

  std::size_t line_count() const { return end_ > first_ ? end_ - first_ : 0; }
  std::size_t piece_count() const { return pieces_.size(); }
  // The pieces of window line i; valid until the next add.
  std::span<const Piece> line(std::size_t i);

 private:
  const std::vector<std::uint64_t>* starts_;
  std::size_t text_size_;
  std::size_t first_;
  std::size_t end_;
  std::vector<Piece> pieces_;
  // Grouped by line on the first line() after an add: line i is grouped_[offsets_[i], offsets_[i + 1]).
  std::vector<std::uint32_t> offsets_;
  std::vector<Piece> grouped_;  // unused while the pieces came in line order
  bool in_order_ = true;  // every piece came on the line of the one before or a later one
  bool stale_ = true;

  void group();
};
using LinePieces = LinePiecesOf<CaptureSpan>;
using LineMarks = LinePiecesOf<CaptureMark>;

// The pieces of captures that come in document order, flattened into a window's runs as soon
// as a line is final: every line before the one the latest capture starts on. Only the pieces
// of lines not flattened yet are kept, a few lines' worth, where a whole window's would take 16
// bytes per few bytes of text. The cursor hands out captures in document order but for
// patterns that finish after a later capture; such a capture, reaching back to a line already
// flattened, is refused, and the caller cuts the window the long way (LineMarks).
class MarkStream {
 public:
  // The window [first, end) of the lines of text given by its line starts (both borrowed);
  // lines are added to out.
  MarkStream(const std::vector<std::uint64_t>& starts, std::string_view text, std::size_t first, std::size_t end,
             Lines& out);
  // False when the capture has a piece on a line already flattened (nothing is added then).
  bool add(const CaptureExtent& capture);
  // Flattens the lines left.
  void finish() { flush(line_count()); }

 private:
  std::size_t line_count() const { return end_ > first_ ? end_ - first_ : 0; }
  void flush(std::size_t to);  // window lines [done_, to) flattened

  const std::vector<std::uint64_t>& starts_;
  std::string_view text_;
  std::size_t first_;
  std::size_t end_;
  Lines& out_;
  std::vector<CaptureMark> pending_;  // pieces of lines from done_ on; those before head_ are spent
  std::size_t head_ = 0;
  bool sorted_ = true;  // pending_ from head_ is in line order; else nothing is flattened until the end
  std::size_t done_ = 0;
  FlattenScratch scratch_;
};

std::vector<std::uint64_t> line_starts(std::string_view text);

// A highlight call looks no deeper into a syntax tree than this many levels below its root.
// tree-sitter's query cursor keeps the matches in progress of every level it is inside of, so
// its work grows with the square of the depth (10,000 levels take seconds, 1,000,000 never
// end); written code nests far shallower (a level of source nesting is a few tree levels), and
// the square of this many stays a few milliseconds. Highlighting stops at the first node past
// it: from that node's start on, what the call covers is plain.
inline constexpr std::uint32_t kMaxHighlightDepth = 512;

// The first node, in document order, lying more than kMaxHighlightDepth levels below root that
// overlaps the bytes [from, to) (starts before to, ends after from); none when all are shallower.
// The walk visits the overlapping nodes down to that depth, no deeper.
std::optional<TSNode> first_deep_node(TSNode root, std::uint32_t from, std::uint32_t to);

// The capture cut at the line ends of the window [first, end) of a text (its line starts and
// length): piece(i, start, end) for window line i and the bytes [start, end) of that line, in
// line order; empty pieces are skipped. False as soon as piece returns false.
template <class Piece>
bool cut_capture(const std::vector<std::uint64_t>& starts, std::size_t text_size, std::size_t first, std::size_t end,
                 const CaptureExtent& c, Piece&& piece) {
  if (end == 0) return true;
  const std::size_t from = c.first_row > first ? c.first_row : first;
  const std::size_t to = c.last_row < end - 1 ? c.last_row : end - 1;
  for (std::size_t l = from; l <= to && l < starts.size(); ++l) {
    const std::uint64_t ls = starts[l];
    const std::uint64_t le = l + 1 < starts.size() ? starts[l + 1] - 1 : text_size;
    const std::uint64_t cs = c.start < ls ? 0 : c.start - ls;
    const std::uint64_t ce = std::min<std::uint64_t>(c.end < ls ? 0 : c.end - ls, le - ls);
    if (cs < ce && !piece(l - first, cs, ce)) return false;
  }
  return true;
}

// Overlapping pieces into runs that tile the line: every start and end of a piece inside the
// line cuts it, the highest priority covering a segment wins it, the later of equal priorities
// wins; uncovered segments are plain. An empty line has no runs.
std::vector<StyledSpan> flatten_line(std::string_view line, const std::vector<CaptureSpan>& spans);
// The same with scratch memory kept between lines: into out (replaced), or as the next line of
// a window.
void flatten_line(std::string_view line, std::span<const CaptureSpan> spans, FlattenScratch& scratch,
                  std::vector<StyledSpan>& out);
void flatten_line(std::string_view line, std::span<const CaptureMark> marks, FlattenScratch& scratch, Lines& out);

// One plain run per line [first, end) of the state's text.
Lines plain_lines(const SyntaxState& state, std::size_t first, std::size_t end);

}  // namespace synhl::highlight
