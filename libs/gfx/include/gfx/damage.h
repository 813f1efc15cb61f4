#pragma once
// Damage tracking: what changed between the scene drawn last and the scene to draw now, and
// how much of a render target that last showed an older frame must be redrawn.
//
// Rectangles are in cells (the scene's units), fractional, y down. Nothing here draws or keeps
// state: the previous-frame record and the history belong to the renderers.
//
//   compute(prev, scene, w, h, zoom, viewport)  Nothing / Partial(grown, clipped) / Full
//   diff_scenes(old, new)                       the changed area of two command lists
//   command_bounds(cmd)                         everything a command can paint, untransformed
//   commands_equal(a, b) / scenes_equal(a, b)   IEEE equality: a NaN anywhere never equals
//   damage_since(history, since)                what changed on screen after frame `since`
//   pixel_span(rect, zoom, W, H)                the pixel columns and rows covering a rectangle

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "gfx/geom.h"
#include "gfx/scene.h"

namespace gfx::window::damage {

struct Damage {
  enum class Kind : uint8_t { Nothing, Partial, Full };
  Kind kind = Kind::Nothing;
  Rect rect;  // meaningful for Partial only

  static Damage nothing() { return {Kind::Nothing, {}}; }
  static Damage partial(const Rect& r) { return {Kind::Partial, r}; }
  static Damage full() { return {Kind::Full, {}}; }
  bool is_nothing() const { return kind == Kind::Nothing; }
  bool is_partial() const { return kind == Kind::Partial; }
  bool is_full() const { return kind == Kind::Full; }
  friend bool operator==(const Damage& a, const Damage& b) {
    return a.kind == b.kind && (a.kind != Kind::Partial || a.rect == b.rect);
  }
};

// What a renderer keeps after presenting a frame.
struct PreviousFrame {
  SharedScene scene;
  uint32_t width = 0;   // surface size in physical pixels
  uint32_t height = 0;
  uint32_t zoom = 0;    // zoom level
};

// One presented frame in a renderer's damage history (oldest first, at most a few kept).
struct DamageRecord {
  uint64_t frame = 0;  // one more for every presented frame
  Rect rect;           // that frame's own damage
};
using DamageHistory = std::deque<DamageRecord>;

// The viewport in cells is (0, 0, width / (2 zoom), height / (4 zoom)). A partial answer is
// grown by one cell on every side and cut to the viewport.
Damage compute(const PreviousFrame* previous, const SharedScene& scene, uint32_t width,
               uint32_t height, uint32_t zoom, const Rect& viewport);

// The changed area of two command lists: neither grown nor clipped. Full when a changed command
// has no bounds or a clip, transform or opacity bracket changed.
Damage diff_scenes(std::span<const SceneCmd> old_cmds, std::span<const SceneCmd> new_cmds);

// The area a command can paint, before any transform; none for paths, images and brackets.
std::optional<Rect> command_bounds(const SceneCmd& cmd);

bool commands_equal(const SceneCmd& a, const SceneCmd& b);
// Equal backgrounds and pairwise equal commands: a rebuilt but identical scene.
bool scenes_equal(const Scene& a, const Scene& b);

Damage damage_since(const DamageHistory& history, uint64_t since);

// Pixel columns x0 <= x < x1 and rows y0 <= y < y1, within the surface.
struct PixelSpan {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PixelSpan&, const PixelSpan&) = default;
};
PixelSpan pixel_span(const Rect& rect, uint32_t zoom, uint32_t width, uint32_t height);

}  // namespace gfx::window::damage
