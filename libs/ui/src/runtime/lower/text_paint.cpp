#include "ui/runtime/lower/text_paint.h"

#include <cmath>
#include <cstdint>
#include <variant>

#include "base/utf8.h"
#include "gfx/font.h"
#include "gfx/scene.h"
#include "layout/line_break.h"
#include "runtime/lower/text_lines.h"
#include "ui/layout/geometry.h"
#include "ui/layout/text.h"

namespace ui::runtime::lower {

namespace {
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr std::string_view kEllipsis = "\u2026";
constexpr float kStrikeThickness = 0.08f;  // cell rows

float positive(float s) { return std::fmax(s, kFloatEpsilon); }

gfx::scene::cmd::Text text_command(std::string text, gfx::Vec2 pos, gfx::Rgba colour, float scale,
                                   const StyledFont& f, bool underline, bool muted) {
  gfx::scene::cmd::Text t;
  t.text = std::move(text);
  t.pos = pos;
  t.color = colour;
  t.size = scale;
  t.font = f.font;
  t.bold = f.synthetic_bold;
  t.italic = f.synthetic_italic;
  t.underline = underline;
  t.dim = muted;
  return t;
}
}  // namespace

LineMetrics line_metrics(float scale) {
  const float line = layout::rows_per_line(scale);
  const float glyph = std::fmax(scale, 1.0f);
  return LineMetrics{line, glyph, line - glyph};
}

StyledFont styled_font(gfx::FontId font, bool bold, bool italic) {
  StyledFont out{font, false, false};
  if (bold) {
    if (auto v = gfx::font::bold_variant(out.font)) {
      out.font = *v;
    } else {
      out.synthetic_bold = true;
    }
  }
  if (italic) {
    if (auto v = gfx::font::italic_variant(out.font)) {
      out.font = *v;
    } else {
      out.synthetic_italic = true;
    }
  }
  return out;
}

std::string fit_line(std::string_view line, gfx::Rect rect, gfx::Rect clip, gfx::FontId font, float scale,
                     bool goes_on) {
  // The width from the element's own left edge to where the visible area ends on the right: a
  // line whose start is scrolled out on the left is still drawn from that start, so it is cut
  // only where it leaves the view on the right.
  const float right = std::fmin(rect.x + rect.w, clip.x + clip.w);
  const float available = std::fmax(right - rect.x, 0.0f) / positive(scale);
  if (!goes_on && layout::measure_width(line, font) <= available + layout::kFitTolerance) return std::string(line);
  const float ellipsis = layout::measure_width(kEllipsis, font);
  if (available < 1.0f + ellipsis) return std::string(line.substr(0, layout::fit_prefix(line, available, font)));
  std::string out(line.substr(0, layout::fit_prefix(line, available - ellipsis, font)));
  out += kEllipsis;
  return out;
}

ClippedRun clip_run(std::string_view run, float x, float left, float right, gfx::FontId font, float scale) {
  const float w = layout::measure_width(run, font);
  if (x >= right || left >= x + w * scale) return ClippedRun{{}, x};
  const float skip = std::fmax(left - x, 0.0f) / positive(scale);
  std::size_t first = layout::fit_prefix(run, skip, font);
  // A character that starts left of the visible edge is dropped whole.
  if (skip > layout::measure_width(run.substr(0, first), font) && first < run.size()) {
    first += base::utf8_next(run, first).length;
  }
  const float px = x + scale * layout::measure_width(run.substr(0, first), font);
  const std::string_view rest = run.substr(first);
  const std::size_t keep = layout::fit_prefix(rest, std::fmax(right - px, 0.0f) / positive(scale), font);
  return ClippedRun{std::string(rest.substr(0, keep)), px};
}

void paint_text(const Paint& p) {
  const auto* payload = std::get_if<element::TextPayload>(&p.node.kind);
  if (!payload) return;
  const element::ElementStyle& style = *p.node.style;
  const gfx::Rgba colour = scale_alpha(style.fg.value_or(p.state.palette.text), p.alpha);
  const StyledFont font = styled_font(style.font.value_or(gfx::FontId{0}), style.bold, style.italic);
  const float scale = style.text_scale.value_or(1.0f);
  const LineMetrics m = line_metrics(scale);
  const float clip_bottom = p.clip.y + p.clip.h;

  // Lines go down the element, so once one starts below the clip every later one does too.
  enum class Line : std::uint8_t { Whole, Fitted, CutFitted };
  auto emit = [&](std::size_t i, std::string_view line, Line how) {
    const float y = p.rect.y + static_cast<float>(i) * m.line + m.top;
    if (y >= clip_bottom) return false;
    if (y + m.glyph <= p.clip.y) return true;
    std::string shown = how == Line::Whole ? std::string(line)
                                           : fit_line(line, p.rect, p.clip, font.font, scale, how == Line::CutFitted);
    p.scene.text(text_command(std::move(shown), gfx::Vec2{p.rect.x, y}, colour, scale, font, style.underline,
                              style.muted));
    return true;
  };

  if (payload->wrap) {
    const layout::WrappedLines lines = layout::wrap_to_width(payload->text, p.rect.w / positive(scale), font.font);
    // The lines wholly above the clip are passed over without a look: the first one that
    // reaches into it is found by bisection (lines only go down), so a long text scrolled far
    // costs the lines in view.
    std::size_t first = 0;
    for (std::size_t count = lines->size(); count > 0;) {
      const std::size_t half = count / 2;
      const float y = p.rect.y + static_cast<float>(first + half) * m.line + m.top;
      if (y + m.glyph <= p.clip.y) {
        first += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    for (std::size_t i = first; i < lines->size(); ++i) {
      if (!emit(i, (*lines)[i], Line::Whole)) break;
    }
    return;
  }
  std::string_view rest = payload->text;
  for (std::size_t i = 0;; ++i) {
    const std::size_t feed = rest.find('\n');
    const bool last = feed == std::string_view::npos;
    // The last line of a text the element kept only the head of goes on past what is here.
    if (!emit(i, rest.substr(0, feed), last && payload->cut ? Line::CutFitted : Line::Fitted) || last) break;
    rest.remove_prefix(feed + 1);
  }
}

void paint_rich_text(const Paint& p) {
  const auto* payload = std::get_if<element::RichTextPayload>(&p.node.kind);
  if (!payload) return;
  const element::ElementStyle& style = *p.node.style;
  const float scale = style.text_scale.value_or(1.0f);
  const LineMetrics m = line_metrics(scale);
  const float y = p.rect.y + m.top;
  if (y >= p.clip.y + p.clip.h || y + m.glyph <= p.clip.y || payload->spans.empty()) return;

  const float left = std::fmax(p.rect.x, p.clip.x);
  const float right = std::fmin(p.rect.x + p.rect.w, p.clip.x + p.clip.w);
  const gfx::FontId base_font = style.font.value_or(gfx::FontId{0});
  float x = p.rect.x;
  for (const element::TextSpan& span : payload->spans) {
    const StyledFont font = styled_font(base_font, span.bold || style.bold, span.italic || style.italic);
    const float w = layout::measure_width(span.text, font.font);
    if (x >= right) break;
    ClippedRun part = clip_run(span.text, x, left, right, font.font, scale);
    if (!part.text.empty()) {
      const float part_w = layout::measure_width(part.text, font.font) * scale;
      if (span.background) {
        p.scene.fill_rect(gfx::Rect{part.x, y, part_w, m.glyph}, scale_alpha(*span.background, p.alpha));
      }
      const gfx::Rgba colour = scale_alpha(span.colour.value_or(style.fg.value_or(p.state.palette.text)), p.alpha);
      p.scene.text(text_command(std::move(part.text), gfx::Vec2{part.x, y}, colour, scale, font,
                                span.underline || style.underline, span.muted || style.muted));
      if (span.strikethrough) {
        // The scene's text command has no strike flag: a thin bar across the run's middle.
        p.scene.fill_rect(gfx::Rect{part.x, y + 0.5f * m.glyph - 0.5f * kStrikeThickness, part_w, kStrikeThickness},
                          colour);
      }
    }
    x += w * scale;
  }
}

}  // namespace ui::runtime::lower
