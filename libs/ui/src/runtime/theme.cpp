/*
 * Holds a dark and a light palette as compile-time constants and hands out references to them, so
 * choosing a theme builds and copies nothing. Designated initializers must follow the declaration
 * order of Theme, and a field left out silently takes its default, so a new field needs a value in
 * both tables.
 */
#include "ui/runtime/theme.h"

namespace ui::runtime {
namespace {

// Each literal is the shortest decimal of the stored float; a table, not a formula, so a
// shade can be tuned without touching its neighbours.
constexpr Theme kDark{
    .background = {0.05f, 0.055f, 0.08f, 1.0f},
    .text = {0.85f, 0.86f, 0.88f, 1.0f},
    .text_muted = {0.5f, 0.52f, 0.56f, 1.0f},
    .accent = {0.35f, 0.6f, 0.95f, 1.0f},
    .control = {0.16f, 0.18f, 0.24f, 1.0f},
    .control_hover = {0.19f, 0.22f, 0.3f, 1.0f},
    .control_selected = {0.22f, 0.26f, 0.36f, 1.0f},
    .field = {0.125f, 0.135f, 0.185f, 1.0f},
    .raised_border = {0.19f, 0.21f, 0.28f, 1.0f},
    .card = {0.085f, 0.095f, 0.13f, 1.0f},
    .raised = {0.12f, 0.13f, 0.18f, 1.0f},
    .overlay = {0.12f, 0.13f, 0.18f, 1.0f},
    .overlay_border = {0.19f, 0.21f, 0.28f, 1.0f},
    .success = {0.3f, 0.8f, 0.5f, 1.0f},
    .amber = {0.9f, 0.75f, 0.4f, 1.0f},
    .error = {0.92f, 0.45f, 0.45f, 1.0f},
    .hover_overlay = {0.85f, 0.88f, 0.95f, 0.14f},
    .press_overlay = {0.85f, 0.88f, 0.95f, 0.22f},
    .shadow = {0.0f, 0.0f, 0.0f, 0.35f},
    .control_radius = 0.4f,
};

// The steps from control to control_hover to control_selected darken here, while in the dark table
// they lighten; the hover and press tints are likewise dark here and light there. The control
// radius is equal in both, so switching themes leaves that shape alone.
constexpr Theme kLight{
    .background = {0.96f, 0.96f, 0.97f, 1.0f},
    .text = {0.12f, 0.13f, 0.16f, 1.0f},
    .text_muted = {0.45f, 0.47f, 0.52f, 1.0f},
    .accent = {0.15f, 0.4f, 0.85f, 1.0f},
    .control = {0.88f, 0.89f, 0.92f, 1.0f},
    .control_hover = {0.83f, 0.85f, 0.9f, 1.0f},
    .control_selected = {0.78f, 0.81f, 0.88f, 1.0f},
    .field = {0.925f, 0.93f, 0.955f, 1.0f},
    .raised_border = {0.78f, 0.8f, 0.85f, 1.0f},
    .card = {1.0f, 1.0f, 1.0f, 1.0f},
    .raised = {0.9f, 0.92f, 0.96f, 1.0f},
    .overlay = {1.0f, 1.0f, 1.0f, 1.0f},
    .overlay_border = {0.9f, 0.905f, 0.925f, 1.0f},
    .success = {0.1f, 0.55f, 0.3f, 1.0f},
    .amber = {0.7f, 0.5f, 0.05f, 1.0f},
    .error = {0.8f, 0.2f, 0.2f, 1.0f},
    .hover_overlay = {0.1f, 0.15f, 0.3f, 0.1f},
    .press_overlay = {0.1f, 0.15f, 0.3f, 0.17f},
    .shadow = {0.1f, 0.12f, 0.18f, 0.25f},
    .control_radius = 0.4f,
};

}  // namespace

// The tables have static storage, so the reference stays valid for the whole program.
const Theme& dark_theme() { return kDark; }
const Theme& light_theme() { return kLight; }

}  // namespace ui::runtime
