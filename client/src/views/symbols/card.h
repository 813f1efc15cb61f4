#pragma once
// The card the symbols and executions pages put their sections in: a column with one cell of
// padding above and below and two at the sides, in the theme's card colour and corner radius.

#include "views/widgets.h"

namespace quarndesk::views {

inline El card(Arena& arena, const Theme& theme, El content) {
  return ui::element::column<Action>(arena)
      .padding(Padding{1.0f, 2.0f, 1.0f, 2.0f})
      .gap(1.0f)
      .bg(theme.card)
      .radius(theme.control_radius)
      .child(std::move(content));
}

}  // namespace quarndesk::views
