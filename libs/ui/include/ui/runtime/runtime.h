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
//   build_frame(ctx)            view -> scroll animation -> layout (scroll offsets) -> lowering
//                               -> scene, hit records, focus order; per-element state pruned;
//                               hit grid; again when the focus is scrolled into view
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
#include "ui/runtime/application.h"
#include "ui/runtime/cursor.h"
#include "ui/runtime/dispatch.h"
#include "ui/runtime/focus.h"
#include "ui/runtime/frame_build.h"
#include "ui/runtime/hit_grid.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/lower/lower.h"
#include "ui/runtime/lower/selection.h"
#include "ui/runtime/notify.h"
#include "ui/runtime/pointer_scroll.h"
#include "ui/runtime/reveal.h"
#include "ui/runtime/scroll_offsets.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

// What one call of frame() did.
struct FrameStats {
  std::size_t dispatched = 0;  // messages handed to the dispatcher, a quitting one included
  std::size_t builds = 0;      // view -> layout -> scene passes, mid-frame ones included
  bool reused = false;         // the previous scene was handed out again
  bool quit = false;           // the application asked to end; no scene was returned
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

  // One frame. In order: each event dispatched on its own against the latest build (a build
  // after every event that produced messages, so the next one meets its effect), the
  // application's update, its window commands taken; then the previous scene again when nothing
  // can have changed (a guarded element coming to count presses is a change, focus.h), or a
  // build followed by the notifications (and one more build when they changed the application),
  // the cursor and the input-method request.
  gfx::SharedScene frame_with(gfx::window::FrameInput& input, std::vector<Action> messages) {
    stats_ = FrameStats{};
    const gfx::window::Insets insets = input.insets;
    const FrameContext ctx = frame_context(input, shifted_events_);
    std::vector<gfx::window::WindowCommand> commands;  // the frame's own list, forwarded last
    auto finish = [&](gfx::SharedScene scene) { return end(input, insets, commands, std::move(scene)); };

    const bool had_input = !messages.empty() || !ctx.events.empty();
    ui_state.input_time = ctx.time;
    if (!messages.empty() && !dispatch_event(std::move(messages), ctx)) return finish(nullptr);
    for (const gfx::window::InputEvent& event : ctx.events) {
      if (!dispatch_event(dispatch_input(event), ctx)) return finish(nullptr);
    }
    if (A::update(app, static_cast<float>(ctx.time))) return finish(nullptr);

    std::vector<gfx::window::WindowCommand>& pending = A::window_commands(app);
    commands.insert(commands.end(), pending.begin(), pending.end());
    pending.clear();

    const std::uint64_t revision = A::revision(app);
    if (!had_input && has_frame && revision == built_revision && ctx.viewport.x == last_viewport.x &&
        ctx.viewport.y == last_viewport.y && !animating && !notifications_pending(ui_state, records()) &&
        !is_animating(ui_state, ctx.time) && !guards_need_build(ui_state, ctx.time) && cached_scene) {
      // A reused frame tells the window nothing new: no cursor, no input-method request.
      stats_.reused = true;
      return finish(cached_scene);
    }

    gfx::Scene scene = build_frame(ctx);
    std::uint64_t built = revision;
    std::vector<Action> notes;
    scroll_notifications(ui_state, records(), notes);
    focus_notifications(ui_state, records(), notes);
    if (!notes.empty()) {
      const std::uint64_t before = A::revision(app);
      for (Action& m : notes) {
        ++stats_.dispatched;
        if (A::dispatch_action(app, std::move(m))) return finish(nullptr);
      }
      if (A::revision(app) != before) {
        spare_commands = std::move(scene.commands);
        scene = build_frame(ctx);
        built = A::revision(app);
      }
    }

    gfx::window::push_window_command(commands,
                                     gfx::window::WindowCommand::set_cursor(cursor_kind(ui_state, records())));
    request_ime(commands);

    has_frame = true;
    built_revision = built;
    last_viewport = ctx.viewport;
    // The window layer may still hold the old scene; its command list is recycled only once the
    // runtime is its last holder.
    if (cached_scene && cached_scene.use_count() == 1) {
      spare_commands = std::move(cached_scene->commands);
      spare_commands.clear();
    }
    cached_scene = std::make_shared<gfx::Scene>(std::move(scene));
    animating = is_animating(ui_state, ctx.time);
    return finish(cached_scene);
  }

  // A new scene for the current state: the arena reset, the palette refilled, the view built,
  // laid out with the scroll offsets and lowered; per-element state kept for what was painted;
  // the screen selection drawn; the hit grid rebuilt over this build's records. A focus moved
  // by a key or a request is scrolled into view (reveal.h): when that moves a scroll container,
  // or the walk met the focus only after the request that moved it, the frame is built again;
  // so it is when a guarded element was drawn counting presses that this build's guards say
  // does not (something came over it, focus.h). At most twice more.
  gfx::Scene build_frame(const FrameContext& ctx) {
    gfx::Scene scene = build_pass(ctx);
    UiState& s = ui_state;
    for (int again = 0; again < 2; ++again) {
      bool moved = false;
      if (s.reveal_focus) {
        const bool met = reveal_.target && reveal_.target == s.focus;
        moved = met && reveal(s, reveal_, ctx.cell_size);
        if (met || !s.focus || !s.seen_ids.contains(*s.focus)) s.reveal_focus = false;
      }
      if (!moved && !s.reveal_focus && !guards_need_build(s, s.now)) break;
      spare_commands = std::move(scene.commands);
      scene = build_pass(ctx);
    }
    // Shown or not, a focus is revealed by the build that follows its move, never later: a
    // later build would undo the user's own scrolling.
    s.reveal_focus = false;
    return scene;
  }

  // One pass of build_frame.
  gfx::Scene build_pass(const FrameContext& ctx) {
    ++stats_.builds;
    arena.reset();
    fill_palette();
    element::Element<Action> root = A::view(app, arena, ctx.viewport.x, ctx.viewport.y, ui_state.palette);

    UiState& s = ui_state;
    advance_clock(s, ctx.time);
    s.device_pixel = device_pixel(ctx.cell_size);
    // Wheel targets are approached, flings slowed and overscrolls sprung back before layout.
    pointer_scroll::smooth_scroll_step(s);
    pointer_scroll::momentum_step(s);
    // Arrangements and drawings are kept while the viewport keeps its size in whole cells.
    if (fit_viewport_cells(s, ctx.viewport)) lower_memo.clear();

    ScrollOffsetResolver<Action> offsets(s, ctx.cell_size);
    const layout::LayoutBox box = layout::arrange_memo(root, gfx::Rect{0.0f, 0.0f, ctx.viewport.x, ctx.viewport.y},
                                                       offsets, ctx.snap(), &s.layout_memo);

    gfx::Scene scene;
    scene.commands = std::move(spare_commands);
    spare_commands = {};
    scene.commands.clear();
    scene.background = s.palette.background;
    scene.cell_pixels = ctx.cell_size;
    hit_records.clear();
    focus_order.clear();
    seen_.clear();
    transitions_.clear();
    lower::lower_tree<Action>(s, scene, {hit_records, focus_order}, seen_, transitions_, root, box, ctx.viewport,
                              &lower_memo, !ctx.focused, &reveal_);

    focus_guards(records(), s.focus_guards, s.now, s.device_pixel, guards_);
    keep_what_was_painted(s, seen_, guards_);
    const auto [columns, rows] = whole_cells(ctx.viewport);
    lower::paint_screen_selection(s, scene, columns, rows);
    s.hit_grid.rebuild(records(), ctx.viewport.x, ctx.viewport.y);
    return scene;
  }

  void fill_palette() { ui_state.palette = theme_for(A::light_theme(app)); }

  const FrameStats& last_frame() const { return stats_; }

 private:
  std::span<const HitRecord<Action>> records() const { return hit_records; }

  // The messages an input event produces against the last build's hit records.
  std::vector<Action> dispatch_input(const gfx::window::InputEvent& event) {
    return runtime::dispatch_input<Action>(ui_state, std::span(&event, 1), records(), focus_order);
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

  // The input method is wanted while the focused element, where the pointer can reach it (top
  // layer or layer-exempt), is a text input or takes keys itself. The request goes out when it
  // differs from the last one: first request, another answer, another focused input, or a new
  // ime_serial (dispatch raises it to ask again, after a click into the same input).
  void request_ime(std::vector<gfx::window::WindowCommand>& commands) {
    const UiState& s = ui_state;
    bool wanted = false;
    if (s.focus) {
      const std::int32_t top = hit::top_layer(records());
      for (const HitRecord<Action>& r : hit_records) {
        if (r.id != *s.focus || !hit::reachable(r, top)) continue;
        wanted = r.kind == HitKind::TextInput || r.on_key() != nullptr;
        break;
      }
    }
    const ElementId id = s.focus.value_or(ElementId{0});
    const ImeState::Wanted w = wanted ? ImeState::Wanted::Yes : ImeState::Wanted::No;
    const ImeState& last = ime_state;
    if (last.wanted == w && (last.id == id || !wanted) && last.serial == s.ime_serial) return;
    gfx::window::push_window_command(commands, gfx::window::WindowCommand::ime_allowed(wanted));
    ime_state = ImeState{w, id, s.ime_serial};
  }

  // Forwards the frame's window commands (at most 8, duplicates dropped) and returns its scene;
  // with insets, a private copy moved by (left, top), never the cached scene itself.
  gfx::SharedScene end(gfx::window::FrameInput& input, const gfx::window::Insets& insets,
                       const std::vector<gfx::window::WindowCommand>& commands, gfx::SharedScene scene) {
    for (const gfx::window::WindowCommand& c : commands) gfx::window::push_window_command(input.commands, c);
    stats_.quit = scene == nullptr;
    if (scene && has_insets(insets)) {
      auto moved = std::make_shared<gfx::Scene>(*scene);
      moved->translate_all(insets.left, insets.top);
      scene = std::move(moved);
    }
    return scene;
  }

  FrameStats stats_;
  // Storage kept between frames so that steady-state frames allocate nothing new.
  std::vector<gfx::window::InputEvent> shifted_events_;  // events of a frame with insets
  IdSet seen_;                                           // the ids a build paints
  FocusGuards guards_;                                   // its guarded elements
  RevealPlan reveal_;                                    // where its walk met the focus
  IdMap<TransitionRecord> transitions_;                  // what a build's transitions drew
};

}  // namespace ui::runtime
