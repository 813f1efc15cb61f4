/*
 * Wraps text in stages: it splits the text at newlines, cuts each paragraph's leading spaces on
 * their own, then adds the words after them one by one to an open line. Font 0 counts whole cells
 * in integers; other fonts add up floats and allow kFitTolerance over the width. Both paths append
 * to one shared list and end a paragraph by emitting the open line, so an empty paragraph still
 * gives an empty line.
 */
#pragma once
// Greedy wrapping written straight from its rules, as the line breaker was first built: it
// measures the rest of a word again for every line it cuts. The tests compare the breakers'
// lines with it; the wrap benchmark times it beside them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/floats.h"
#include "gfx/font.h"
#include "layout/line_break.h"
#include "layout/text_walk.h"
#include "ui/layout/text.h"

namespace ui::layout::reference {

using Lines = std::vector<std::string>;

struct Paragraph {
  std::string_view indent;
  std::string_view rest;
  explicit Paragraph(std::string_view p) {
    // For an empty or all-space paragraph the search gives npos, which min turns into the full
    // size, so the rest is empty. "  ab" gives n = 2.
    const std::size_t n = std::min(p.find_first_not_of(' '), p.size());
    indent = p.substr(0, n);
    rest = p.substr(n);
  }
};

inline void ref_cell_paragraph(Lines& out, std::uint64_t wc, std::string_view p) {
  const Paragraph para(p);
  std::string_view indent = para.indent;
  while (cell_width(indent) > wc) {
    const std::size_t n = cell_prefix(indent, wc);
    if (n == 0) break;
    out.emplace_back(indent.substr(0, n));
    indent = indent.substr(n);
  }
  std::string line(indent);
  std::uint64_t lw = cell_width(indent);
  // While this holds, the line has at most the indent, whose spaces already stand before the first
  // word, so no separating space is counted or added.
  bool indent_only = !para.rest.empty();
  auto emit = [&] {
    out.push_back(std::move(line));
    line.clear();
    lw = 0;
  };
  if (!para.rest.empty()) {
    for_each_piece(para.rest, ' ', [&](std::string_view word) {
      const std::uint64_t c = cell_width(word);
      if (lw > 0 && lw + (indent_only ? 0 : 1) + c > wc) {
        emit();
      } else if (lw > 0 && !indent_only) {
        line += ' ';
        lw += 1;
      }
      std::string_view rest = word;
      while (cell_width(rest) + lw > wc) {
        // Both counts are unsigned, so the comparison keeps the difference from wrapping round.
        // Twelve one-cell characters at wc = 5 give two lines of 5 and leave 2 on the open line.
        const std::size_t n = cell_prefix(rest, wc > lw ? wc - lw : 0);
        // Not even one character fits: without the break the loop would repeat with the same rest.
        if (n == 0) break;
        line.append(rest.substr(0, n));
        emit();
        rest = rest.substr(n);
      }
      line.append(rest);
      lw += cell_width(rest);
      indent_only = false;
    });
  }
  emit();
}

inline void ref_proportional_paragraph(Lines& out, float w, FontId font, std::string_view p) {
  const float limit = w + kFitTolerance;
  const float space = gfx::font::char_advance(U' ', font);
  const Paragraph para(p);
  std::string_view indent = para.indent;
  while (measure_width(indent, font) > limit) {
    const std::size_t n = fit_prefix(indent, w, font);
    if (n == 0) break;
    out.emplace_back(indent.substr(0, n));
    indent = indent.substr(n);
  }
  std::string line(indent);
  float lw = measure_width(indent, font);
  bool indent_only = !para.rest.empty();
  auto emit = [&] {
    out.push_back(std::move(line));
    line.clear();
    lw = 0.0f;
  };
  if (!para.rest.empty()) {
    for_each_piece(para.rest, ' ', [&](std::string_view word) {
      const float ww = measure_width(word, font);
      // Float sums depend on the order of the additions; another order could put a width at the
      // very limit on its other side.
      if (lw > 0.0f && (indent_only ? 0.0f : space) + lw + ww > limit) {
        emit();
      } else if (lw > 0.0f && !indent_only) {
        line += ' ';
        lw = lw + space;
      }
      std::string_view rest = word;
      if (ww + lw > limit) {
        std::size_t n = fit_prefix(word, w - lw, font);
        if (n > 0) {
          line.append(word.substr(0, n));
          emit();
          rest = word.substr(n);
          while (measure_width(rest, font) > limit) {
            n = fit_prefix(rest, w, font);
            if (n == 0) break;
            out.emplace_back(rest.substr(0, n));
            rest = rest.substr(n);
          }
        }
      }
      line.append(rest);
      lw = lw + measure_width(rest, font);
      indent_only = false;
    });
  }
  emit();
}

inline Lines ref_wrap(std::string_view text, float width, FontId font) {
  Lines out;
  // Zero, negative and NaN widths become 1, as fmax returns the other operand for NaN.
  const float w = std::fmax(width, 1.0f);
  for_each_piece(text, '\n', [&](std::string_view p) {
    if (font == 0) {
      ref_cell_paragraph(out, base::sat_cast<std::uint64_t>(std::floor(w)), p);
    } else {
      ref_proportional_paragraph(out, w, font, p);
    }
  });
  return out;
}

}  // namespace ui::layout::reference
