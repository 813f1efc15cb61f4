#pragma once
// Runtime<A>: the one object the window layer drives every frame. It owns the application's
// state and, beside it, everything the UI remembers between frames (UiState), the last build's
// hit records and focus order, the cached scene and the per-frame arena.
//
//   Runtime(state)              a new runtime around the application's state (every field at
//                               its initial value; the first two frames always build)
//   frame(input)                one frame: the input's messages to the dispatcher, the update,
//                               then the previous scene again or a new build; null = quit
//   frame_with(input, msgs)     the same frame, with `msgs` dispatched first as the messages of
//                               one input event ahead of the window's (headless drivers)
//   build_frame(ctx)            view -> layout -> scene, hit records, hit grid
//   fill_palette()              the palette from the application's theme flag
//   last_frame()                what the last frame did: messages dispatched, builds, quit
//
// Only the UI thread touches a runtime. A is an Application (application.h); the template is
// instantiated explicitly by each program (`template class ui::runtime::Runtime<App>;` in one
// file, `extern template` beside its declaration) so the body compiles once.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "base/floats.h"
#include "gfx/frame_source.h"
#include "gfx/scene.h"
#include "gfx/window_command.h"
#include "ui/element/arena.h"
#include "ui/layout/layout.h"
#include "ui/lower/lower.h"
#include "ui/runtime/application.h"
#include "ui/runtime/hit_grid.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/selection.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

// What one call of frame() did.
struct FrameStats {
  std::size_t dispatched = 0;  // messages handed to the dispatcher, a quitting one included
  std::size_t builds = 0;      // view -> layout -> scene passes, mid-frame ones included
  bool reused = false;         // the previous scene was handed out again
  bool quit = false;           // the application asked to end; no scene was returned
};

// The frame as everything downstream of the window sees it.
struct FrameContext {
  gfx::Vec2 viewport{};  // cells
  double time = 0.0;     // seconds since start
  bool snap = false;     // centring snaps to whole cells: no pixel size to place by
};

template <Application A>
class Runtime final : public gfx::window::FrameSource {
 public:
  using State = typename A::State;
  using Action = typename A::Action;

  // ---- the record, in order -------------------------------------------------------------------
  State app;
  UiState ui_state;
  bool has_frame = false;           // a scene has been built at least once
  std::uint64_t built_revision = 0;  // the application's revision when the cached scene was built
  ImeState ime_state;
  std::vector<HitRecord<Action>> hit_records;  // the last build's, in paint order
  std::vector<FocusEntry> focus_order;          // the last build's
  std::vector<gfx::SceneCmd> spare_commands;    // an emptied list recycled from an earlier scene
  element::Arena arena;                         // the element tree of the current build
  lower::LowerMemo<Action> lower_memo;          // drawings of memoised subtrees, across builds
  std::shared_ptr<gfx::Scene> cached_scene;     // the last build's scene
  gfx::Vec2 last_viewport{};                    // the viewport of the last build
  bool animating = true;                        // the last build left something moving

  explicit Runtime(State state) : app(std::move(state)) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  gfx::SharedScene frame(gfx::window::FrameInput& input) override { return frame_with(input, {}); }

  gfx::SharedScene frame_with(gfx::window::FrameInput& input, std::vector<Action> messages) {
    stats_ = FrameStats{};
    const FrameContext ctx = context_of(input);
    std::vector<gfx::window::WindowCommand> commands;  // the frame's own list, forwarded last

    if (!messages.empty() && !dispatch_event(std::move(messages), ctx)) return end(input, commands, nullptr);
    for (const gfx::window::InputEvent& event : input.events) {
      // Each event is dispatched on its own against the hit records of the latest build.
      if (!dispatch_event(dispatch_input(event), ctx)) return end(input, commands, nullptr);
    }
    if (A::update(app, static_cast<float>(ctx.time))) return end(input, commands, nullptr);

    std::vector<gfx::window::WindowCommand>& pending = A::window_commands(app);
    commands.insert(commands.end(), pending.begin(), pending.end());
    pending.clear();

    const std::uint64_t revision = A::revision(app);
    const bool had_input = stats_.dispatched > 0 || !input.events.empty();
    if (!had_input && has_frame && revision == built_revision && ctx.viewport.x == last_viewport.x &&
        ctx.viewport.y == last_viewport.y && !animating && !is_animating(ui_state, ctx.time) && cached_scene) {
      stats_.reused = true;
      return end(input, commands, cached_scene);
    }

    gfx::Scene scene = build_frame(ctx);
    has_frame = true;
    built_revision = revision;
    last_viewport = ctx.viewport;
    // The window layer may still hold the old scene; its command list is only recycled once the
    // runtime is its last holder.
    if (cached_scene && cached_scene.use_count() == 1) {
      spare_commands = std::move(cached_scene->commands);
      spare_commands.clear();
    }
    cached_scene = std::make_shared<gfx::Scene>(std::move(scene));
    animating = is_animating(ui_state, ctx.time);
    return end(input, commands, cached_scene);
  }

  // A new scene for the current state: the arena reset, the palette refilled, the view built
  // and laid out over the viewport, the hit grid rebuilt over this build's records.
  gfx::Scene build_frame(const FrameContext& ctx) {
    ++stats_.builds;
    arena.reset();
    fill_palette();
    element::Element<Action> root = A::view(app, arena, ctx.viewport.x, ctx.viewport.y, ui_state.palette);

    UiState& s = ui_state;
    s.now = ctx.time;
    s.frame_dt = static_cast<float>(std::fmin(std::fmax(ctx.time - s.last_build_time, 0.0), kMaxFrameDt));
    s.last_build_time = ctx.time;
    s.animate_until = -std::numeric_limits<double>::infinity();
    s.continuous_redraw = false;

    // Arrangements are kept while the viewport keeps its size in whole cells; a new size
    // invalidates them, and a screen selection along with them.
    const std::pair<std::uint64_t, std::uint64_t> cells{base::sat_u64(ctx.viewport.x), base::sat_u64(ctx.viewport.y)};
    if (s.layout_cells != cells) {
      s.layout_cells = cells;
      s.selection.reset();
      s.layout_memo.clear();
      lower_memo.clear();
    }
    layout::LayoutBox box = layout::arrange_memo(root, gfx::Rect{0.0f, 0.0f, ctx.viewport.x, ctx.viewport.y},
                                                 layout::ScrollOffsetFn::none(), ctx.snap, &s.layout_memo);

    gfx::Scene scene;
    scene.commands = std::move(spare_commands);
    spare_commands = {};
    scene.commands.clear();
    scene.background = s.palette.background;
    hit_records.clear();
    focus_order.clear();
    IdSet seen;  // the ids this build painted
    IdMap<TransitionRecord> transitions;
    lower::lower_tree<Action>(s, scene, {hit_records, focus_order}, seen, transitions, root, box, ctx.viewport,
                              &lower_memo);

    lower::paint_screen_selection(s, scene, cells.first, cells.second);
    keep_what_was_painted(seen);
    s.hit_grid.rebuild(std::span<const HitRecord<Action>>(hit_records), ctx.viewport.x, ctx.viewport.y);
    return scene;
  }

  void fill_palette() { ui_state.palette = theme_for(A::light_theme(app)); }

  const FrameStats& last_frame() const { return stats_; }

 private:
  static constexpr double kMaxFrameDt = 0.1;

  static FrameContext context_of(const gfx::window::FrameInput& input) {
    return FrameContext{input.viewport, input.time, !input.pixel_output};
  }

  // The messages an input event produces against the last build's hit records. No element
  // takes input yet, so every event produces none (it still keeps the frame from reusing).
  std::vector<Action> dispatch_input(const gfx::window::InputEvent&) { return {}; }

  // Per-element state lives exactly as long as its element keeps being painted: focus falls back
  // to the most recently focused element still present, and every map entry of an element this
  // build did not paint is dropped.
  void keep_what_was_painted(IdSet& seen) {
    UiState& s = ui_state;
    if (s.focus && seen.contains(*s.focus)) {
      std::erase(s.focus_history, *s.focus);
      s.focus_history.push_back(*s.focus);
      if (s.focus_history.size() > UiState::kFocusHistory) s.focus_history.erase(s.focus_history.begin());
    } else if (s.focus) {
      s.focus.reset();
      while (!s.focus_history.empty()) {
        const ElementId id = s.focus_history.back();
        s.focus_history.pop_back();
        if (seen.contains(id)) {
          s.focus = id;
          break;
        }
      }
    }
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
    prune(s.scroll_offsets);
    prune(s.notified_scroll);
    s.seen_ids = std::move(seen);
  }

  // Hands one event's messages to the dispatcher in order; false when one asked to quit (the
  // rest are dropped). An event that produced any message is followed by a build, so the next
  // event meets a layout that shows its effect.
  bool dispatch_event(std::vector<Action> messages, const FrameContext& ctx) {
    for (Action& m : messages) {
      ++stats_.dispatched;
      if (A::dispatch_action(app, std::move(m))) return false;
    }
    if (!messages.empty()) {
      gfx::Scene discarded = build_frame(ctx);
      spare_commands = std::move(discarded.commands);
    }
    return true;
  }

  // Forwards the frame's window commands (at most 8, duplicates dropped) and returns its scene.
  gfx::SharedScene end(gfx::window::FrameInput& input, const std::vector<gfx::window::WindowCommand>& commands,
                       gfx::SharedScene scene) {
    for (const gfx::window::WindowCommand& c : commands) gfx::window::push_window_command(input.commands, c);
    stats_.quit = scene == nullptr;
    return scene;
  }

  FrameStats stats_;
};

}  // namespace ui::runtime
