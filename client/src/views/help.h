#pragma once
// The keyboard-shortcuts overlay and the modal frame it stands in.
//
//   help_overlay(sections, width, close)   a card of titled (keys, description) sections, the
//                                          key column as wide as the longest keys
//   modal_frame(id, anchored, top, card)   the dimmed scrim (id, "scrim") holding the card
//                                          wrapper `id`, centred; top at a third of the free
//                                          height, or `top` cells down when anchored
//   modal_header(id, title, close)         the title and "esc close" (id, "close")

#include <string>
#include <string_view>
#include <vector>

#include "views/widgets.h"

namespace quarndesk::views {

struct ShortcutRow {
  std::string keys;
  std::string description;
};
struct ShortcutSection {
  std::string title;
  std::vector<ShortcutRow> rows;
};

El help_overlay(Arena& arena, const Theme& theme, const std::vector<ShortcutSection>& sections, float width,
                const Action& close);
El modal_frame(Arena& arena, const Theme& theme, std::string_view id, bool anchored, float top, El card);
El modal_header(Arena& arena, const Theme& theme, std::string_view id, std::string_view title, const Action& close);

// The card's width for a window `width` cells wide: clamp(width - 8, 20, 64).
float help_card_width(float width);

}  // namespace quarndesk::views
