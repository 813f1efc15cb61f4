#pragma once
// The client as the UI runtime sees it: the application state, its actions, and the entry
// points the runtime calls every frame (dispatch, update, view, revision, window commands,
// theme flag). ClientRuntime is the runtime the window layer drives; its body is compiled once,
// in app.cpp.

#include <cstdint>
#include <vector>

#include "gfx/window_command.h"
#include "state/action.h"
#include "state/app_state.h"
#include "ui/element/element.h"
#include "ui/runtime/runtime.h"
#include "ui/runtime/theme.h"

namespace quarndesk {

struct ClientApp {
  using State = state::AppState;
  using Action = state::Action;

  static bool dispatch_action(State& s, Action a);
  // The client's update never asks to quit.
  static bool update(State& s, float seconds_since_start);
  // The root of the interface: the login screen or the main frame, with overlays and toasts.
  static ui::element::Element<Action> view(const State& s, ui::element::Arena& arena, float width, float height,
                                           const ui::runtime::Theme& theme);
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.window_commands; }
  static bool light_theme(const State& s) { return s.light_theme; }
};
static_assert(ui::runtime::Application<ClientApp>);

using ClientRuntime = ui::runtime::Runtime<ClientApp>;

}  // namespace quarndesk

extern template class ui::runtime::Runtime<quarndesk::ClientApp>;
