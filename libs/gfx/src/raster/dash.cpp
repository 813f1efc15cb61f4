#include <cmath>

#include "base/floats.h"
#include "gfx/stroke.h"

namespace gfx::raster {
namespace {

constexpr float kMinEntry = 1e-6f;
// Upper bound on dash boundaries cut in one call. A dashed line of absurd length (1e30 cells,
// or a tiny pattern on a long path) would otherwise cut dashes without end; past this many
// the rest of the geometry keeps its current on/off state undashed. Far above any line a
// screen shows (65536 dashes of a tenth of a cell span thousands of cells).
constexpr std::size_t kMaxBoundaries = 1u << 16;

// Room for a quad and a join pair per point, or a quad and a disc, reserved once per call
// (reserving per polyline would regrow the list every time).
std::size_t piece_estimate(std::span<const Polyline> lines, LineCap cap) {
  std::size_t points = 0;
  for (const Polyline& l : lines) points += l.size();
  return (cap == LineCap::Round ? 2 : 3) * points;
}

float pattern_sum(std::span<const float> dash) {
  float s = 0.0f;
  for (float e : dash) s += e;
  return s;
}

// The cursor in the pattern: which entry, whether it draws, and how much of it is left.
struct Cursor {
  std::span<const float> dash;
  std::size_t index = 0;
  bool on = true;
  float left = 0.0f;

  float entry(std::size_t i) const { return base::max_f(dash[i], kMinEntry); }
  void next() {
    index = index + 1 == dash.size() ? 0 : index + 1;
    on = !on;
    left = entry(index);
  }
};

}  // namespace

std::vector<Polyline> dash_polylines(std::span<const Polyline> lines, std::span<const float> dash, float phase) {
  std::vector<Polyline> dashes;
  if (dash.empty() || !(pattern_sum(dash) > 0.0f)) {
    // No usable pattern: every polyline is one solid dash.
    for (const Polyline& l : lines)
      if (l.size() >= 2) dashes.push_back(l);
    return dashes;
  }
  float period = 0.0f;
  for (float e : dash) period += base::max_f(e, kMinEntry);
  // With an odd count the second round starts with a gap, so on/off repeats every two rounds.
  if (dash.size() % 2 == 1) period *= 2.0f;

  std::size_t budget = kMaxBoundaries;
  for (const Polyline& line : lines) {
    if (line.empty()) continue;
    float offset = std::fmod(phase, period);
    if (offset < 0.0f) offset += period;

    Cursor cur{dash, 0, true, base::max_f(dash[0], kMinEntry)};
    // Mathematically one period of steps suffices; float rounding of huge offsets may not
    // shrink them, so the walk is bounded by two periods of entries.
    for (std::size_t steps = 0; offset >= cur.left && steps < 4 * dash.size() + 2; ++steps) {
      offset -= cur.left;
      cur.next();
    }
    cur.left -= offset;

    Polyline current;
    if (cur.on) current.push_back(line[0]);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      Vec2 p = line[i];
      const Vec2 q = line[i + 1];
      float len = std::hypot(q.x - p.x, q.y - p.y);
      while (len > cur.left && budget > 0) {
        --budget;
        const float f = cur.left / len;
        const Vec2 x{p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)};
        if (cur.on) {
          current.push_back(x);
          if (current.size() >= 2) dashes.push_back(std::move(current));
          current.clear();
        } else {
          current.clear();
          current.push_back(x);
        }
        len -= cur.left;
        p = x;
        cur.next();
      }
      if (cur.on) current.push_back(q);
      cur.left -= len;
    }
    if (current.size() >= 2) dashes.push_back(std::move(current));
  }
  return dashes;
}

std::vector<Polyline> dash_and_stroke(std::span<const Polyline> lines, float width, LineCap cap,
                                      std::span<const float> dash, float phase) {
  const float h = base::max_f(width, 0.01f) * 0.5f;
  std::vector<Polyline> out;
  if (dash.empty() || !(pattern_sum(dash) > 0.0f)) {
    out.reserve(piece_estimate(lines, cap));
    for (const Polyline& l : lines) stroke_polyline(l, h, cap, out);
    return out;
  }
  const std::vector<Polyline> dashes = dash_polylines(lines, dash, phase);
  out.reserve(piece_estimate(dashes, cap));
  for (const Polyline& d : dashes) stroke_polyline(d, h, cap, out);
  return out;
}

}  // namespace gfx::raster
