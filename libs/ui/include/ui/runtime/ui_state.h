#pragma once
// What the UI toolkit remembers between frames, beside the application's own state.
//
//   IdMap<V>            hash map keyed by ElementId (nothing relies on its order); IdSet: id_set.h
//   UiState             focus, hover, press, per-element maps, hit grid, palette, frame clock ...
//   FocusGuard(s)       a build's guarded elements: their safe elements and askings, where they
//                       were seen whole and uncovered on screen, since when, and how they were drawn
//   TokenOrigin         where the focus was when a focus token first took it
//   Gesture             the pointer press in progress
//   DragState           a payload drag: idle, over nothing, or over a record
//   TextSelection       the screen text selection: two cell positions and optional bounds
//   WheelLatch Swipe ScrollbarDrag          pointer-scrolling state
//   RectTransition TransitionRecord Ghost   transitions and exit fades
//   ImeState            what the window was last told about the input method
//
// State that belongs to an element is keyed by its id and dropped by the first build that does
// not paint the id; the element tree itself is never kept. Every field starts at the value a new
// runtime has; the parts of the runtime that read a field give it its meaning.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/hash_mix.h"
#include "gfx/geom.h"
#include "gfx/scene.h"
#include "ui/edit/shown_text.h"
#include "ui/element/handlers.h"
#include "ui/element/id.h"
#include "ui/layout/memo.h"
#include "ui/runtime/hit_grid.h"
#include "ui/runtime/id_set.h"
#include "ui/runtime/theme.h"

namespace ui::runtime {

// Ids are digests already; the mixer only spreads them for bucket counts of any shape.
struct IdHash {
  std::size_t operator()(ElementId id) const noexcept { return static_cast<std::size_t>(base::mix64(id)); }
};
template <class V>
using IdMap = std::unordered_map<ElementId, V, IdHash>;

// A guarded element of one build (focus.h).
struct FocusGuard {
  ElementId guarded = 0;
  ElementId safe = 0;
  std::uint64_t asking = 0;  // the asking of its question it answers, as the view numbered it
  // Whether the whole element lay within the viewport and every clip around it, reachable and
  // with nothing painted over it, and if so where (its rectangle, cells), where it stood when its
  // delay began (`anchor`) and since when (the build time it began, seconds).
  bool shown = false;
  gfx::Rect rect{};
  gfx::Rect anchor{};
  double since = 0.0;
  bool drawn_waiting = false;  // drawn as not counting presses yet
};
// The guarded elements of one build, in record order; a handful at most.
using FocusGuards = std::vector<FocusGuard>;

// The focus an element's focus token took it from (focus.h): an asking of a question, kept
// while the question is hidden so that the answer still goes back to the button that asked.
struct TokenOrigin {
  ElementId id = 0;
  std::uint64_t token = 0;
  std::optional<ElementId> from{};
};

struct Gesture {
  std::optional<ElementId> target{};   // topmost reachable record in the focus order, with a press, or
                                       // blocking the pointer
  bool target_unarmed = false;         // the target is guarded and refused presses when pressed (focus.h)
  bool text_drag = false;              // the target is a text input
  std::optional<std::uint64_t> payload{};
  std::optional<ElementId> scroll_target{};
  struct Area {
    std::int32_t layer = 0;
    bool exempt = false;
  };
  std::optional<Area> selection_area{};  // where painted text under the press lies
  gfx::Vec2 start{};
  gfx::Vec2 last{};
  gfx::Vec2 velocity{};  // cells per second
  double velocity_time = 0.0;
  bool dragging = false;  // moved at least one cell from the start
};

struct DragState {
  enum class Phase : std::uint8_t { Idle = 0, OverNothing = 1, Over = 2 };
  Phase phase = Phase::Idle;
  ElementId over = 0;  // Phase::Over only
  friend bool operator==(const DragState&, const DragState&) = default;
};

struct TextSelection {
  struct Cell {
    std::uint64_t col = 0;
    std::uint64_t row = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  Cell from{};  // where the drag began
  Cell to{};    // the current pointer position
  std::optional<gfx::Rect> bounds{};
};

struct WheelLatch {
  bool latched = false;
  ElementId id = 0;
  double time = 0.0;
};

struct ScrollbarDrag {
  static constexpr std::uint8_t kNoAxis = 2;
  ElementId id = 0;
  float grab = 0.0f;
  std::uint8_t axis = kNoAxis;
};

struct Swipe {
  static constexpr std::uint8_t kAccumulating = 0;
  static constexpr std::uint8_t kFired = 1;
  static constexpr std::uint8_t kIdle = 2;
  float sum = 0.0f;
  double time = 0.0;
  std::uint8_t state = kIdle;
};

struct RectTransition {
  gfx::Rect from{};
  gfx::Rect to{};
  double start = -std::numeric_limits<double>::infinity();  // until the rectangle first changes
};

// The commands an element with an own id and a transition pushed in one frame.
using SharedCommands = std::shared_ptr<const std::vector<gfx::SceneCmd>>;
struct TransitionRecord {
  std::optional<ElementId> owner{};  // the nearest enclosing element with an id and a transition
  SharedCommands commands{};
  float duration = 0.0f;
};
struct Ghost {
  std::optional<ElementId> owner{};
  SharedCommands commands{};
  double start = 0.0;
  float duration = 0.0f;
};

struct ImeState {
  enum class Wanted : std::uint8_t { No = 0, Yes = 1, NeverRequested = 2 };
  Wanted wanted = Wanted::NeverRequested;
  ElementId id = 0;
  std::uint64_t serial = 0;
  friend bool operator==(const ImeState&, const ImeState&) = default;
};

struct UiState {
  static constexpr std::size_t kFocusHistory = 16;
  static constexpr std::size_t kTokenOrigins = 16;

  std::optional<ElementId> focus{};
  std::optional<ElementId> notified_focus{};
  std::optional<ElementId> hovered{};
  std::optional<ElementId> pressed{};  // took the pointer with its on_pointer callback
  std::optional<std::pair<std::uint64_t, std::uint64_t>> layout_cells{};  // whole-cell viewport of the last build
  WheelLatch wheel_latch{};
  std::optional<ElementId> held_scroll{};
  std::optional<Gesture> press_state{};
  DragState drag_state{};
  std::vector<ElementId> focus_history{};  // most recent last, at most kFocusHistory
  // Elements that took the focus by a request (autofocus, a new focus token): where they took it
  // from, none when nothing had it (focus.h).
  IdMap<std::optional<ElementId>> focus_origins{};
  FocusGuards focus_guards{};  // the last build's
  std::vector<TokenOrigin> token_origins{};  // most recent last, at most kTokenOrigins
  // The focus was moved by a key or a request: the next build scrolls its element into view.
  bool reveal_focus = false;
  layout::LayoutMemo layout_memo{};
  hit::HitGrid hit_grid{};  // one 8 x 4 cell until the first build
  std::optional<std::string> selected_text{};
  std::optional<TextSelection> selection{};
  ScrollbarDrag scrollbar_drag{};
  IdMap<std::uint64_t> carets{};  // character indexes
  IdMap<std::uint64_t> anchors{};
  IdMap<edit::ShownText> shown_texts{};  // text inputs: the value last shown, with its index
  IdMap<gfx::Vec2> scroll_offsets{};
  IdSet scrolled_now{};
  IdMap<std::uint64_t> focus_tokens{};
  IdMap<element::ScrollMetrics> notified_scroll{};
  IdMap<double> appear_starts{};  // frame times
  IdMap<float> hover_amounts{};  // 1.0 when settled on
  IdMap<gfx::Vec2> scroll_targets{};
  IdMap<gfx::Vec2> scroll_velocities{};
  IdMap<gfx::Vec2> scroll_max{};
  IdMap<RectTransition> rect_transitions{};
  IdMap<TransitionRecord> exit_candidates{};
  IdMap<Ghost> exit_ghosts{};
  IdSet seen_ids{};
  std::uint64_t ime_serial = 0;
  std::optional<ElementId> drag_image_owner{};
  SharedCommands drag_image{};
  std::optional<gfx::Vec2> pointer{};
  Swipe swipe{};
  Theme palette = dark_theme();
  // Times are seconds since start, kept as doubles: a trading client stays open for weeks, and a
  // float's step is 15 ms after a day and a half. Only what paint functions and the
  // application's update receive is narrowed to float.
  double now = 0.0;
  double input_time = 0.0;  // the frame time of the events being dispatched, set by the frame
  double last_build_time = 0.0;
  // One device pixel in cells in the current build: a whole cell without a pixel grid, 0 on an
  // axis whose cell size is not a positive number (focus.h).
  gfx::Vec2 device_pixel{1.0f, 1.0f};
  float frame_dt = 0.0f;  // at most 0.1
  double animate_until = 0.0;
  bool copy_requested = false;
  bool continuous_redraw = false;
};

// Whether the UI moves by itself at time t: a canvas asked for continuous redraw, a transition
// runs until animate_until, a hover highlight is still fading (an amount other than 1, NaN
// included), or a smooth scroll or momentum is under way.
inline bool is_animating(const UiState& s, double t) {
  if (s.continuous_redraw || t < s.animate_until) return true;
  for (const auto& [id, amount] : s.hover_amounts) {
    if (!(amount == 1.0f)) return true;
  }
  return !s.scroll_targets.empty() || !s.scroll_velocities.empty();
}

}  // namespace ui::runtime
