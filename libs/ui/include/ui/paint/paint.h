#pragma once
// Paint functions for canvas elements, and the path builders they and the views draw with.
//
//   PaintFn                      (scene, width, height, time): pushes paths in canvas units
//   dot(colour)                  a filled circle, 0.55 of the smaller side across
//   spinner(track, arc)          a ring in the track colour with a 300-degree arc turning
//                                1.2 times a second
//   spinner_metrics(size)        the spinner's (radius, stroke width) for the smaller side
//   ellipse_path(cx, cy, rx, ry) a closed 40-vertex polygon
//   cylinder_path(x, y, w, h)    the closed outline of an upright cylinder
//   arrow_head(scene, from, to)  a filled triangle 0.45 long and 0.4 wide at `to`
//
// Canvas units are square: one unit is one cell high and two cells wide; the painter sets up
// the transform and clip around the call. Paint functions hold no state between calls: the
// time is an argument. y points down, so growing angles turn clockwise on screen.

#include "gfx/geom.h"
#include "gfx/path.h"
#include "gfx/scene.h"
#include "ui/element/shared_fn.h"

namespace ui::paint {

using PaintFn = element::SharedFn<void(gfx::Scene&, float, float, float)>;

struct SpinnerMetrics {
  float radius = 0.0f;
  float stroke = 0.0f;
  friend bool operator==(const SpinnerMetrics&, const SpinnerMetrics&) = default;
};

// half = size / 2; stroke = clamp(0.3 * half, 0.15, 0.6); radius = max(half - stroke/2 - 0.05, 0.25).
SpinnerMetrics spinner_metrics(float size);

// The smaller of w and h (a single NaN side is ignored), or w when both are NaN.
float smaller_side(float w, float h);

PaintFn dot(gfx::Rgba colour);
PaintFn spinner(gfx::Rgba track, gfx::Rgba arc);

gfx::Path ellipse_path(float cx, float cy, float rx, float ry);
gfx::Path cylinder_path(float x, float y, float w, float h);
void arrow_head(gfx::Scene& scene, float ax, float ay, float bx, float by, gfx::Rgba colour);

}  // namespace ui::paint
