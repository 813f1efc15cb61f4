#include "ui/runtime/lower/selection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "base/floats.h"
#include "base/text.h"
#include "base/utf8.h"
#include "gfx/extract.h"
#include "ui/runtime/clipboard.h"

namespace ui::runtime::lower {
namespace {

using Cell = TextSelection::Cell;
using gfx::scene::GlyphBox;
using gfx::scene::OpaqueRect;

// The inclusive cell range a selection may cover.
struct Limits {
  std::uint64_t first_col = 0, last_col = 0, first_row = 0, last_row = 0;
};

// The last cell index of a bounds edge: max(ceil(far edge), 1) - 1.
std::uint64_t last_index(float origin, float size) {
  return base::sat_u64(base::max_f(std::ceil(origin + size), 1.0f)) - 1;
}

// Whether an opaque rectangle painted after the glyph hides its centre. The rectangles come in
// paint order, so only those from the first one with a greater paint index need a look.
bool hidden(const GlyphBox& g, const std::vector<OpaqueRect>& opaque) {
  auto it = std::upper_bound(opaque.begin(), opaque.end(), g.owner,
                             [](std::uint64_t owner, const OpaqueRect& o) { return owner < o.index; });
  const float cx = (g.x0 + g.x1) * 0.5f;
  const float cy = g.y + 0.5f;
  for (; it != opaque.end(); ++it) {
    const gfx::Rect& r = it->rect;
    if (cx >= r.x && cx < r.x + r.w && cy >= r.y && cy < r.y + r.h) return true;
  }
  return false;
}

// One row's line text: gaps between glyphs become spaces counted from the column the line
// starts at; trailing white space is cut.
std::string line_text(const std::vector<const GlyphBox*>& glyphs, std::uint64_t c0) {
  std::string line;
  float n_edge = static_cast<float>(c0);
  for (const GlyphBox* g : glyphs) {
    const float gap = base::round_half_away(std::floor(g->x0) - n_edge);
    if (gap > 0.0f) line.append(base::sat_size(gap), ' ');
    base::utf8_append(line, g->ch);
    n_edge = base::max_f(n_edge, g->x1);
  }
  line.resize(base::trim_white_space_end(line).size());
  return line;
}

// The row's highlight, from the first glyph to the last one that is not a plain space; none
// for a row of spaces only.
std::optional<gfx::Rect> highlight(const std::vector<const GlyphBox*>& glyphs) {
  auto last = std::find_if(glyphs.rbegin(), glyphs.rend(), [](const GlyphBox* g) { return g->ch != U' '; });
  if (last == glyphs.rend()) return std::nullopt;
  float top = std::numeric_limits<float>::infinity();
  float bottom = -std::numeric_limits<float>::infinity();
  for (const GlyphBox* g : glyphs) {
    top = base::min_f(top, g->y);
    bottom = base::max_f(bottom, g->y);
  }
  const float x = glyphs.front()->x0;
  return gfx::Rect{x, top, (*last)->x1 - x, (bottom + 1.0f) - top};
}

}  // namespace

SelectionResult select_screen_text(const gfx::Scene& scene, std::uint64_t columns, std::uint64_t rows,
                                   const TextSelection& selection) {
  // Start is the position nearer the top, on one row the one further left.
  Cell start = selection.from;
  Cell end = selection.to;
  if (end.row < start.row || (end.row == start.row && end.col < start.col)) std::swap(start, end);
  if (columns == 0 || start.row >= rows) return {};

  Limits lim{0, columns - 1, 0, rows - 1};
  if (const auto& b = selection.bounds) {
    lim.first_col = base::sat_u64(base::max_f(b->x, 0.0f));
    lim.last_col = std::min(last_index(b->x, b->w), columns - 1);
    lim.first_row = base::sat_u64(base::max_f(b->y, 0.0f));
    lim.last_row = std::min(last_index(b->y, b->h), rows - 1);
    if (end.row < lim.first_row) return {};
  }
  if (start.row > lim.last_row || lim.first_col > lim.last_col) return {};

  const std::uint64_t row_lo = std::max(start.row, lim.first_row);
  const std::uint64_t row_hi = std::min(end.row, lim.last_row);
  start.col = std::min(start.col, columns - 1);
  end.col = std::min(end.col, columns - 1);

  const auto to_u32 = [](std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
  };
  const gfx::scene::TextCollector found =
      gfx::scene::extract_text(std::span<const gfx::SceneCmd>(scene.commands), to_u32(columns), to_u32(rows));

  // The visible glyphs of the selected rows, bucketed by row in paint order.
  std::vector<std::vector<const GlyphBox*>> by_row(row_hi - row_lo + 1);
  for (const GlyphBox& g : found.boxes) {
    if (g.line < row_lo || g.line > row_hi || hidden(g, found.opaque)) continue;
    by_row[g.line - row_lo].push_back(&g);
  }

  SelectionResult out;
  for (std::uint64_t r = row_lo; r <= row_hi; ++r) {
    if (r != row_lo) out.text.push_back('\n');
    const std::uint64_t c0 =
        std::clamp(r == start.row ? start.col : std::uint64_t{0}, lim.first_col, lim.last_col);
    const std::uint64_t c1 = std::clamp(r == end.row ? end.col : columns - 1, lim.first_col, lim.last_col);
    if (c1 < c0) continue;

    const float left = static_cast<float>(c0);
    const float right = static_cast<float>(c1) + 1.0f;
    std::vector<const GlyphBox*> glyphs;
    for (const GlyphBox* g : by_row[r - row_lo]) {
      if (g->x1 > left && g->x0 < right) glyphs.push_back(g);
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const GlyphBox* a, const GlyphBox* b) { return a->x0 < b->x0; });

    out.text += line_text(glyphs, c0);
    if (auto h = highlight(glyphs)) out.highlights.push_back(*h);
  }

  if (base::trim_white_space(out.text).empty()) return {};
  return out;
}

void paint_screen_selection(UiState& s, gfx::Scene& scene, std::uint64_t columns, std::uint64_t rows,
                            const ClipboardWrite& write) {
  s.selected_text.reset();
  if (!s.selection) {
    s.copy_requested = false;
    return;
  }
  SelectionResult result = select_screen_text(scene, columns, rows, *s.selection);

  gfx::Rgba tint = s.palette.accent;
  tint.a *= 0.35f;
  for (const gfx::Rect& h : result.highlights) scene.fill_rect(h, tint);
  if (!result.text.empty()) s.selected_text = std::move(result.text);

  const bool copy = std::exchange(s.copy_requested, false);
  if (!copy || !s.selected_text) return;
  const base::Status done = write ? write(*s.selected_text) : clipboard::set_text(*s.selected_text);
  if (!done.ok()) {
    // The selection and its text stay, so the user can simply try again; saying so once is
    // enough, a clipboard held by another program tends to stay held.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
      std::fprintf(stderr, "ui: copying the selected text failed: %s\n", done.error().c_str());
    }
  }
}

}  // namespace ui::runtime::lower
