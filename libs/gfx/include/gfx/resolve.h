#pragma once
// The resolve walk: one pass over a scene's commands in paint order that keeps the clip,
// transform and opacity brackets on three stacks and turns every drawing command into zero,
// one or two ResolvedItems with final bounds, colours and flattened geometry. Each item goes at
// once to the backend's ResolveSink together with the current clip.
//
//   resolve_gpu    renderer-owned stacks (capacity kept between frames), viewport seed
//   resolve_cells  character grid, seed given, tolerance given (0.2)
//   resolve_cpu    one CPU band, tolerance 0.05; a band without area draws nothing
//   resolve_text   text extraction, seed (0, 0, columns, rows), tolerance given (0.2)
//
// The walk culls nothing: each sink decides what lies outside clip.rect or its clip paths.
// It has no errors. NaN or absurd geometry flows through under the float rules and yields
// items with NaN or huge bounds, or none; flattening, stroking and dashing are bounded, so no
// input makes the walk hang. Pops never remove the seeds.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "gfx/geom.h"
#include "gfx/scene.h"

namespace gfx::scene {

// One clip path as the clip stack holds it: flattened polylines in output space, shared by
// reference count so a cache keyed by it keeps it (and its address) alive.
using ClipPath = std::shared_ptr<const std::vector<Polyline>>;

// One entry of the clip stack. A point is inside when it lies in `rect` and inside every path.
struct ClipEntry {
  std::vector<ClipPath> paths;  // oldest first; entries share them, never copy polylines
  Rect rect;                    // in output space (cells)
};

enum class ItemKind : std::uint8_t { Rectangle = 0, Border, Text, Polygons, Image, Shadow };

namespace item {
struct Rectangle {
  float radius = 0.0f;  // the command's corner radius, untransformed
  Rect rect;            // bounding box of the transformed rectangle
  Rgba color;
};
struct Border {
  float radius = 0.0f;
  Rect rect;
  Rgba color;
};
struct Text {
  float size = 1.0f;  // untransformed
  FontId font = 0;
  bool bold = false, italic = false, underline = false;  // dim is already in color
  Vec2 pos;                // the transformed top-left point
  Rgba color;
  std::string_view text;   // borrowed from the scene: valid during the sink call only
};
struct Polygons {
  std::uint8_t fill_rule = 0;  // 0 NonZero, other values EvenOdd
  Rgba color;
  std::vector<Polyline> polylines;  // owned; the sink may move them out
};
struct Image {
  float opacity = 1.0f;                  // the current opacity; the sink applies it
  Rect rect;                             // bounding box
  const bitmap::Bitmap* bitmap = nullptr;  // borrowed from the scene: valid during the call only
};
struct Shadow {
  float radius = 0.0f, blur = 0.0f, dx = 0.0f, dy = 0.0f;  // untransformed
  Rect rect;  // bounding box of the transformed box, not offset or grown
  Rgba color;
};
}  // namespace item

using ResolvedItem =
    std::variant<item::Rectangle, item::Border, item::Text, item::Polygons, item::Image, item::Shadow>;

inline ItemKind kind_of(const ResolvedItem& i) { return static_cast<ItemKind>(i.index()); }

// The backend's consumer. draw is called once per item in paint order. `clip` is the current
// top of the clip stack, valid for the call; a sink that keeps clip paths beyond the call
// copies the entry (or its shared paths), which keeps them alive.
class ResolveSink {
 public:
  virtual ~ResolveSink() = default;
  virtual void draw(ResolvedItem& item, const ClipEntry& clip) = 0;
};

// The three stacks. The GPU renderer keeps one set between frames so a frame allocates no
// stack storage once they have grown; every walk empties and reseeds them first.
struct ResolveStacks {
  std::vector<ClipEntry> clips;
  std::vector<Affine> transforms;
  std::vector<float> opacities;
};

// The walk shared by every backend: seeds `stacks` (after emptying them) with {no paths,
// seed}, the identity and 1.0, then resolves `commands` at flattening tolerance `tolerance`.
void resolve(std::span<const SceneCmd> commands, const Rect& seed, float tolerance,
             ResolveStacks& stacks, ResolveSink& sink);

void resolve_gpu(std::span<const SceneCmd> commands, const Rect& viewport, float tolerance,
                 ResolveStacks& stacks, ResolveSink& sink);
void resolve_cells(std::span<const SceneCmd> commands, const Rect& seed, float tolerance, ResolveSink& sink);
void resolve_text(std::span<const SceneCmd> commands, const Rect& seed, float tolerance, ResolveSink& sink);
// One CPU band in cells at tolerance 0.05. Returns without calling the sink when the band's
// width or height is not above 0.
void resolve_cpu(std::span<const SceneCmd> commands, const Rect& band, ResolveSink& sink);

// The flattening tolerance of the CPU bands.
inline constexpr float kCpuTolerance = 0.05f;

// Helpers the walk uses, for sinks and tests.
// alpha * opacity when opacity < 1; otherwise alpha unchanged (NaN opacity too).
float alpha_with_opacity(float alpha, float opacity);
// Min and max corners of r's four corners under m (what transformed_bounds is built from,
// for callers that accumulate corners and must not round-trip through a width).
struct Extent {
  float x0, y0, x1, y1;
};
Extent transformed_extent(const Rect& r, const Affine& m);
// Bounding box of the four transformed corners; min/max ignore a NaN where the other is a number.
Rect transformed_bounds(const Rect& r, const Affine& m);
// The part of r inside clip, with width and height floored at 0; NaN parts of r take clip's.
Rect intersect_clip(const Rect& clip, const Rect& r);

}  // namespace gfx::scene
