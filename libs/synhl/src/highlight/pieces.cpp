#include "pieces.h"

#include <algorithm>
#include <type_traits>

namespace synhl::highlight {

std::vector<std::uint64_t> line_starts(std::string_view text) {
  std::vector<std::uint64_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

std::optional<TSNode> first_deep_node(TSNode root, std::uint32_t from, std::uint32_t to) {
  if (ts_node_is_null(root) || from >= to) return std::nullopt;
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  std::optional<TSNode> found;
  std::uint32_t depth = 0;
  bool entering = true;  // at a node not looked at yet; else coming back up from its children
  for (;;) {
    if (entering) {
      const TSNode node = ts_tree_cursor_current_node(&cursor);
      const std::uint32_t start = ts_node_start_byte(node);
      if (start >= to && depth > 0) {
        // This node and its later siblings lie past the range.
        if (!ts_tree_cursor_goto_parent(&cursor)) break;
        --depth;
        entering = false;
        continue;
      }
      if (ts_node_end_byte(node) > from && start < to) {
        if (depth > kMaxHighlightDepth) {
          found = node;
          break;
        }
        // Straight to the first child reaching the range (one ending at from is passed over
        // as the siblings are).
        if (ts_tree_cursor_goto_first_child_for_byte(&cursor, from) >= 0) {
          ++depth;
          continue;
        }
      }
    }
    if (ts_tree_cursor_goto_next_sibling(&cursor)) {
      entering = true;
    } else if (ts_tree_cursor_goto_parent(&cursor)) {
      --depth;
      entering = false;
    } else {
      break;
    }
  }
  ts_tree_cursor_delete(&cursor);
  return found;
}

template <class Piece>
LinePiecesOf<Piece>::LinePiecesOf(const std::vector<std::uint64_t>& starts, std::size_t text_size, std::size_t first,
                                  std::size_t end)
    : starts_(&starts), text_size_(text_size), first_(first), end_(end) {
  // About one piece per four bytes of source: growing from nothing would copy the list a
  // dozen times over on a whole file and touch fresh memory at every step.
  if (line_count() > 0 && first_ < starts.size()) {
    const std::uint64_t to = end_ < starts.size() ? starts[end_] : text_size_;
    const std::size_t expected = static_cast<std::size_t>((to - starts[first_]) / 4 + 16);
    pieces_.reserve(expected);
  }
}

template <class Piece>
void LinePiecesOf<Piece>::add(const CaptureExtent& c) {
  cut_capture(*starts_, text_size_, first_, end_, c, [&](std::size_t i, std::uint64_t cs, std::uint64_t ce) {
    if constexpr (std::is_same_v<Piece, CaptureMark>) {
      // A line of a text tree-sitter parses is shorter than 4 GiB.
      add_on_line(i, CaptureMark{static_cast<std::uint32_t>(cs), static_cast<std::uint32_t>(ce), 0, c.priority,
                                 c.style_id});
    } else {
      add_on_line(i, CaptureSpan{cs, ce, c.priority, c.style});
    }
    return true;
  });
}

template <class Piece>
void LinePiecesOf<Piece>::add_on_line(std::size_t i, const Piece& span) {
  const auto line = static_cast<std::uint32_t>(i);
  if (!pieces_.empty() && line < pieces_.back().line) in_order_ = false;
  pieces_.push_back(span);
  pieces_.back().line = line;
  stale_ = true;
}

template <class Piece>
std::span<const Piece> LinePiecesOf<Piece>::line(std::size_t i) {
  if (stale_) group();
  const std::vector<Piece>& grouped = in_order_ ? pieces_ : grouped_;
  return std::span<const Piece>(grouped).subspan(offsets_[i], offsets_[i + 1] - offsets_[i]);
}

template <class Piece>
void LinePiecesOf<Piece>::group() {
  stale_ = false;
  offsets_.assign(line_count() + 1, 0);
  for (const Piece& p : pieces_) ++offsets_[p.line + 1];
  for (std::size_t l = 1; l < offsets_.size(); ++l) offsets_[l] += offsets_[l - 1];
  // Captures mostly come in line order: then the list is already grouped.
  if (in_order_) return;
  // A counting sort by line: stable, so each line keeps the order its pieces came in.
  grouped_.resize(pieces_.size());
  std::vector<std::uint32_t> next(offsets_.begin(), offsets_.end() - 1);
  for (const Piece& p : pieces_) grouped_[next[p.line]++] = p;
}

template class LinePiecesOf<CaptureSpan>;
template class LinePiecesOf<CaptureMark>;

MarkStream::MarkStream(const std::vector<std::uint64_t>& starts, std::string_view text, std::size_t first,
                       std::size_t end, Lines& out)
    : starts_(starts), text_(text), first_(first), end_(end), out_(out) {}

bool MarkStream::add(const CaptureExtent& c) {
  bool first_piece = true;
  return cut_capture(starts_, text_.size(), first_, end_, c, [&](std::size_t i, std::uint64_t cs, std::uint64_t ce) {
    if (first_piece) {
      if (i < done_) return false;
      flush(i);
      first_piece = false;
    }
    const auto line = static_cast<std::uint32_t>(i);
    if (pending_.size() > head_ && line < pending_.back().line) sorted_ = false;
    pending_.push_back(CaptureMark{static_cast<std::uint32_t>(cs), static_cast<std::uint32_t>(ce), line, c.priority,
                                   c.style_id});
    return true;
  });
}

void MarkStream::flush(std::size_t to) {
  if (to <= done_) return;
  // Pieces out of line order (a capture over many lines, then captures inside it) stay until
  // the end of the window and are put in order once.
  if (!sorted_ && to < line_count()) return;
  if (!sorted_) {
    std::stable_sort(pending_.begin() + static_cast<std::ptrdiff_t>(head_), pending_.end(),
                     [](const CaptureMark& a, const CaptureMark& b) { return a.line < b.line; });
    sorted_ = true;
  }
  for (; done_ < to; ++done_) {
    std::size_t k = head_;
    while (k < pending_.size() && pending_[k].line == done_) ++k;
    const std::size_t l = first_ + done_;
    const std::uint64_t ls = starts_[l];
    const std::uint64_t le = l + 1 < starts_.size() ? starts_[l + 1] - 1 : text_.size();
    flatten_line(text_.substr(ls, le - ls), std::span<const CaptureMark>(pending_).subspan(head_, k - head_), scratch_,
                 out_);
    head_ = k;
  }
  if (head_ == pending_.size()) {
    pending_.clear();
    head_ = 0;
  }
}

namespace {

// Emit(from, to, winner) is called for each run [from, to) of the line in order, with the piece
// that paints it or null where none covers it.

// Pieces in order that do not overlap (each starts at or after the end of the one before) cut
// the line at their own bounds only, each winning its segment: the runs come straight from
// them, with no sort and no contest. False (and nothing emitted) for other pieces.
template <class Piece, class Emit>
bool flatten_in_order(std::string_view line, std::span<const Piece> spans, Emit&& emit) {
  std::uint64_t at = 0;
  for (const Piece& s : spans) {
    if (s.start >= s.end || s.end > line.size()) continue;
    if (s.start < at) return false;
    at = s.end;
  }
  at = 0;
  for (const Piece& s : spans) {
    if (s.start >= s.end || s.end > line.size()) continue;
    if (s.start > at) emit(at, s.start, nullptr);
    emit(s.start, s.end, &s);
    at = s.end;
  }
  if (at < line.size()) emit(at, line.size(), nullptr);
  return true;
}

template <class Piece, class Emit>
void flatten_runs(std::string_view line, std::span<const Piece> spans, FlattenScratch& scratch, Emit&& emit) {
  if (flatten_in_order(line, spans, emit)) return;
  std::vector<std::uint32_t>& kept = scratch.kept;
  std::vector<std::uint64_t>& bounds = scratch.bounds;
  kept.clear();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].start < spans[i].end && spans[i].end <= line.size()) kept.push_back(static_cast<std::uint32_t>(i));
  }
  bounds.assign({0, line.size()});
  for (const std::uint32_t k : kept) {
    bounds.push_back(spans[k].start);
    bounds.push_back(spans[k].end);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const std::uint64_t b0 = bounds[i], b1 = bounds[i + 1];
    const Piece* winner = nullptr;
    for (const std::uint32_t k : kept) {
      const Piece& s = spans[k];
      if (s.start <= b0 && s.end >= b1 && (!winner || s.priority >= winner->priority)) winner = &s;
    }
    emit(b0, b1, winner);
  }
}

}  // namespace

void flatten_line(std::string_view line, std::span<const CaptureSpan> spans, FlattenScratch& scratch,
                  std::vector<StyledSpan>& out) {
  out.clear();
  flatten_runs(line, spans, scratch, [&](std::uint64_t from, std::uint64_t to, const CaptureSpan* winner) {
    out.push_back(StyledSpan{line.substr(from, to - from), winner ? winner->style : HighlightStyle{}});
  });
}

void flatten_line(std::string_view line, std::span<const CaptureMark> marks, FlattenScratch& scratch, Lines& out) {
  out.open_line(line);
  flatten_runs(line, marks, scratch, [&](std::uint64_t, std::uint64_t to, const CaptureMark* winner) {
    out.add_run(static_cast<std::uint32_t>(to), winner ? winner->style : 0);
  });
  out.close_line();
}

std::vector<StyledSpan> flatten_line(std::string_view line, const std::vector<CaptureSpan>& spans) {
  FlattenScratch scratch;
  std::vector<StyledSpan> out;
  flatten_line(line, spans, scratch, out);
  return out;
}

Lines plain_lines(const SyntaxState& state, std::size_t first, std::size_t end) {
  Lines out;
  out.reserve(end > first ? end - first : 0, end > first ? end - first : 0);
  for (std::size_t l = first; l < end; ++l) {
    const std::string_view line = state.line_text(l);
    out.open_line(line);
    out.add_run(static_cast<std::uint32_t>(line.size()), 0);
    out.close_line();
  }
  return out;
}

Lines::Lines() : styles_{HighlightStyle{}} {}

Lines::Runs Lines::operator[](std::size_t i) const {
  if (!replaced_at_.empty() && replaced_at_[i] != 0) {
    const std::vector<StyledSpan>& spans = replaced_[replaced_at_[i] - 1];
    return Runs(spans.data(), spans.size());
  }
  const std::size_t from = i ? lines_[i - 1].runs_end : 0;
  return Runs(lines_[i].text, runs_.data() + from, lines_[i].runs_end - from, styles_.data());
}

void Lines::reserve(std::size_t lines, std::size_t runs) {
  lines_.reserve(lines);
  runs_.reserve(runs);
}

std::uint16_t Lines::style_id(const HighlightStyle& style) {
  const auto hit = std::find(styles_.begin(), styles_.end(), style);
  if (hit != styles_.end()) return static_cast<std::uint16_t>(hit - styles_.begin());
  styles_.push_back(style);
  return static_cast<std::uint16_t>(styles_.size() - 1);
}

void Lines::replace(std::size_t i, std::vector<StyledSpan> runs) {
  if (replaced_at_.empty()) replaced_at_.assign(size(), 0);
  if (replaced_at_[i] != 0) {
    replaced_[replaced_at_[i] - 1] = std::move(runs);
    return;
  }
  replaced_.push_back(std::move(runs));
  replaced_at_[i] = static_cast<std::uint32_t>(replaced_.size());
}

}  // namespace synhl::highlight
