// Greedy word wrapping of a text into line strings. The code font works in whole cells with
// integer comparisons; proportional fonts in fractional cells with the 0.001 tolerance. Both
// keep a paragraph's leading spaces in front of its first word (indented code and JSON stay
// indented) and break a word longer than a line inside it.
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

class CellWrapper {
 public:
  CellWrapper(std::vector<std::string>& out, float w)
      : out_(out), wc_(base::sat_cast<std::uint64_t>(std::floor(w))) {}

  void paragraph(std::string_view p) {
    const Paragraph para(p);
    std::string_view indent = para.indent;
    while (cell_width(indent) > wc_) {
      const std::size_t n = cell_prefix(indent, wc_);
      if (n == 0) break;
      out_.emplace_back(indent.substr(0, n));
      indent = indent.substr(n);
    }
    line_.assign(indent);
    lw_ = cell_width(indent);
    indent_only_ = !para.rest.empty();
    para.for_each_word([&](std::string_view word) { add_word(word); });
    emit();
  }

 private:
  void add_word(std::string_view word) {
    const std::uint64_t c = cell_width(word);
    if (lw_ > 0 && lw_ + (indent_only_ ? 0 : 1) + c > wc_) {
      emit();
    } else if (lw_ > 0 && !indent_only_) {
      line_ += ' ';
      lw_ += 1;
    }
    std::string_view rest = word;
    while (cell_width(rest) + lw_ > wc_) {
      const std::size_t n = cell_prefix(rest, wc_ > lw_ ? wc_ - lw_ : 0);
      if (n == 0) break;  // one character wider than the line: placed unbroken
      line_.append(rest.substr(0, n));
      emit();
      rest = rest.substr(n);
    }
    line_.append(rest);
    lw_ += cell_width(rest);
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
      : out_(out), w_(w), limit_(w + kFitTolerance), font_(font),
        space_(gfx::font::char_advance(U' ', font)) {}

  void paragraph(std::string_view p) {
    const Paragraph para(p);
    std::string_view indent = para.indent;
    while (measure_width(indent, font_) > limit_) {
      const std::size_t n = fit_prefix(indent, w_, font_);
      if (n == 0) break;
      out_.emplace_back(indent.substr(0, n));
      indent = indent.substr(n);
    }
    line_.assign(indent);
    lw_ = measure_width(indent, font_);
    indent_only_ = !para.rest.empty();
    para.for_each_word([&](std::string_view word) { add_word(word); });
    emit();
  }

 private:
  void add_word(std::string_view word) {
    const float ww = measure_width(word, font_);
    if (lw_ > 0.0f && (indent_only_ ? 0.0f : space_) + lw_ + ww > limit_) {
      emit();
    } else if (lw_ > 0.0f && !indent_only_) {
      line_ += ' ';
      lw_ = lw_ + space_;
    }
    std::string_view rest = word;
    if (ww + lw_ > limit_) {
      std::size_t n = fit_prefix(word, w_ - lw_, font_);
      if (n > 0) {
        line_.append(word.substr(0, n));
        emit();
        rest = word.substr(n);
        while (measure_width(rest, font_) > limit_) {
          n = fit_prefix(rest, w_, font_);
          if (n == 0) break;
          out_.emplace_back(rest.substr(0, n));
          rest = rest.substr(n);
        }
      }
    }
    line_.append(rest);
    lw_ = lw_ + measure_width(rest, font_);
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
  FontId font_;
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
