#include "ui/runtime/lower/text_input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "base/utf8.h"
#include "gfx/scene.h"
#include "layout/line_break.h"
#include "runtime/lower/text_window.h"
#include "ui/edit/caret.h"
#include "ui/edit/text_edit.h"
#include "ui/layout/geometry.h"
#include "ui/layout/text.h"

namespace ui::runtime::lower {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr float kCaretWidth = 0.16f;
constexpr float kSelectionAlpha = 0.35f;

using Chars = std::span<const char32_t>;
using Selection = std::optional<std::pair<std::size_t, std::size_t>>;

// What the input shows this frame, and the caret and selection it shows them with.
struct Shown {
  std::u32string chars;  // mask characters for a masked input
  std::size_t caret = 0;
  Selection selection;
};

void put_text(gfx::Scene& scene, std::string text, gfx::Vec2 at, gfx::Rgba colour, gfx::FontId font) {
  gfx::scene::cmd::Text t;
  t.text = std::move(text);
  t.pos = at;
  t.color = colour;
  t.font = font;
  scene.text(std::move(t));
}

std::string utf8_of(Chars chars) {
  std::string out;
  for (char32_t c : chars) base::utf8_append(out, c);
  return out;
}

// A value the input did not produce itself moves the caret to the end and drops the selection.
// The real value is compared (not its mask), the same text edits record.
void adopt_value(UiState& s, ElementId id, std::string_view value, std::size_t count) {
  auto it = s.shown_texts.find(id);
  if (it != s.shown_texts.end() && it->second == value) return;
  s.shown_texts[id] = std::string(value);
  s.carets[id] = count;
  s.anchors.erase(id);
}

Shown shown_of(const UiState& s, ElementId id, const element::TextInputPayload& input) {
  Shown out;
  out.chars = edit::chars_of(input.value);
  if (input.mask) std::fill(out.chars.begin(), out.chars.end(), *input.mask);
  edit::Field f;
  f.text = out.chars;
  auto c = s.carets.find(id);
  f.caret = c == s.carets.end() ? out.chars.size() : static_cast<std::size_t>(std::min<std::uint64_t>(c->second, out.chars.size()));
  if (auto a = s.anchors.find(id); a != s.anchors.end()) f.anchor = static_cast<std::size_t>(std::min<std::uint64_t>(a->second, out.chars.size()));
  out.caret = f.caret;
  out.selection = f.selection();
  return out;
}

TextScroll single_line(const Paint& p, const element::TextInputPayload& input, const Shown& shown, gfx::FontId font) {
  const Theme& theme = p.state.palette;
  const gfx::Rect& r = p.rect;
  const Chars chars = shown.chars;
  const std::size_t n = chars.size();
  const std::size_t c = shown.caret;
  const std::vector<float> pos = char_positions(chars, font);
  const TextWindow w = text_window(pos, c, n, std::fmax(r.w - 4.0f, 1.0f), font);
  const float e = w.first > 0 ? layout::measure_width(kEllipsis, font) : 0.0f;
  auto x_of = [&](std::size_t i) {
    if (w.first == 0) return pos[i];
    if (i == w.first) return 0.0f;
    return pos[i] - pos[w.first + 1] + e;
  };
  const gfx::Vec2 origin{r.x + 2.0f, r.y + (r.h - 1.0f) / 2.0f};
  p.scene.push_clip_rect(r);
  if (shown.selection) {
    const std::size_t s = std::max(shown.selection->first, w.first);
    const std::size_t t = std::min(shown.selection->second, w.end);
    if (s < t) {
      p.scene.fill_rect(gfx::Rect{origin.x + x_of(s), origin.y, x_of(t) - x_of(s), 1.0f},
                        scale_alpha(theme.accent, kSelectionAlpha * p.alpha));
    }
  }
  if (w.first < w.end) {
    if (!input.highlight) {
      put_text(p.scene, collect_window_chars(chars, w.first, w.end, w, n), origin, scale_alpha(theme.text, p.alpha), font);
    } else {
      std::vector<gfx::Rgba> colours(n, theme.text);
      for (const element::ColouredRange& span : (*input.highlight)(utf8_of(chars))) {
        const std::size_t to = std::min<std::size_t>(std::min<std::size_t>(span.end, n), w.end);
        for (std::size_t k = std::max<std::size_t>(span.start, w.first); k < to; ++k) {
          const bool ellipsis = (w.first > 0 && k == w.first) || (w.end < n && k + 1 == w.end);
          if (!ellipsis) colours[k] = span.colour;
        }
      }
      for (std::size_t k = w.first; k < w.end;) {
        std::size_t run = k + 1;
        while (run < w.end && colours[run] == colours[k]) ++run;
        put_text(p.scene, collect_window_chars(chars, k, run, w, n), gfx::Vec2{origin.x + x_of(k), origin.y},
                 scale_alpha(colours[k], p.alpha), font);
        k = run;
      }
    }
  }
  if (p.focused) {
    const float cx = c <= w.first ? 0.0f : x_of(c);
    p.scene.fill_rect(gfx::Rect{origin.x + cx, origin.y, kCaretWidth, 1.0f}, scale_alpha(theme.accent, p.alpha));
  }
  p.scene.pop_clip();
  return TextScroll{w.first, 0, gfx::Vec2{r.x, r.y}};
}

struct Row {
  std::size_t line = 0;        // logical line
  std::size_t line_start = 0;  // its first character in the whole text
  std::size_t a = 0, b = 0;    // [a, b) within the line
};

TextScroll multi_line(const Paint& p, const Shown& shown, gfx::FontId font) {
  const Theme& theme = p.state.palette;
  const gfx::Rect& r = p.rect;
  const Chars chars = shown.chars;
  const edit::LineColumn caret = edit::line_and_column(chars, shown.caret);
  const double whole = std::floor(static_cast<double>(r.h));
  const std::size_t h = whole > 0.0 ? static_cast<std::size_t>(std::fmin(whole, 1e9)) : 0;
  const std::size_t visible_rows = std::max<std::size_t>(h >= 2 ? h - 2 : 0, 1);

  std::vector<Row> rows;
  const float width = std::fmax(r.w - 4.0f, 1.0f);
  for (std::size_t start = 0, line = 0;; ++line) {
    const std::size_t end = edit::line_end(chars, start);
    for (const layout::LineRange& range : *layout::layout_lines(chars.subspan(start, end - start), width, font)) {
      rows.push_back(Row{line, start, range.start, range.end});
    }
    if (end >= chars.size()) break;
    start = end + 1;
  }
  std::size_t v = rows.size() - 1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].line == caret.line && rows[i].a <= caret.column && caret.column <= rows[i].b) {
      v = i;
      break;
    }
  }
  const std::size_t top = v >= visible_rows ? v - (visible_rows - 1) : 0;

  const gfx::Vec2 origin{r.x + 2.0f, r.y + 1.0f};
  p.scene.push_clip_rect(r);
  for (std::size_t i = 0; i < visible_rows && top + i < rows.size(); ++i) {
    const Row& row = rows[top + i];
    const Chars text = chars.subspan(row.line_start + row.a, row.b - row.a);
    const std::vector<float> q = char_positions(text, font);
    const float y = r.y + 1.0f + static_cast<float>(i);
    if (shown.selection) {
      auto clamp = [&](std::size_t at) { return std::clamp(at > row.line_start ? at - row.line_start : 0, row.a, row.b); };
      const std::size_t s = clamp(shown.selection->first);
      const std::size_t e = clamp(shown.selection->second);
      if (s < e) {
        p.scene.fill_rect(gfx::Rect{origin.x + q[s - row.a], y, q[e - row.a] - q[s - row.a], 1.0f},
                          scale_alpha(theme.accent, kSelectionAlpha * p.alpha));
      }
    }
    put_text(p.scene, utf8_of(text), gfx::Vec2{origin.x, y}, scale_alpha(theme.text, p.alpha), font);
  }
  if (p.focused) {
    const Row& row = rows[v];
    const std::vector<float> q = char_positions(chars.subspan(row.line_start + row.a, row.b - row.a), font);
    const std::size_t col = std::min(caret.column > row.a ? caret.column - row.a : 0, row.b - row.a);
    p.scene.fill_rect(gfx::Rect{origin.x + q[col], r.y + 1.0f + static_cast<float>(v - top), kCaretWidth, 1.0f},
                      scale_alpha(theme.accent, p.alpha));
  }
  p.scene.pop_clip();
  return TextScroll{0, top, gfx::Vec2{r.x, r.y}};
}

}  // namespace

std::vector<float> char_positions(std::span<const char32_t> chars, gfx::FontId font) {
  std::vector<float> out;
  out.reserve(chars.size() + 1);
  out.push_back(0.0f);
  for (char32_t c : chars) out.push_back(out.back() + layout::char_width(c, font));
  return out;
}

TextWindow text_window(std::span<const float> positions, std::size_t caret, std::size_t n, float width,
                       gfx::FontId font) {
  const float e = layout::measure_width(kEllipsis, font);
  std::size_t first = 0;
  if (caret > 0) {
    first = caret;
    for (std::size_t i = 0; i < caret; ++i) {
      if (positions[caret] - positions[i] <= width - e) {
        first = i;
        break;
      }
    }
  }
  std::size_t end = caret;
  while (end < n && positions[end + 1] - positions[first] <= width + layout::kFitTolerance) ++end;
  return TextWindow{first, end};
}

std::string collect_window_chars(std::span<const char32_t> chars, std::size_t from, std::size_t to, TextWindow w,
                                 std::size_t n) {
  std::string out;
  for (std::size_t k = from; k < to && k < chars.size(); ++k) {
    if ((w.first > 0 && k == w.first) || (w.end < n && k + 1 == w.end)) {
      out += kEllipsis;
    } else {
      base::utf8_append(out, chars[k]);
    }
  }
  return out;
}

std::optional<TextScroll> paint_text_input(const Paint& p) {
  const auto* input = std::get_if<element::TextInputPayload>(&p.node.kind);
  if (!input) return std::nullopt;
  const Theme& theme = p.state.palette;
  const gfx::Rect& r = p.rect;
  const gfx::FontId font = p.node.style->font.value_or(gfx::FontId{0});
  const float radius = theme.control_radius;
  p.scene.fill_rounded_rect(r, scale_alpha(theme.field, p.alpha), radius);
  if (p.focused) {
    p.scene.rounded_border(gfx::Rect{r.x + 0.2f, r.y + 0.1f, r.w - 0.4f, r.h - 0.2f},
                           scale_alpha(theme.accent, 0.3f * p.alpha), radius);
    p.scene.rounded_border(gfx::Rect{r.x + 0.09f, r.y + 0.05f, r.w - 0.18f, r.h - 0.1f},
                           scale_alpha(theme.accent, p.alpha), radius);
  }
  adopt_value(p.state, p.id, input->value, base::utf8_count(input->value));

  if (input->value.empty() && !input->placeholder.empty()) {
    const gfx::Vec2 at{r.x + 2.0f, r.y + (r.h - 1.0f) / 2.0f};
    p.scene.push_clip_rect(r);
    put_text(p.scene, std::string(input->placeholder), at, scale_alpha(theme.text_muted, p.alpha), font);
    if (p.focused) p.scene.fill_rect(gfx::Rect{at.x, at.y, kCaretWidth, 1.0f}, scale_alpha(theme.accent, p.alpha));
    p.scene.pop_clip();
    return TextScroll{0, 0, gfx::Vec2{r.x, r.y}};
  }
  const Shown shown = shown_of(p.state, p.id, *input);
  return input->multi_line ? multi_line(p, shown, font) : single_line(p, *input, shown, font);
}

}  // namespace ui::runtime::lower
