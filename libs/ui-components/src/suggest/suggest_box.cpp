// The suggest box's elements.
#include "ui_components/suggest_box.h"

#include <cmath>
#include <string>
#include <utility>
#include <variant>

namespace ui_components::table {
namespace {

using ui::element::CrossAlign;
using ui::element::Padding;
using ui::element::SizeSpec;

}  // namespace

// The key handler holds copies of the state and the item count from this build, so a key is judged
// against the list drawn from them. It only returns messages; suggest_update makes the changes.
// Focus changes send Hovered, which leaves the state alone.
SuggestElement suggest_input(const SuggestState& state, const ViewContext& cx, const SuggestProps& props) {
  const size_t count = props.items.size();
  return ui::element::text_input<SuggestMsg>(cx.arena, props.value,
                                             [](std::string text) -> SuggestMsg { return suggest::Edited{std::move(text)}; })
      .placeholder(props.placeholder)
      .id(props.name)
      .on_focus_gained(suggest::Hovered{true})
      .on_focus_lost(suggest::Hovered{false})
      .on_key([state, count](const gfx::window::InputEvent& e) -> std::optional<SuggestMsg> {
        // Named keys only: characters go to the text.
        const auto* key = std::get_if<gfx::window::ev::Key>(&e);
        if (!key) return std::nullopt;
        return suggest_key(state, count, suggest_key_of(key->key.key));
      });
}

// Places the list with spacers: one offset.y high on top, then a row with one offset.x wide in
// front of the list and a flexible one behind it that takes up the rest. Nothing is built when the
// list is empty, closed or dismissed.
std::optional<SuggestElement> suggest_popup(const SuggestState& state, const ViewContext& cx, const SuggestProps& props,
                                            gfx::Vec2 offset) {
  const size_t count = props.items.size();
  if (!suggest_active(state, count)) return std::nullopt;
  ui::element::Arena& a = cx.arena;
  const ui::runtime::Theme& theme = props.theme;
  // Goes through the same clamp as the keys, so the row painted here is the one that Enter or Tab
  // picks.
  const size_t highlighted = suggest_highlighted(state, count);
  SuggestElement items = ui::element::column<SuggestMsg>(a).padding(Padding::all(0.5f));
  for (size_t i = 0; i < count; ++i) {
    // The label is 1 high in a row of 1.5, so centring leaves a quarter above and below it.
    SuggestElement label = ui::element::text<SuggestMsg>(a, props.items[i].label).height(SizeSpec::fixed(1));
    SuggestElement item = ui::element::row<SuggestMsg>(a)
                              .height(SizeSpec::fixed(1.5f))
                              .padding(Padding{0, 1, 0, 1})
                              .cross_align(CrossAlign::Centre)
                              .radius(theme.control_radius)
                              .id2_indexed(props.name, "suggest", i)
                              .on_press(suggest::Pick{i});
    if (i == highlighted) {
      label = std::move(label).bold().fg(theme.accent);
      item = std::move(item).bg(theme.card);
    }
    // Builder calls here work on a moved element and hand back the result, so the column has to be
    // assigned again for each row.
    items = std::move(items).child(std::move(item).child(std::move(label)));
  }
  // The width depends on the labels alone, so moving the highlight does not change it.
  SuggestElement list = ui::element::column<SuggestMsg>(a)
                            .width(SizeSpec::fixed(suggest_popup_width(props.items)))
                            .bg(theme.raised)
                            .border(theme.accent)
                            .radius(theme.control_radius)
                            .child(std::move(items));
  auto fill = [&a] { return ui::element::spacer<SuggestMsg>(a).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)); };
  // fmax reads a NaN offset as 0.
  return ui::element::column<SuggestMsg>(a)
      .layer_exempt()
      .child(ui::element::spacer<SuggestMsg>(a).width(SizeSpec::flex(1)).height(SizeSpec::fixed(std::fmax(offset.y, 0.0f))))
      .child(ui::element::row<SuggestMsg>(a)
                 .child(ui::element::spacer<SuggestMsg>(a).width(SizeSpec::fixed(std::fmax(offset.x, 0.0f))).height(SizeSpec::flex(1)))
                 .child(std::move(list))
                 .child(fill()));
}

// The popup is stacked with the input at an offset of 2, the input's fixed height, so the list
// starts right below it; the two numbers must change together.
SuggestElement suggest_box(const SuggestState& state, const ViewContext& cx, const SuggestProps& props) {
  return ui::element::stack<SuggestMsg>(cx.arena)
      .child(suggest_input(state, cx, props).width(SizeSpec::flex(1)).height(SizeSpec::fixed(2)))
      .child(suggest_popup(state, cx, props, gfx::Vec2{0.0f, 2.0f}));
}

}  // namespace ui_components::table
