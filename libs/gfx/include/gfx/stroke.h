#pragma once
// Stroking, dashing and rounded-rectangle outlines: polylines in, closed polygon pieces out.
//
//   stroke_polyline      one polyline -> segment quads, miter/bevel joins or round discs
//   stroke_polylines     many polylines, Square caps, width floored at 0.01
//   dash_and_stroke      cut into dashes by a pattern, then stroke every dash
//   rounded_rect_polygon / corner_segments / rounded_rect_outline   rounded boxes
//   edge_direction(s)    unit directions of polygon edges
//
// Every piece is a small closed polygon (first point repeated) whose signed area sum
// S = sum(x_i*y_{i+1} - x_{i+1}*y_i) is never positive, so filling all pieces together with
// the non-zero rule paints their union without holes. All functions are pure; none fails on
// degenerate or non-finite input (it yields fewer or no pieces).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/geom.h"

namespace gfx::raster {

// End and join style. Values other than these three behave as Butt.
enum class LineCap : std::uint8_t { Butt = 0, Square = 1, Round = 2 };

// Appends the pieces of one polyline stroked with half width h to `out`. A polyline of three
// or more points whose last point is within 1e-6 of its first is closed (a ring, no caps).
void stroke_polyline(std::span<const Vec2> points, float half_width, LineCap cap,
                     std::vector<Polyline>& out);

// Each polyline stroked with half width max(width, 0.01) * 0.5 and Square caps.
std::vector<Polyline> stroke_polylines(std::span<const Polyline> lines, float width);

// Dashes every polyline by `dash` (dash, gap, dash, ...; restarting at `phase` for each
// polyline) and strokes each dash with half width max(width, 0.01) * 0.5. An empty pattern,
// or one whose sum is not above 0 (or NaN), strokes solid.
std::vector<Polyline> dash_and_stroke(std::span<const Polyline> lines, float width, LineCap cap,
                                      std::span<const float> dash, float phase);

// The dashes alone (before stroking), for tests and tools; without a usable pattern each
// polyline of two or more points comes back whole.
std::vector<Polyline> dash_polylines(std::span<const Polyline> lines, std::span<const float> dash,
                                     float phase);

// 4 * (segments + 1) points, clockwise on screen from the top edge, not closed. The radius is
// limited to half the width and height but not floored (a negative radius stays negative).
// `segments` below 1 is taken as 1.
Polyline rounded_rect_polygon(const Rect& r, float radius, std::uint32_t segments);

// Segments per corner for a radius in pixels: ceil(sqrt(r / 2.4) * pi / 2) clamped to 2..24.
std::uint32_t corner_segments(float radius_px);

// A rounded rectangle flattened at tolerance 0.3 with the identity transform.
std::vector<Polyline> rounded_rect_outline(const Rect& r, float radius);

// Unit vector from point i to point (i + 1) mod m, or none when that edge is shorter than 1e-6
// (or its length is NaN), or i or m is out of range.
std::optional<Vec2> edge_direction(std::span<const Vec2> points, std::size_t i, std::size_t m);
// edge_direction for edges 0 .. edge_count - 1 with the missing ones left out.
std::vector<Vec2> edge_directions(std::span<const Vec2> points, std::size_t edge_count, std::size_t m);

}  // namespace gfx::raster
