#include "views/widgets.h"

#include "ui/density/density.h"

namespace quarndesk::views {

namespace el = ui::element;

bool is_touch() { return ui::density::is_touch(); }
float touch_size(float x) { return ui::density::touch_size(x); }

El text_field_row(Arena& arena, const Theme& theme, std::string_view label, std::vector<El> trailing) {
  El title = el::text<Action>(arena, label).fg(theme.text).bold();
  return el::row<Action>(arena)
      .height(SizeSpec::fixed(1))
      .gap(1)
      .child(std::move(title))
      .child(flex_spacer(arena))
      .children(trailing);
}

El label(Arena& arena, const Theme& theme, std::string_view text, El element) {
  El title = el::text<Action>(arena, text).height(SizeSpec::fixed(1)).fg(theme.text).bold();
  return el::column<Action>(arena).gap(1).child(std::move(title)).child(std::move(element));
}

El icon_button(Arena& arena, const Theme& theme, IdKey key, std::string_view path, std::optional<Action> action,
               float height) {
  const bool touch = is_touch();
  const float box_width = touch ? 4.0f : 3.0f;
  const float icon_width = touch ? 2.4f : 2.0f;
  const float stroke = touch ? 1.9f : 1.6f;
  const float h = touch_size(height);
  El glyph = el::icon<Action>(arena, path, stroke)
                 .width(SizeSpec::fixed(icon_width))
                 .height(SizeSpec::fixed(1))
                 .fg(action ? theme.text_muted : theme.raised);
  const float pad = (h - 1.0f) / 2.0f;
  El box = el::row<Action>(arena)
               .width(SizeSpec::fixed(box_width))
               .height(SizeSpec::fixed(h))
               .padding(Padding{pad, 0.5f, pad, 0.5f})
               .radius(theme.control_radius)
               .child(std::move(glyph));
  if (!action) return box;
  box = key.second ? std::move(box).id2(key.first, *key.second) : std::move(box).id(key.first);
  return std::move(box).on_press(std::move(*action));
}

}  // namespace quarndesk::views
