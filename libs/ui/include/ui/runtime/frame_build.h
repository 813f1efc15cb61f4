#pragma once
// The message-free parts of a frame: its context, and the steps of a build around layout and
// lowering (Runtime<A>::build_frame runs them in this order).
//
//   FrameContext                       the frame as everything below the window sees it
//   frame_context(input, scratch)      the window's input with the content insets taken out
//   advance_clock(state, now)          now, frame_dt (0 to 0.1 s), last build time; clears the
//                                      animation marks painting sets again
//   fit_viewport_cells(state, vp)      the whole-cell viewport; true when it changed, which
//                                      drops the layout memo and the screen selection
//   keep_what_was_painted(state, seen, guards)   focus upkeep (focus.h), pressed and hovered,
//                                      and every per-element map pruned to the ids this build
//                                      painted
//
// Per-element state (scroll position, caret, hover fade, transition, focus token, announced
// scroll metrics) therefore lives exactly as long as its element keeps appearing in consecutive
// builds: one build without the element discards it.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "gfx/frame_source.h"
#include "gfx/geom.h"
#include "gfx/input.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

// The frame as dispatch, the view, layout and lowering see it (never the window's input itself).
struct FrameContext {
  gfx::Vec2 viewport{};                                // cells, reduced by the insets
  double time = 0.0;                                   // seconds since start
  std::optional<gfx::Vec2> cell_size{};                // device pixels a cell; none: no pixel grid
  std::span<const gfx::window::InputEvent> events{};  // oldest first, moved by the insets
  std::optional<gfx::window::FrameTimings> last_timings{};
  bool focused = true;  // the window has the keyboard focus

  // Without a pixel grid, centring snaps to whole cells.
  bool snap() const { return !cell_size; }
};

// Whether any inset differs from 0 (a NaN does).
bool has_insets(const gfx::window::Insets& insets);

// The context of the window's input. With insets, the pointer, secondary-click and wheel events
// are copied into `shifted` moved by (-left, -top), and the viewport shrinks by the insets, to
// no less than one cell each way; time, timings and focus are copied. The cell size is present
// when the window draws pixels. Valid while `input` and `shifted` are.
FrameContext frame_context(const gfx::window::FrameInput& input, std::vector<gfx::window::InputEvent>& shifted);

inline constexpr double kMaxFrameDt = 0.1;  // seconds; a longer pause must not make animations jump

// `now` becomes the build's time; frame_dt the seconds since the previous build, between 0
// (time went backwards) and 0.1. animate_until goes to -inf and continuous_redraw to false:
// painting raises them again for whatever still moves.
void advance_clock(UiState& state, double now);

// The viewport in whole cells (truncated; negative and NaN give 0, too large the maximum).
std::pair<std::uint64_t, std::uint64_t> whole_cells(gfx::Vec2 viewport);

// Records the whole-cell viewport. When it differs from the last build's, the screen selection
// and the layout memo are cleared and the result is true (the caller clears what else depends
// on the size); a change by less than a whole cell keeps everything.
bool fit_viewport_cells(UiState& state, gfx::Vec2 viewport);

// After lowering, with `seen` the ids this build painted and `guards` its guarded elements:
// - the focus upkeep of keep_focus (focus.h): a focused element still present moves to the end
//   of focus_history (once, at most 16 kept); one that is gone hands focus back to where a
//   question took it from, or to the most recently focused element still present, or to
//   nothing, the history emptied on the way; no restore lands on a guarded element, and a
//   guarded element out of sight hands the focus to its safe element;
// - pressed and hovered are dropped when their element is gone;
// - every per-element map (focus_origins included) loses the entries of elements not painted;
// - seen_ids becomes `seen`, and `seen` receives the previous set, emptied, to be reused; the
//   guards become the state's, and `guards` receives the previous ones, emptied.
void keep_what_was_painted(UiState& state, IdSet& seen, FocusGuards& guards);

}  // namespace ui::runtime
