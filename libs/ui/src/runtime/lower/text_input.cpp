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
#include "ui/edit/shown_text.h"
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

// The caret and the selection the input shows, limited to its text.
struct Marks {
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
// The real value is compared (not its mask), the same text edits record. The body the value
// was shown with last is the same text without reading it; an equal text in another body (the
// application storing what an edit sent it) keeps the caret, and the index and rows worked out
// for that text, so an unchanged value costs nothing a frame, whatever its length.
edit::ShownText& adopt_value(UiState& s, ElementId id, const element::TextInputPayload& input) {
  auto it = s.shown_texts.find(id);
  if (it != s.shown_texts.end()) {
    edit::ShownText& shown = it->second;
    if (!input.shared.empty() && shown.text.same(input.shared)) return shown;
    if (shown.text == input.value) {
      if (!input.shared.empty()) shown.text = input.shared;
      return shown;
    }
  }
  edit::ShownText& shown = s.shown_texts[id];
  shown = edit::ShownText(input.shared.empty() ? edit::SharedText(input.value) : input.shared);
  s.carets[id] = shown.index_of().chars();
  s.anchors.erase(id);
  return shown;
}

Marks marks_of(const UiState& s, ElementId id, std::size_t n) {
  Marks out;
  auto c = s.carets.find(id);
  out.caret = c == s.carets.end() ? n : static_cast<std::size_t>(std::min<std::uint64_t>(c->second, n));
  if (auto a = s.anchors.find(id); a != s.anchors.end()) {
    const std::size_t anchor = static_cast<std::size_t>(std::min<std::uint64_t>(a->second, n));
    if (anchor != out.caret) out.selection = std::pair{std::min(anchor, out.caret), std::max(anchor, out.caret)};
  }
  return out;
}

// Characters [from, to) of the value as the input shows them: the value's own, or the mask.
std::u32string shown_chars(const element::TextInputPayload& input, edit::ShownText& shown, std::size_t from,
                           std::size_t to) {
  if (input.mask) return std::u32string(to - from, *input.mask);
  const std::string_view t = shown.text.view();
  const edit::TextIndex& index = shown.index_of();
  const std::size_t b = index.byte_of(t, from);
  return edit::chars_of(t.substr(b, index.byte_of(t, to) - b));
}

// The whole text as the input shows it, for a highlight function (which colours the whole).
std::string highlight_text(const element::TextInputPayload& input, edit::ShownText& shown) {
  const edit::TextIndex& index = shown.index_of();
  if (input.mask) return utf8_of(std::u32string(index.chars(), *input.mask));
  if (index.valid()) return shown.text.str();
  return base::utf8_lossy(shown.text.view());
}

// Characters [from, to) of the value, read backwards from `to` in growing steps until they are
// wider than `width` (or reach `from`): where a single line's reading starts. Returns the first
// character read.
std::size_t start_of_reach(const element::TextInputPayload& input, edit::ShownText& shown, std::size_t from,
                           std::size_t to, float width, gfx::FontId font) {
  std::size_t lo = to;
  float back = 0.0f;
  for (std::size_t step = 64; lo > from && back <= width; step *= 2) {
    const std::size_t start = lo - from > step ? lo - step : from;
    const std::u32string part = shown_chars(input, shown, start, lo);
    for (std::size_t k = part.size(); k-- > 0 && back <= width;) {
      back += layout::char_width(part[k], font);
      --lo;
    }
  }
  return lo;
}

// A single line shows the characters around its caret. It reads back from the caret only until
// the characters read are wider than the input (the first shown one lies after them), and on
// from the caret only until a character ends a width past it: a long value costs what is shown,
// not its length. Neither side reads more than kLineReach characters; from the start when the
// caret is that near it and the characters before it fit.
TextScroll single_line(const Paint& p, const element::TextInputPayload& input, edit::ShownText& shown,
                       const Marks& m, gfx::FontId font) {
  const Theme& theme = p.state.palette;
  const gfx::Rect& r = p.rect;
  const std::size_t n = shown.index_of().chars();
  const float width = std::fmax(r.w - 4.0f, 1.0f);
  const std::size_t lo = start_of_reach(input, shown, m.caret <= edit::kLineReach ? 0 : m.caret - edit::kLineReach,
                                        m.caret, width, font);
  const std::size_t hi = std::min(n, m.caret + edit::kLineReach);
  std::u32string chars = shown_chars(input, shown, lo, m.caret);
  // Positions up to the caret, then on only until a character ends a width past it: no window
  // holding the caret reaches further. The characters after the caret are read in growing steps.
  std::vector<float> pos = char_positions(chars, font);
  const float caret_x = pos.back();
  for (std::size_t step = 64, read = m.caret; read < hi && pos.back() - caret_x <= width + layout::kFitTolerance;
       step *= 2) {
    const std::size_t to = hi - read > step ? read + step : hi;
    const std::u32string part = shown_chars(input, shown, read, to);
    for (char32_t c : part) {
      chars.push_back(c);
      pos.push_back(pos.back() + layout::char_width(c, font));
      if (pos.back() - caret_x > width + layout::kFitTolerance) break;
    }
    read = to;
  }
  // The window in the read characters; its ends are marked by what lies beyond the read ones.
  const TextWindow local = text_window(pos, m.caret - lo, chars.size(), width, font);
  const TextWindow w{lo + local.first, lo + local.end};
  const float e = w.first > 0 ? layout::measure_width(kEllipsis, font) : 0.0f;
  auto x_of = [&](std::size_t i) {
    if (w.first == 0) return pos[i - lo];
    if (i == w.first) return 0.0f;
    return pos[i - lo] - pos[w.first + 1 - lo] + e;
  };
  auto window_text = [&](std::size_t from, std::size_t to) {
    return collect_window_chars(chars, from - lo, to - lo, w, n, lo);
  };
  const gfx::Vec2 origin{r.x + 2.0f, r.y + (r.h - 1.0f) / 2.0f};
  p.scene.push_clip_rect(r);
  if (m.selection) {
    const std::size_t s = std::max(m.selection->first, w.first);
    const std::size_t t = std::min(m.selection->second, w.end);
    if (s < t) {
      p.scene.fill_rect(gfx::Rect{origin.x + x_of(s), origin.y, x_of(t) - x_of(s), 1.0f},
                        scale_alpha(theme.accent, kSelectionAlpha * p.alpha));
    }
  }
  if (w.first < w.end) {
    if (!input.highlight) {
      put_text(p.scene, window_text(w.first, w.end), origin, scale_alpha(theme.text, p.alpha), font);
    } else {
      std::vector<gfx::Rgba> colours(w.end - w.first, theme.text);
      for (const element::ColouredRange& span : (*input.highlight)(highlight_text(input, shown))) {
        const std::size_t to = std::min<std::size_t>(std::min<std::size_t>(span.end, n), w.end);
        for (std::size_t k = std::max<std::size_t>(span.start, w.first); k < to; ++k) {
          const bool ellipsis = (w.first > 0 && k == w.first) || (w.end < n && k + 1 == w.end);
          if (!ellipsis) colours[k - w.first] = span.colour;
        }
      }
      for (std::size_t k = w.first; k < w.end;) {
        std::size_t run = k + 1;
        while (run < w.end && colours[run - w.first] == colours[k - w.first]) ++run;
        put_text(p.scene, window_text(k, run), gfx::Vec2{origin.x + x_of(k), origin.y},
                 scale_alpha(colours[k - w.first], p.alpha), font);
        k = run;
      }
    }
  }
  if (p.focused) {
    const float cx = m.caret <= w.first ? 0.0f : x_of(m.caret);
    p.scene.fill_rect(gfx::Rect{origin.x + cx, origin.y, kCaretWidth, 1.0f}, scale_alpha(theme.accent, p.alpha));
  }
  p.scene.pop_clip();
  return TextScroll{w.first, 0, gfx::Vec2{r.x, r.y}, shown.text};
}

std::size_t visible_rows_of(const gfx::Rect& r) {
  const double whole = std::floor(static_cast<double>(r.h));
  const std::size_t h = whole > 0.0 ? static_cast<std::size_t>(std::fmin(whole, 1e9)) : 0;
  return std::max<std::size_t>(h >= 2 ? h - 2 : 0, 1);
}

// One visual row as painted: its characters and where each of them ends.
struct PaintedRow {
  std::size_t line_start = 0;  // the first character of its line in the whole text
  std::size_t a = 0, b = 0;    // [a, b) within the line
  std::u32string chars;
  std::vector<float> q;
};

void paint_row(const Paint& p, const PaintedRow& row, std::size_t i, const Marks& m, gfx::FontId font) {
  const Theme& theme = p.state.palette;
  const gfx::Rect& r = p.rect;
  const float y = r.y + 1.0f + static_cast<float>(i);
  if (m.selection) {
    auto clamp = [&](std::size_t at) { return std::clamp(at > row.line_start ? at - row.line_start : 0, row.a, row.b); };
    const std::size_t s = clamp(m.selection->first);
    const std::size_t e = clamp(m.selection->second);
    if (s < e) {
      p.scene.fill_rect(gfx::Rect{r.x + 2.0f + row.q[s - row.a], y, row.q[e - row.a] - row.q[s - row.a], 1.0f},
                        scale_alpha(theme.accent, kSelectionAlpha * p.alpha));
    }
  }
  put_text(p.scene, utf8_of(row.chars), gfx::Vec2{r.x + 2.0f, y}, scale_alpha(theme.text, p.alpha), font);
}

void paint_caret(const Paint& p, const PaintedRow& row, std::size_t i, std::size_t column) {
  const std::size_t col = std::min(column > row.a ? column - row.a : 0, row.b - row.a);
  p.scene.fill_rect(gfx::Rect{p.rect.x + 2.0f + row.q[col], p.rect.y + 1.0f + static_cast<float>(i), kCaretWidth, 1.0f},
                    scale_alpha(p.state.palette.accent, p.alpha));
}

// Several lines show the rows that end with the caret's (or the first rows while the caret is
// on one of them). The rows come from the text's row list, broken once per text and width and
// after an edit only where it changed; a frame reads the characters of the rows it shows.
TextScroll multi_line(const Paint& p, edit::ShownText& shown, const Marks& m, gfx::FontId font) {
  const gfx::Rect& r = p.rect;
  const std::string_view t = shown.text.view();
  const edit::TextIndex& index = shown.index_of();
  const edit::TextRows& rows = shown.rows_at(std::fmax(r.w - 4.0f, 1.0f), font);
  const std::size_t visible_rows = visible_rows_of(r);

  const std::size_t caret_line = index.line_of(index.byte_of(t, m.caret));
  const std::size_t caret_column = m.caret - index.char_of(t, index.line_start(caret_line));
  const std::size_t v = rows.row_in_line(caret_line, caret_column);
  const std::size_t top = v >= visible_rows ? v - (visible_rows - 1) : 0;

  auto painted = [&](std::size_t k) {
    PaintedRow out;
    const std::size_t line = rows.line_of_row(k);
    const edit::TextRows::Row row = rows.row(k);
    out.line_start = index.char_of(t, index.line_start(line));
    out.a = row.start;
    out.b = row.end;
    const std::size_t b0 = index.byte_of(t, out.line_start + row.start);
    out.chars = edit::chars_of(t.substr(b0, index.byte_of(t, out.line_start + row.end) - b0));
    out.q = char_positions(out.chars, font);
    return out;
  };
  p.scene.push_clip_rect(r);
  for (std::size_t i = 0; i < visible_rows && top + i < rows.count(); ++i) paint_row(p, painted(top + i), i, m, font);
  if (p.focused) paint_caret(p, painted(v), v - top, caret_column);
  p.scene.pop_clip();
  return TextScroll{0, top, gfx::Vec2{r.x, r.y}, shown.text};
}

// A masked multi-line input shows mask characters in place of line feeds too: one line, broken
// at the width. (A password is one line; this keeps what such an input always showed.)
TextScroll masked_multi_line(const Paint& p, edit::ShownText& shown, char32_t mask, const Marks& m,
                             gfx::FontId font) {
  const gfx::Rect& r = p.rect;
  const std::u32string chars(shown.index_of().chars(), mask);
  const std::size_t visible_rows = visible_rows_of(r);
  const layout::LineRanges ranges = layout::layout_lines(chars, std::fmax(r.w - 4.0f, 1.0f), font);
  std::size_t v = ranges->size() - 1;
  for (std::size_t i = 0; i < ranges->size(); ++i) {
    if ((*ranges)[i].start <= m.caret && m.caret <= (*ranges)[i].end) {
      v = i;
      break;
    }
  }
  const std::size_t top = v >= visible_rows ? v - (visible_rows - 1) : 0;
  auto painted = [&](std::size_t k) {
    PaintedRow out;
    out.a = (*ranges)[k].start;
    out.b = (*ranges)[k].end;
    out.chars = chars.substr(out.a, out.b - out.a);
    out.q = char_positions(out.chars, font);
    return out;
  };
  p.scene.push_clip_rect(r);
  for (std::size_t i = 0; i < visible_rows && top + i < ranges->size(); ++i) paint_row(p, painted(top + i), i, m, font);
  if (p.focused) paint_caret(p, painted(v), v - top, m.caret);
  p.scene.pop_clip();
  return TextScroll{0, top, gfx::Vec2{r.x, r.y}, shown.text};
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
                                 std::size_t n, std::size_t offset) {
  std::string out;
  for (std::size_t k = from; k < to && k < chars.size(); ++k) {
    const std::size_t at = offset + k;
    if ((w.first > 0 && at == w.first) || (w.end < n && at + 1 == w.end)) {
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
  edit::ShownText& shown = adopt_value(p.state, p.id, *input);

  if (input->value.empty() && !input->placeholder.empty()) {
    const gfx::Vec2 at{r.x + 2.0f, r.y + (r.h - 1.0f) / 2.0f};
    p.scene.push_clip_rect(r);
    put_text(p.scene, std::string(input->placeholder), at, scale_alpha(theme.text_muted, p.alpha), font);
    if (p.focused) p.scene.fill_rect(gfx::Rect{at.x, at.y, kCaretWidth, 1.0f}, scale_alpha(theme.accent, p.alpha));
    p.scene.pop_clip();
    return TextScroll{0, 0, gfx::Vec2{r.x, r.y}, shown.text};
  }
  const Marks m = marks_of(p.state, p.id, shown.index_of().chars());
  if (!input->multi_line) return single_line(p, *input, shown, m, font);
  if (input->mask) return masked_multi_line(p, shown, *input->mask, m, font);
  return multi_line(p, shown, m, font);
}

}  // namespace ui::runtime::lower
