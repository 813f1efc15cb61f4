/*
 * Adapts the state layer's free functions and the root view to the static calls the UI runtime
 * makes.
 */
#include "entry/app.h"

#include <utility>

#include "state/state.h"
#include "views/root.h"

namespace quarndesk {

bool ClientApp::dispatch_action(State& s, Action a) { return state::dispatch_action(s, std::move(a)); }

bool ClientApp::update(State& s, float seconds_since_start) {
  state::update(s, seconds_since_start);
  return false;
}

ui::element::Element<ClientApp::Action> ClientApp::view(const State& s, ui::element::Arena& arena, float width,
                                                        float height, const ui::runtime::Theme& theme) {
  return views::root_view(arena, s, width, height, theme);
}

}  // namespace quarndesk

// Pairs with the extern template declaration in app.h, which stops other includers from
// instantiating these members themselves.
template class ui::runtime::Runtime<quarndesk::ClientApp>;
