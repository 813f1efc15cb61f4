#pragma once
// From captures to styled runs: a capture is cut at line ends into pieces, and the pieces of a
// line are flattened into runs that tile it. The core of SyntaxState::highlight_lines and of
// the injected layers; nothing here allocates per capture.

#include <cstddef>
#include <cstdint>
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

std::vector<std::uint64_t> line_starts(std::string_view text);

// Overlapping pieces into runs that tile the line: every start and end of a piece inside the
// line cuts it, the highest priority covering a segment wins it, the later of equal priorities
// wins; uncovered segments are plain. An empty line has no runs.
std::vector<StyledSpan> flatten_line(std::string_view line, const std::vector<CaptureSpan>& spans);
// The same with scratch memory kept between lines: into out (replaced), or as the next line of
// a window.
struct FlattenScratch {
  std::vector<std::uint64_t> bounds;
  std::vector<std::uint32_t> kept;  // indices of the pieces inside the line
};
void flatten_line(std::string_view line, std::span<const CaptureSpan> spans, FlattenScratch& scratch,
                  std::vector<StyledSpan>& out);
void flatten_line(std::string_view line, std::span<const CaptureMark> marks, FlattenScratch& scratch, Lines& out);

// One plain run per line [first, end) of the state's text.
Lines plain_lines(const SyntaxState& state, std::size_t first, std::size_t end);

}  // namespace synhl::highlight
