#pragma once
// How text painting places and cuts its lines.
//
//   LineMetrics / line_metrics(s)   line height L (whole cells), glyph height G, top offset D
//   StyledFont / styled_font(...)   the font with its bold/italic variants, or synthetic flags
//   fit_line(line, rect, clip, font, s, goes_on)   the line as it fits the visible width
//   clip_run(run, x, left, right, font, s)     the part of a run inside [left, right)

#include <string>
#include <string_view>

#include "gfx/geom.h"

namespace ui::runtime::lower {

struct LineMetrics {
  float line = 1.0f;   // L: 1 up to scale 1, else ceil(scale)
  float glyph = 1.0f;  // G: max(scale, 1)
  float top = 0.0f;    // D = L - G: glyphs sit at the bottom of the line box
};
LineMetrics line_metrics(float scale);

struct StyledFont {
  gfx::FontId font = 0;
  bool synthetic_bold = false;    // bold asked for, no bold face registered
  bool synthetic_italic = false;  // italic asked for, no italic face registered
};
StyledFont styled_font(gfx::FontId font, bool bold, bool italic);

// goes_on: the line is the head of a longer one (the element kept only that much of its text),
// so it never counts as fitting whole: it is cut, with "…" where there is room for one.
std::string fit_line(std::string_view line, gfx::Rect rect, gfx::Rect clip, gfx::FontId font, float scale,
                     bool goes_on = false);

struct ClippedRun {
  std::string text;  // the characters that lie wholly inside
  float x = 0.0f;    // where the first of them starts
};
ClippedRun clip_run(std::string_view run, float x, float left, float right, gfx::FontId font, float scale);

}  // namespace ui::runtime::lower
