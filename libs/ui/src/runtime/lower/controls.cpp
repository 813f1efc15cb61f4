#include "ui/runtime/lower/controls.h"

#include <cmath>
#include <string>
#include <string_view>
#include <variant>

#include "gfx/path.h"
#include "gfx/scene.h"
#include "gfx/svg.h"
#include "ui/layout/text.h"

namespace ui::runtime::lower {

namespace {
constexpr float kToggleBox = 0.8f;     // cells: the box's height at most
constexpr float kLabelGap = 0.7f;      // cells between a toggle's box and its label
constexpr float kCheckInsetX = 0.24f;  // the check mark's box inside the toggle's box
constexpr float kCheckInsetY = 0.12f;
constexpr float kCheckBox = 24.0f;     // path units of the check mark's drawing
constexpr std::string_view kCheckMark = "M4 12.5l5.5 5.5L20 6.5";
constexpr float kHaloPixels = 2.0f;                     // width of a focused button's halo
constexpr gfx::Vec2 kNominalCellPixels{8.0f, 16.0f};    // a cell where the scene knows no pixels

const gfx::Path& check_mark() {
  // An unparsable path would draw nothing; this one is fixed and parses.
  static const gfx::Path path = [] {
    auto parsed = gfx::svg::parse_path_str(kCheckMark);
    return parsed.ok() ? std::move(parsed).value() : gfx::Path{};
  }();
  return path;
}

gfx::scene::cmd::Text label_command(std::string text, gfx::Vec2 pos, gfx::Rgba colour, gfx::FontId font) {
  gfx::scene::cmd::Text t;
  t.text = std::move(text);
  t.pos = pos;
  t.color = colour;
  t.size = 1.0f;
  t.font = font;
  return t;
}
}  // namespace

void paint_focus_halo(gfx::Scene& scene, const gfx::Rect& r, const gfx::Rgba& colour, float radius) {
  // The ring drawn on the edge is thin and shares its pixels with the fill on either side, so
  // beside it a band of whole pixels is filled in the ring's colour outside the rectangle.
  const gfx::Vec2 px = scene.cell_pixels.value_or(kNominalCellPixels);
  const float dx = kHaloPixels / std::fmax(px.x, 1.0f);
  const float dy = kHaloPixels / std::fmax(px.y, 1.0f);
  scene.fill_rounded_rect(gfx::Rect{r.x - dx, r.y - dy, r.w + 2.0f * dx, r.h + 2.0f * dy}, colour, radius + dy);
}

void paint_button(const Paint& p) {
  const auto* button = std::get_if<element::ButtonPayload>(&p.node.kind);
  if (!button) return;
  const Theme& theme = p.state.palette;
  const element::ElementStyle& style = *p.node.style;
  const gfx::Rect& r = p.rect;

  // A guarded button whose press does not count yet is dimmed and shows no hover: what the
  // pointer rests on must not look ready to take a click that does nothing.
  const gfx::Rgba& fill = style.disabled                          ? theme.field
                          : style.accent || p.focused             ? theme.control_selected
                          : p.state.hovered == p.id && !p.waiting ? theme.control_hover
                                                                  : theme.control;
  const bool ring = p.focused && !style.disabled;
  if (ring) paint_focus_halo(p.scene, r, scale_alpha(theme.accent, p.alpha), theme.control_radius);
  p.scene.fill_rounded_rect(r, scale_alpha(fill, p.alpha), theme.control_radius);
  if (ring) p.scene.rounded_border(r, scale_alpha(theme.accent, p.alpha), theme.control_radius);

  const gfx::FontId font = style.font.value_or(gfx::FontId{0});
  const std::string_view label = button->label.substr(0, layout::fit_prefix(button->label, std::fmax(r.w - 2.0f, 0.0f), font));
  const float tw = layout::measure_width(label, font);
  const gfx::Rgba& colour = style.disabled || p.waiting ? theme.text_muted
                            : style.accent                ? theme.accent
                            : style.fg                    ? *style.fg
                                                          : theme.text;
  p.scene.text(label_command(std::string(label), gfx::Vec2{r.x + std::fmax((r.w - tw) / 2.0f, 1.0f), r.y + (r.h - 1.0f) / 2.0f},
                             scale_alpha(colour, p.alpha), font));
}

void paint_toggle(const Paint& p) {
  const auto* toggle = std::get_if<element::TogglePayload>(&p.node.kind);
  if (!toggle) return;
  const Theme& theme = p.state.palette;
  const element::ElementStyle& style = *p.node.style;
  const gfx::Rect& r = p.rect;

  const float b = std::fmin(r.h, kToggleBox);
  const gfx::Rect box{r.x, r.y + (r.h - b) / 2.0f, 2.0f * b, b};
  const float radius = std::fmin(theme.control_radius, b / 3.0f);
  const gfx::Rgba& fill = toggle->on ? theme.accent : theme.field;
  const gfx::Rgba& edge = toggle->on || p.state.hovered == p.id || p.focused ? theme.accent : theme.text_muted;
  p.scene.fill_rounded_rect(box, scale_alpha(fill, p.alpha), radius);
  p.scene.rounded_border(box, scale_alpha(edge, p.alpha), radius);

  if (toggle->on) {
    const float iw = std::fmax(2.0f * b - 2.0f * kCheckInsetX, 0.1f);
    const float ih = std::fmax(b - 2.0f * kCheckInsetY, 0.1f);
    const float k = std::fmin(iw / 2.0f, ih) / kCheckBox;
    const float tx = r.x + kCheckInsetX + (iw - 2.0f * kCheckBox * k) / 2.0f;
    const float ty = box.y + kCheckInsetY + (ih - kCheckBox * k) / 2.0f;
    p.scene.push_clip_rect(r);
    p.scene.push_transform(gfx::Affine{2.0f * k, 0.0f, 0.0f, k, tx, ty});
    p.scene.stroke_path(check_mark(), 6.0f * k, gfx::Rgba{1.0f, 1.0f, 1.0f, p.alpha});
    p.scene.pop_transform();
    p.scene.pop_clip();
  }

  const gfx::FontId font = style.font.value_or(gfx::FontId{0});
  const float label_x = r.x + 2.0f * b + kLabelGap;
  const std::string_view label =
      toggle->label.substr(0, layout::fit_prefix(toggle->label, std::fmax(r.x + r.w - label_x, 0.0f), font));
  const gfx::Rgba& colour = p.focused ? theme.accent : style.fg ? *style.fg : theme.text;
  p.scene.text(label_command(std::string(label), gfx::Vec2{label_x, r.y + (r.h - 1.0f) / 2.0f},
                             scale_alpha(colour, p.alpha), font));
}

}  // namespace ui::runtime::lower
