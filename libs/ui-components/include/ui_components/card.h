#pragma once
// What every raised card shares (dialogs, the palette, the completion list, toasts, the
// shortcuts overlay): where its shadow falls. Callers give the shadow's colour, the theme's
// shadow with their own alpha.
//
//   CardShadow::blur, dx, dy    a soft shadow (1.5 cells) half a cell below the card

namespace ui_components {

struct CardShadow {
  static constexpr float blur = 1.5f;
  static constexpr float dx = 0.0f;
  static constexpr float dy = 0.5f;  // cells
};

}  // namespace ui_components
