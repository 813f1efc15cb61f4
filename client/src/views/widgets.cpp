/*
 * Assembles the elements pages share out of the frame's arena, taking colours from the theme and
 * sizes from the process's UI density. Most builders nest child elements into a row or column and
 * return it by value, so the caller decides where it goes in the tree. The steady button first
 * lays out throwaway probes to learn a width, then builds the real one. Ids for server-sent names
 * are hashed separately, from a bounded number of bytes.
 */
#include "views/widgets.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/density/density.h"
#include "ui/layout/layout.h"

namespace quarndesk::views {

namespace el = ui::element;

bool is_touch() { return ui::density::is_touch(); }
float touch_size(float x) { return ui::density::touch_size(x); }

// The label takes the width the trailing elements leave: a long one (a strategy's name, a
// symbol, an execution id) is cut there instead of squeezing the buttons beside it to nothing.
El text_field_row(Arena& arena, const Theme& theme, std::string_view label, std::vector<El> trailing) {
  El title = el::text<Action>(arena, label).fg(theme.text).bold().width(SizeSpec::flex(1));
  return el::row<Action>(arena).height(SizeSpec::fixed(1)).gap(1).child(std::move(title)).children(trailing);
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
  // Half the height beyond the 1-high glyph goes on each side, which centres it: a box 2 high gets
  // 0.5 and 1 + 0.5 + 0.5 fills it. A height under 1 would make this negative.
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

El steady_button(Arena& arena, std::optional<gfx::FontId> font, std::string_view label,
                 std::initializer_list<std::string_view> others, Action press) {
  // Only the probe's size is read, so it carries a dummy number as its action and `press` stays
  // whole for the real button. The font is set on the probe alone; the returned button relies on
  // the tree for it.
  auto width_of = [&](std::string_view text) {
    auto probe = el::button<std::uint8_t>(arena, text, 0);
    if (font) probe = std::move(probe).font(*font);
    return ui::layout::intrinsic_size(probe.node()).w;
  };
  float width = width_of(label);
  for (std::string_view other : others) width = std::max(width, width_of(other));
  return el::button<Action>(arena, label, std::move(press)).width(SizeSpec::fixed(width));
}

ui::element::ElementId name_key_id(std::string_view scope, std::string_view name, std::optional<std::size_t> position) {
  ui::element::IdHasher h;
  // A name of exactly 1024 bytes is still hashed whole; one of 1025 is hashed as its first 1024
  // bytes and then the number 1025.
  if (name.size() <= kNameKeyBytes) {
    h.write_text(scope);
    h.write_text(name);
  } else {
    h.write_text(std::string(scope) + "\u2026");
    h.write_text(name.substr(0, kNameKeyBytes));
    h.write_number(name.size());
  }
  if (position) h.write_number(*position);
  return h.finish();
}

}  // namespace quarndesk::views
