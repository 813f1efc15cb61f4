#pragma once
// The small callbacks and routes that views put into handler slots and text-input change
// functions, and that no widget owns. Each widget's own callbacks live with the widget that
// defines their message type (the data table, the virtual grid, the media player, the suggest
// box in ui_components).
//
//   press_only<Msg>(m)                       on_pointer: m on Press, nothing otherwise (title bars)
//   answer_route(make) / held_answer_route(yes, no)    a confirmation row's yes/no byte mapped
//   prefixed_change(prefix, make)            a change function building from prefix + text

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "ui/element/handlers.h"
#include "ui/element/shared_fn.h"

namespace ui::element {

// A one-argument callback slot filled with f.
template <class Msg, class Arg, class F>
Callback<Msg, Arg> make_callback(F&& f) {
  return share_fn<std::optional<Msg>(Arg)>(std::forward<F>(f));
}

// ---- text inputs ---------------------------------------------------------------------------------

// The application's text input that builds its message from a text fixed at build time
// followed by the edited text.
template <class Msg, class Make>
SharedFn<Msg(std::string)> prefixed_change(std::string prefix, Make make) {
  return share_fn<Msg(std::string)>(
      [prefix = std::move(prefix), make = std::move(make)](std::string edited) { return make(prefix + edited); });
}

// ---- pointer callbacks ---------------------------------------------------------------------------

// m on Press, nothing for Drag, Release and Hover.
template <class Msg>
PointerCallback<Msg> press_only(Msg m) {
  return make_callback<Msg, PointerEvent>([m = std::move(m)](PointerEvent e) -> std::optional<Msg> {
    if (e.phase == PointerPhase::Press) return m;
    return std::nullopt;
  });
}

// ---- routes --------------------------------------------------------------------------------------

// The confirmation row answers 0 for yes and 1 for no; a route turns yes into true.
inline constexpr std::uint8_t kConfirmYes = 0;
inline constexpr std::uint8_t kConfirmNo = 1;

template <class Make>
auto answer_route(Make make) {
  return [make = std::move(make)](std::uint8_t answer) { return make(answer == kConfirmYes); };
}

// A route holding the two messages of a pending confirmation; every press gets a fresh copy.
template <class Msg>
auto held_answer_route(Msg yes, Msg no) {
  return [yes = std::move(yes), no = std::move(no)](std::uint8_t answer) -> Msg {
    return answer == kConfirmYes ? yes : no;
  };
}

}  // namespace ui::element
