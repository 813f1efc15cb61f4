/*
 * Brings the UI state up to date around a build. Before painting, the window's input is turned
 * into coordinates inside the insets, the clock is advanced, and layout state is dropped when the
 * viewport's size in whole cells changes. Afterwards the set of painted ids decides which focus,
 * hover and per-element state lives on, and becomes the set the next build looks back on.
 */
#include "ui/runtime/frame_build.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "base/floats.h"
#include "ui/runtime/focus.h"

namespace ui::runtime {

bool has_insets(const gfx::window::Insets& in) {
  return !(in.left == 0.0f && in.top == 0.0f && in.right == 0.0f && in.bottom == 0.0f);
}

FrameContext frame_context(const gfx::window::FrameInput& input, std::vector<gfx::window::InputEvent>& shifted) {
  FrameContext ctx{.viewport = input.viewport,
                   .time = input.time,
                   .cell_size = std::nullopt,
                   .events = input.events,
                   .last_timings = input.last_timings,
                   .focused = input.focused};
  if (input.pixel_output) ctx.cell_size = input.cell_size;
  const gfx::window::Insets& in = input.insets;
  if (!has_insets(in)) return ctx;

  // The input is const, so positions are moved in the caller's buffer: with insets left 2 and top
  // 1, an event at (10, 5) becomes (8, 4).
  shifted.assign(input.events.begin(), input.events.end());
  for (gfx::window::InputEvent& e : shifted) {
    std::visit(
        [&](auto& ev) {
          if constexpr (requires { ev.pos; }) ev.pos = gfx::Vec2{ev.pos.x - in.left, ev.pos.y - in.top};
        },
        e);
  }
  ctx.events = shifted;
  // fmax drops a NaN difference, giving 1.
  ctx.viewport = {base::max_f(input.viewport.x - in.left - in.right, 1.0f),
                  base::max_f(input.viewport.y - in.top - in.bottom, 1.0f)};
  return ctx;
}

// Run before painting: painters raise animate_until and set continuous_redraw, and a later reset
// would lose their requests. A clock that steps back gives a step of 0.
void advance_clock(UiState& s, double now) {
  s.now = now;
  // fmax drops a NaN difference: a NaN time gives 0, never a NaN step.
  s.frame_dt = static_cast<float>(std::fmin(std::fmax(now - s.last_build_time, 0.0), kMaxFrameDt));
  s.last_build_time = now;
  s.animate_until = -std::numeric_limits<double>::infinity();
  s.continuous_redraw = false;
}

std::pair<std::uint64_t, std::uint64_t> whole_cells(gfx::Vec2 viewport) {
  return {base::sat_u64(viewport.x), base::sat_u64(viewport.y)};
}

// Returns whether the whole cell counts changed; a smaller resize keeps the selection and the
// layout memo.
bool fit_viewport_cells(UiState& s, gfx::Vec2 viewport) {
  const std::pair<std::uint64_t, std::uint64_t> cells = whole_cells(viewport);
  if (s.layout_cells == cells) return false;
  s.layout_cells = cells;
  s.selection.reset();
  s.layout_memo.clear();
  return true;
}

void keep_what_was_painted(UiState& s, IdSet& seen, FocusGuards& guards) {
  // Focus goes first, because it may look up the origin of an element that is gone, which the
  // pruning below erases.
  keep_focus(s, seen, guards);
  if (s.pressed && !seen.contains(*s.pressed)) s.pressed.reset();
  if (s.hovered && !seen.contains(*s.hovered)) s.hovered.reset();

  auto prune = [&](auto& map) { std::erase_if(map, [&](const auto& entry) { return !seen.contains(entry.first); }); };
  prune(s.appear_starts);
  prune(s.hover_amounts);
  prune(s.scroll_targets);
  prune(s.scroll_velocities);
  prune(s.scroll_max);
  prune(s.rect_transitions);
  prune(s.carets);
  prune(s.anchors);
  prune(s.shown_texts);
  prune(s.focus_tokens);
  prune(s.focus_origins);
  prune(s.scroll_offsets);
  prune(s.notified_scroll);
  // scrolled_now belongs to dispatch (emptied per input event); exit ghosts expire by time.

  std::swap(s.seen_ids, seen);
  seen.clear();
}

}  // namespace ui::runtime
