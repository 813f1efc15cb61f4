#include "entry/app.h"

#include <utility>

#include "state/state.h"

namespace quarndesk {

bool ClientApp::dispatch_action(State& s, Action a) { return state::dispatch_action(s, std::move(a)); }

bool ClientApp::update(State& s, float seconds_since_start) {
  state::update(s, seconds_since_start);
  return false;
}

ui::element::Element<ClientApp::Action> ClientApp::view(const State&, ui::element::Arena& arena, float, float,
                                                        const ui::runtime::Theme&) {
  return ui::element::column<Action>(arena)
      .width(ui::element::SizeSpec::flex(1))
      .height(ui::element::SizeSpec::flex(1));
}

}  // namespace quarndesk

template class ui::runtime::Runtime<quarndesk::ClientApp>;
