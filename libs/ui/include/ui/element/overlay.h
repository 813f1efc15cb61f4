#pragma once
// Ready-made overlay compositions, one per message type; they attach no handlers, so what an
// overlay does with input is up to the content and the caller's handlers.
//
//   modal(arena, theme, id, fixed_top, top, content)   dimmed backdrop (id (id, "scrim")) holding
//        the panel (id `id`) centred horizontally: `top` cells below the top edge when
//        fixed_top, else at a third of the free height (free space split 1 : 2)
//   overlay_row(arena, theme, title, detail1, detail2, selected)   a 1.5-cell list row
//   activity_bar(arena, theme, t, width)    an indeterminate bar: a segment gliding left to
//        right once every 1/0.9 s, easing in and out
//   spinner(arena, theme, s)                a spinner canvas 2s wide and s tall (square on screen)
//   spinner_metrics(size)                   (radius, stroke) of the spinner for a side

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "ui/element/element.h"
#include "ui/paint/paint.h"
#include "ui/runtime/theme.h"

namespace ui::element {

using paint::spinner_metrics;

inline constexpr float kOverlayRowHeight = 1.5f;  // in both densities

template <class Msg>
Element<Msg> modal(Arena& arena, const runtime::Theme& theme, std::string_view id, bool fixed_top, float top,
                   Element<Msg> content) {
  Element<Msg> panel = column<Msg>(arena).child(std::move(content)).id(id).transition(0.18f).slide_from({0.0f, 1.5f});
  auto flex_spacer = [&arena] { return spacer<Msg>(arena).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)); };
  Element<Msg> middle = row<Msg>(arena).child(flex_spacer()).child(std::move(panel)).child(flex_spacer());
  return column<Msg>(arena)
      .id2(id, "scrim")
      .bg(theme.shadow)
      .transition(0.12f)
      .child(spacer<Msg>(arena).width(SizeSpec::flex(1)).height(fixed_top ? SizeSpec::fixed(top) : SizeSpec::flex(1)))
      .child(std::move(middle))
      .child(spacer<Msg>(arena).width(SizeSpec::flex(1)).height(SizeSpec::flex(fixed_top ? 1 : 2)));
}

template <class Msg>
Element<Msg> overlay_row(Arena& arena, const runtime::Theme& theme, std::string_view title, std::string detail1,
                         std::string detail2, bool selected) {
  Element<Msg> title_text = text<Msg>(arena, title).width(SizeSpec::content()).height(SizeSpec::fixed(1));
  if (selected) title_text = std::move(title_text).fg(theme.accent).bold();
  Element<Msg> r = row<Msg>(arena)
                       .height(SizeSpec::fixed(kOverlayRowHeight))
                       .padding(Padding{0, 1, 0, 1})
                       .gap(1)
                       .cross_align(CrossAlign::Centre)
                       .child(std::move(title_text));
  if (!detail1.empty()) {
    r = std::move(r).child(text<Msg>(arena, detail1).fg(theme.text_muted).width(SizeSpec::flex(1)));
  } else {
    r = std::move(r).child(spacer<Msg>(arena).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)));
  }
  if (!detail2.empty()) r = std::move(r).child(text<Msg>(arena, detail2).fg(theme.text_muted));
  if (selected) r = std::move(r).bg(theme.card).radius(theme.control_radius);
  return r;
}

// The activity bar's width (at least 8), segment width and lead spacer width at time t.
struct ActivityBarGeometry {
  float width = 0.0f;
  float segment = 0.0f;
  float lead = 0.0f;
};
inline ActivityBarGeometry activity_bar_geometry(float t, float width) {
  ActivityBarGeometry g;
  g.width = std::fmax(width, 8.0f);
  g.segment = std::fmax(0.28f * g.width, 4.0f);
  const float x = 0.9f * t;
  const float f = x - std::floor(x);
  const float e = f * f * (3.0f - 2.0f * f);
  g.lead = (g.width - g.segment) * e;
  if (std::isnan(g.lead)) g.lead = 0.0f;  // a time that is not a number shows the segment at rest
  return g;
}

template <class Msg>
Element<Msg> activity_bar(Arena& arena, const runtime::Theme& theme, float t, float width) {
  const ActivityBarGeometry g = activity_bar_geometry(t, width);
  return row<Msg>(arena)
      .width(SizeSpec::fixed(g.width))
      .height(SizeSpec::fixed(0.35f))
      .bg(theme.card)
      .radius(theme.control_radius)
      .child(spacer<Msg>(arena).width(SizeSpec::fixed(g.lead)).height(SizeSpec::flex(1)))
      .child(row<Msg>(arena)
                 .width(SizeSpec::fixed(g.segment))
                 .height(SizeSpec::flex(1))
                 .bg(theme.accent)
                 .radius(theme.control_radius))
      .child(spacer<Msg>(arena).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)));
}

template <class Msg>
Element<Msg> spinner(Arena& arena, const runtime::Theme& theme, float s) {
  return canvas<Msg>(arena, paint::spinner(theme.raised, theme.accent))
      .still(false)
      .width(SizeSpec::fixed(2.0f * s))
      .height(SizeSpec::fixed(s));
}

}  // namespace ui::element
