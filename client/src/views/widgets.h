#pragma once
// Small builders every page shares, and the names the views write with.
//
//   is_touch() / touch_size(x)        the process's UI density; x, or at least 1.5 under touch
//   text_field_row(label, trailing...) a 1-high bar: bold label at the left, the trailing
//                                     elements (in the given order) at the right; a label too
//                                     long for what they leave is cut, never they
//   label(text, element)              a bold 1-high label with the element two cells below
//   icon_button(key, path, action, h) a pictogram button; without an action it has no id, no
//                                     handler and draws its icon in the disabled colour
//   steady_button(font, label, others, action)   a button as wide as the widest label it shows
//   name_key_id(scope, name, position)  the id of an element keyed by a name the server sent
//
// Views are pure functions of the state: they copy texts into the frame's arena and keep
// nothing between frames.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "state/action.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"

namespace quarndesk::views {

using Action = state::Action;
using El = ui::element::Element<Action>;
using ui::element::Arena;
using ui::element::SizeSpec;
using ui::element::Padding;
using ui::element::Align;
using ui::element::CrossAlign;
using Theme = ui::runtime::Theme;

bool is_touch();
float touch_size(float x);

// A width or height spec of a flex weight; both flex 1 makes a spacer that takes what is left.
inline El flex_spacer(Arena& arena, SizeSpec height = SizeSpec::flex(1)) {
  return ui::element::spacer<Action>(arena).width(SizeSpec::flex(1)).height(height);
}

El text_field_row(Arena& arena, const Theme& theme, std::string_view label, std::vector<El> trailing);
template <class... E>
  requires(std::is_same_v<std::remove_cvref_t<E>, El> && ...)
El text_field_row(Arena& arena, const Theme& theme, std::string_view label, E&&... trailing) {
  std::vector<El> list;
  list.reserve(sizeof...(E));
  (list.push_back(std::move(trailing)), ...);
  return text_field_row(arena, theme, label, std::move(list));
}

El label(Arena& arena, const Theme& theme, std::string_view text, El element);

// The id of a pressable element: one text, or a pair of texts.
struct IdKey {
  std::string_view first;
  std::optional<std::string_view> second;
  IdKey(const char* a) : first(a) {}
  IdKey(std::string_view a) : first(a) {}
  IdKey(std::string_view a, std::string_view b) : first(a), second(b) {}
};

El icon_button(Arena& arena, const Theme& theme, IdKey key, std::string_view path, std::optional<Action> action,
               float height);

// A button showing `label` and as wide as the widest of it and `others` (the labels it shows at
// other times), measured as layout measures a button in `font` (the font the tree will carry;
// none: the default): a change of its label moves neither the button nor what follows it.
El steady_button(Arena& arena, std::optional<gfx::FontId> font, std::string_view label,
                 std::initializer_list<std::string_view> others, Action press);

// How much of a name the id of an element keyed by it reads.
inline constexpr std::size_t kNameKeyBytes = 1024;

// element_id(scope, name), then the position when given. A name longer than kNameKeyBytes is
// keyed by its first kNameKeyBytes and its length, under scope + "…" (so it never meets the key
// of a shorter name): a rebuild hashes a bounded part of every name, whatever the server sent.
// Two long names alike in that part and length get one key; a caller that may meet both gives
// each its position.
ui::element::ElementId name_key_id(std::string_view scope, std::string_view name,
                                   std::optional<std::size_t> position = std::nullopt);

}  // namespace quarndesk::views
