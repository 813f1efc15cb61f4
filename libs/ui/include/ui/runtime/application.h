#pragma once
// What an application gives the runtime: a type A with a State (held by the runtime, by value),
// an Action (its message type) and six static functions.
//
//   A::dispatch_action(State&, Action) -> bool    applies one action; true asks to quit
//   A::update(State&, float seconds) -> bool      once per frame after the input; true asks to quit
//   A::view(const State&, Arena&, float w, float h, const Theme&) -> Element<Action>
//                                                 the whole interface for a viewport of w x h
//                                                 cells, built in the arena; keeps nothing of it
//   A::revision(const State&) -> uint64           raised by every change the view must show
//   A::window_commands(State&) -> vector<WindowCommand>&
//                                                 the pending requests to the window (at most 8);
//                                                 the runtime takes them all once per frame
//   A::light_theme(const State&) -> bool          false: the dark palette, true: the light one
//
// The runtime changes the state only through dispatch_action and update, and never looks
// inside an Action: it moves and copies it.

#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/window_command.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"

namespace ui::runtime {

template <class A>
concept Application = std::move_constructible<typename A::State> && std::copy_constructible<typename A::Action> &&
                      requires(typename A::State& s, const typename A::State& cs, typename A::Action a,
                               element::Arena& arena, const Theme& theme) {
                        { A::dispatch_action(s, std::move(a)) } -> std::same_as<bool>;
                        { A::update(s, 0.0f) } -> std::same_as<bool>;
                        { A::view(cs, arena, 0.0f, 0.0f, theme) } -> std::same_as<element::Element<typename A::Action>>;
                        { A::revision(cs) } -> std::same_as<std::uint64_t>;
                        { A::window_commands(s) } -> std::same_as<std::vector<gfx::window::WindowCommand>&>;
                        { A::light_theme(cs) } -> std::same_as<bool>;
                      };

}  // namespace ui::runtime
