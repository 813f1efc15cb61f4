// Greedy word wrapping of a text into line strings. The code font works in whole cells with
// integer comparisons; proportional fonts in fractional cells with the 0.001 tolerance. Both
// keep a paragraph's leading spaces in front of its first word (indented code and JSON stay
// indented) and break a word longer than a line inside it.
//
// One pass over the text: every character is measured once for its word's width and once more
// while the word is cut into lines, and the character at which a line ends once again as the
// next line's first. Widths are running sums in text order, the sums measure_width and
// fit_prefix take, so the lines are the ones those measurements give; nothing is stored in the
// text caches but the finished lines. Since advances are never negative, a run is wider than a
// line exactly when one of its prefixes is, which is what lets one walk both find the cut and
// decide that a cut is needed.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/floats.h"
#include "gfx/font.h"
#include "layout/line_break.h"
#include "layout/text_cache.h"
#include "layout/text_walk.h"
#include "ui/layout/geometry.h"
#include "ui/layout/text.h"

namespace ui::layout {
namespace {

// One paragraph cut into its indent (leading U+0020s) and the words after it. Words are the
// pieces between single spaces, so k spaces between two words give k - 1 empty words, each of
// width 0 and each worth one space when the line has room.
struct Paragraph {
  std::string_view indent;
  std::string_view rest;  // empty: no words follow the indent

  explicit Paragraph(std::string_view p) {
    const std::size_t n = std::min(p.find_first_not_of(' '), p.size());
    indent = p.substr(0, n);
    rest = p.substr(n);
  }
  template <class F>
  void for_each_word(F&& f) const {
    if (!rest.empty()) for_each_piece(rest, ' ', f);
  }
};

// The longest prefix of at most `limit` cells, and its cells.
struct CellFit {
  std::size_t bytes = 0;
  std::uint64_t cells = 0;
};
CellFit fit_cells(std::string_view text, std::uint64_t limit) {
  std::uint64_t cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    std::uint64_t c = 1;
    if (!is_ascii(text[i])) {
      const base::Utf8Step st = base::utf8_next(text, i);
      c = char_cells(st.scalar);
      length = st.length;
    }
    if (cells + c > limit) return {i, cells};
    cells += c;
    i += length;
  }
  return {text.size(), cells};
}

class CellWrapper {
 public:
  CellWrapper(std::vector<std::string>& out, float w)
      : out_(out), wc_(base::sat_cast<std::uint64_t>(std::floor(w))) {}

  void paragraph(std::string_view p) {
    const Paragraph para(p);
    std::string_view indent = para.indent;
    lw_ = cut_whole_lines(indent);
    line_.assign(indent);
    indent_only_ = !para.rest.empty();
    para.for_each_word([&](std::string_view word) { add_word(word); });
    emit();
  }

 private:
  // While the run is wider than a line, its longest prefix that fits becomes a line of its own
  // (a first character wider than the line stops that: the rest stays unbroken). Gives the
  // cells of what is left of the run.
  std::uint64_t cut_whole_lines(std::string_view& run) {
    for (;;) {
      const CellFit fit = fit_cells(run, wc_);
      if (fit.bytes == run.size()) return fit.cells;
      if (fit.bytes == 0) return cell_width(run);
      out_.emplace_back(run.substr(0, fit.bytes));
      run.remove_prefix(fit.bytes);
    }
  }

  void add_word(std::string_view word) {
    const std::uint64_t c = cell_width(word);
    if (lw_ > 0 && lw_ + (indent_only_ ? 0 : 1) + c > wc_) {
      emit();
    } else if (lw_ > 0 && !indent_only_) {
      line_ += ' ';
      lw_ += 1;
    }
    std::string_view rest = word;
    std::uint64_t rest_cells = c;
    if (c + lw_ > wc_) {
      // The line's room first; after that every line is a whole one.
      const std::size_t n = fit_cells(word, wc_ > lw_ ? wc_ - lw_ : 0).bytes;
      if (n > 0) {
        line_.append(word.substr(0, n));
        emit();
        rest = word.substr(n);
        rest_cells = cut_whole_lines(rest);
      }
    }
    line_.append(rest);
    lw_ += rest_cells;
    indent_only_ = false;
  }

  void emit() {
    out_.push_back(std::move(line_));
    line_.clear();
    lw_ = 0;
  }

  std::vector<std::string>& out_;
  std::uint64_t wc_;
  std::string line_;
  std::uint64_t lw_ = 0;
  bool indent_only_ = false;
};

class ProportionalWrapper {
 public:
  ProportionalWrapper(std::vector<std::string>& out, float w, FontId font)
      : out_(out), w_(w), limit_(w + kFitTolerance), advance_(font), space_(gfx::font::char_advance(U' ', font)) {}

  void paragraph(std::string_view p) {
    const Paragraph para(p);
    std::string_view indent = para.indent;
    lw_ = cut_whole_lines(indent);
    line_.assign(indent);
    indent_only_ = !para.rest.empty();
    para.for_each_word([&](std::string_view word) { add_word(word); });
    emit();
  }

 private:
  // measure_width: the advances summed in text order from -0.0.
  float width(std::string_view text) {
    float sum = -0.0f;
    for_each_char(text, [&](char32_t c, std::size_t, std::size_t) { sum += advance_(c); });
    return sum;
  }

  // fit_prefix with the limit already made (width + tolerance): the longest prefix whose
  // characters' right edges, summed from 0, are all within it. `right` gets its width.
  std::size_t fit(std::string_view text, float limit, float& right) {
    right = 0.0f;
    for (std::size_t i = 0; i < text.size();) {
      const base::Utf8Step st = base::utf8_next(text, i);
      const float edge = right + advance_(st.scalar);
      if (!(edge <= limit)) return i;
      right = edge;
      i += st.length;
    }
    return text.size();
  }

  // As CellWrapper's: whole lines cut off the run while it is wider than a line; gives the
  // width of what is left.
  float cut_whole_lines(std::string_view& run) {
    for (;;) {
      float right = 0.0f;
      const std::size_t n = fit(run, limit_, right);
      if (n == run.size()) return run.empty() ? -0.0f : right;
      if (n == 0) return width(run);
      out_.emplace_back(run.substr(0, n));
      run.remove_prefix(n);
    }
  }

  void add_word(std::string_view word) {
    const float ww = width(word);
    if (lw_ > 0.0f && (indent_only_ ? 0.0f : space_) + lw_ + ww > limit_) {
      emit();
    } else if (lw_ > 0.0f && !indent_only_) {
      line_ += ' ';
      lw_ = lw_ + space_;
    }
    std::string_view rest = word;
    float rest_w = ww;
    if (ww + lw_ > limit_) {
      float right = 0.0f;
      const std::size_t n = fit(word, (w_ - lw_) + kFitTolerance, right);
      if (n > 0) {
        line_.append(word.substr(0, n));
        emit();
        rest = word.substr(n);
        rest_w = cut_whole_lines(rest);
      }
    }
    line_.append(rest);
    lw_ = lw_ + rest_w;
    indent_only_ = false;
  }

  void emit() {
    out_.push_back(std::move(line_));
    line_.clear();
    lw_ = 0.0f;
  }

  std::vector<std::string>& out_;
  float w_;
  float limit_;
  AdvanceTable advance_;
  float space_;
  std::string line_;
  float lw_ = 0.0f;
  bool indent_only_ = false;
};

WrappedLines compute_lines(std::string_view text, float width, FontId font) {
  auto lines = std::make_shared<std::vector<std::string>>();
  const float w = std::fmax(width, 1.0f);  // NaN gives 1
  if (font == 0) {
    CellWrapper wrapper(*lines, w);
    for_each_piece(text, '\n', [&](std::string_view p) { wrapper.paragraph(p); });
  } else {
    ProportionalWrapper wrapper(*lines, w, font);
    for_each_piece(text, '\n', [&](std::string_view p) { wrapper.paragraph(p); });
  }
  return lines;
}

}  // namespace

WrappedLines wrap_to_width(std::string_view text, float width, FontId font) {
  return text_caches().lines.get_or_compute(text_key(text, width, font),
                                            [&] { return compute_lines(text, width, font); });
}

}  // namespace ui::layout
