/*
 * Draws small vector shapes into a scene or builds their outlines. The dot and spinner factories
 * return shared callbacks that hold their colours by value and compute the geometry at each call
 * from the width, height and time they are given, so one callback serves any size. The path
 * builders return closed outlines made of straight segments, and the arrow head is drawn at once.
 */
#include "ui/paint/paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace ui::paint {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kEllipseVertices = 40;
constexpr int kCylinderSteps = 16;
constexpr int kArcSegments = 24;
constexpr float kArcSpan = 5.0f * kPi / 3.0f;  // 300 degrees
constexpr float kTurnsPerSecond = 1.2f;
}  // namespace

float smaller_side(float w, float h) {
  // fmin ignores a single NaN operand; only two NaNs leave none, and then w stands.
  const float m = std::fmin(w, h);
  return std::isnan(m) ? w : m;
}

// The stroke is 0.3 of half the size, held between 0.15 and 0.6. The radius leaves room for half
// the stroke plus a 0.05 margin: size 2 gives stroke 0.3 and radius 0.8, so the outer edge is at
// 0.95. Very small sizes stop at radius 0.25.
SpinnerMetrics spinner_metrics(float size) {
  const float half = 0.5f * size;
  const float stroke = std::min(0.6f, std::max(0.15f, 0.3f * half));
  const float radius = std::max(half - 0.5f * stroke - 0.05f, 0.25f);
  return {radius, stroke};
}

PaintFn dot(gfx::Rgba colour) {
  return std::make_shared<const std::function<void(gfx::Scene&, float, float, float)>>(
      [colour](gfx::Scene& scene, float w, float h, float) {
        const float m = smaller_side(w, h);
        scene.fill_stroke_path_default(gfx::Path::circle(0.5f * w, 0.5f * h, 0.5f * m * 0.55f), colour, std::nullopt);
      });
}

PaintFn spinner(gfx::Rgba track, gfx::Rgba arc) {
  return std::make_shared<const std::function<void(gfx::Scene&, float, float, float)>>(
      [track, arc](gfx::Scene& scene, float w, float h, float t) {
        const SpinnerMetrics m = spinner_metrics(smaller_side(w, h));
        const float cx = 0.5f * w, cy = 0.5f * h;
        scene.stroke_path(gfx::Path::circle(cx, cy, m.radius), m.stroke, track);
        // The start angle depends only on `t`, so no state is kept between frames: t = 0.5 gives
        // 0.6 of a turn.
        const float a0 = t * 2.0f * kPi * kTurnsPerSecond;
        gfx::Path p;
        // Inclusive bound: 24 segments need 25 points, 12.5 degrees apart.
        for (int i = 0; i <= kArcSegments; ++i) {
          const float a = a0 + static_cast<float>(i) * kArcSpan / kArcSegments;
          const float x = cx + m.radius * std::cos(a), y = cy + m.radius * std::sin(a);
          if (i == 0) {
            p.move_to(x, y);
          } else {
            p.line_to(x, y);
          }
        }
        scene.stroke_path(std::move(p), m.stroke, arc);
      });
}

gfx::Path ellipse_path(float cx, float cy, float rx, float ry) {
  gfx::Path p;
  p.move_to(cx + rx, cy);
  // Vertex 0 is the move_to above, so the loop starts at 1; close() supplies the last edge.
  for (int i = 1; i < kEllipseVertices; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kEllipseVertices;
    p.line_to(cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  return std::move(p).close();
}

gfx::Path cylinder_path(float x, float y, float w, float h) {
  // The caps flatten to at most 0.35, so a tall cylinder does not get bulging ends: height 1 gives
  // 0.18, height 4 gives 0.35.
  const float ry = std::min(0.18f * h, 0.35f);
  const float rx = 0.5f * w;
  const float cx = x + rx;
  gfx::Path p;
  p.move_to(x, y + ry);
  for (int i = 0; i <= kCylinderSteps; ++i) {
    // The angle runs from pi down to 0, left to right, and subtracting the sine bends the top edge
    // upwards, as y grows downwards.
    const float a = (1.0f - static_cast<float>(i) / kCylinderSteps) * kPi;
    p.line_to(cx + rx * std::cos(a), y + ry - ry * std::sin(a));
  }
  p.line_to(x + w, y + h - ry);
  for (int j = 0; j <= kCylinderSteps; ++j) {
    // Back from right to left with the sine added, so the bottom bulges down; close() then draws
    // the left side.
    const float a = static_cast<float>(j) * kPi / kCylinderSteps;
    p.line_to(cx + rx * std::cos(a), y + h - ry + ry * std::sin(a));
  }
  return std::move(p).close();
}

void arrow_head(gfx::Scene& scene, float ax, float ay, float bx, float by, gfx::Rgba colour) {
  const float dx = bx - ax, dy = by - ay;
  // The floor avoids dividing by zero when both points coincide; the direction is then zero and
  // the triangle shrinks to the tip.
  const float len = std::max(std::hypot(dx, dy), 0.001f);
  const float ux = dx / len, uy = dy / len;
  const float cx = bx - 0.45f * ux, cy = by - 0.45f * uy;
  // Perpendicular to the direction, half the base width: from (0, 0) to (1, 0) the base corners
  // are (0.55, 0.2) and (0.55, -0.2).
  const float px = -0.2f * uy, py = 0.2f * ux;
  scene.fill_stroke_path_default(
      gfx::Path{}.move_to(bx, by).line_to(cx + px, cy + py).line_to(cx - px, cy - py).close(), colour,
      std::nullopt);
}

}  // namespace ui::paint
