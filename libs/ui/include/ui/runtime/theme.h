#pragma once
// The UI's colour palette: nineteen colours and the corner radius of controls, dark or light.
//
//   Theme                the palette, fields in a fixed order (background ... shadow, control_radius)
//   dark_theme()         the dark palette (a new runtime starts with it)
//   light_theme()        the light palette
//   theme_for(light)     the light palette when `light`, else the dark one
//
// The runtime refills its palette from the application's theme flag at the start of every build
// and lends it to the view, so a switch shows on the next build for every element at once.
// Colours are straight-alpha Rgba in [0, 1]; nothing is derived from another entry: softer
// shades are made where they are used (the selection highlight, shadows).

#include "gfx/geom.h"

namespace ui::runtime {

struct Theme {
  gfx::Rgba background;        // the scene's background colour
  gfx::Rgba text;              // ordinary text
  gfx::Rgba text_muted;        // secondary text
  gfx::Rgba accent;            // focus ring, caret, selection, toggles that are on, info toasts
  gfx::Rgba control;           // button background
  gfx::Rgba control_hover;     // button background under the pointer
  gfx::Rgba control_selected;  // selected or focused button
  gfx::Rgba field;             // text-input background, toggle box, disabled button
  gfx::Rgba raised_border;     // border of drop-down panels
  gfx::Rgba card;              // cards, form panels, hairline dividers
  gfx::Rgba raised;            // toasts and drop-down panels; border of the login card
  gfx::Rgba overlay;           // modal panels
  gfx::Rgba overlay_border;    // border of modal panels
  gfx::Rgba success;           // success toasts
  gfx::Rgba amber;             // for views; no built-in widget uses it
  gfx::Rgba error;             // error toasts
  gfx::Rgba hover_overlay;     // laid over a pressable element under the pointer
  gfx::Rgba press_overlay;     // laid over an element while pressed
  gfx::Rgba shadow;            // shadows (callers scale its alpha)
  float control_radius = 0.0f; // cells: corners of controls, cards, toasts and panels

  friend bool operator==(const Theme&, const Theme&) = default;
};

const Theme& dark_theme();
const Theme& light_theme();
inline const Theme& theme_for(bool light) { return light ? light_theme() : dark_theme(); }

}  // namespace ui::runtime
