/*
 * Paints a text input node in layers: the field, two borders when focused, then its text clipped
 * to the rectangle. The text is the placeholder, the masked value or the plain value, in that
 * order of precedence. A node of another kind draws nothing and gives nullopt.
 */
#include "ui/paint/text_input.h"

#include <string>
#include <variant>

#include "base/utf8.h"
#include "gfx/scene.h"

namespace ui::runtime::lower {

std::optional<TextScroll> paint_text_input(const Paint& p) {
  const auto* input = std::get_if<element::TextInputPayload>(&p.node.kind);
  if (!input) return std::nullopt;
  const Theme& theme = p.state.palette;
  const gfx::Rect& r = p.rect;
  const float radius = theme.control_radius;
  p.scene.fill_rounded_rect(r, scale_alpha(theme.field, p.alpha), radius);
  if (p.focused) {
    // The faint border is inset further than the full one drawn after it, which makes a soft inner
    // edge.
    p.scene.rounded_border(gfx::Rect{r.x + 0.2f, r.y + 0.1f, r.w - 0.4f, r.h - 0.2f},
                           scale_alpha(theme.accent, 0.3f * p.alpha), radius);
    p.scene.rounded_border(gfx::Rect{r.x + 0.09f, r.y + 0.05f, r.w - 0.18f, r.h - 0.1f},
                           scale_alpha(theme.accent, p.alpha), radius);
  }

  const bool placeholder = input->value.empty() && !input->placeholder.empty();
  std::string shown;
  if (placeholder) {
    shown = std::string(input->placeholder);
  } else if (input->mask) {
    // One mask character per decoded character, not per byte.
    for (std::size_t i = 0, n = base::utf8_count(input->value); i < n; ++i) base::utf8_append(shown, *input->mask);
  } else {
    shown = std::string(input->value);
  }
  gfx::scene::cmd::Text t;
  t.text = std::move(shown);
  // Single-line text and placeholders are centred as one row: height 3 puts them 1 below the top.
  t.pos = gfx::Vec2{r.x + 2.0f, input->multi_line && !placeholder ? r.y + 1.0f : r.y + (r.h - 1.0f) / 2.0f};
  t.color = scale_alpha(placeholder ? theme.text_muted : theme.text, p.alpha);
  t.font = p.node.style.font.value_or(gfx::FontId{0});
  p.scene.push_clip_rect(r);
  p.scene.text(std::move(t));
  p.scene.pop_clip();
  return TextScroll{0, 0, gfx::Vec2{r.x, r.y}};
}

}  // namespace ui::runtime::lower
