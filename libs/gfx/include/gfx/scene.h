#pragma once
// Scene: one frame's drawing as an ordered display list plus a background colour.
//
//   auto s = std::make_shared<Scene>();
//   s->background = {0.1f, 0.1f, 0.1f, 1};
//   s->push_clip_rect({0, 0, 40, 10});
//   s->fill_rounded_rect({1, 1, 10, 3}, {1, 1, 1, 1}, 0.5f);
//   s->pop_clip();
//   SharedScene frame = std::move(s);   // immutable from here on
//
// List order is paint order. Clip, transform and opacity are brackets (push ... pop), not
// command attributes. Geometry is in character cells (fractional), y down; colours are
// straight Rgba. Builders append exactly one command and validate nothing: NaN, negative sizes
// and unpaired pushes/pops are recorded as given and dealt with by the resolve walk.
// Once handed over (SharedScene), a scene is never changed; "the same scene" is pointer
// identity of the shared pointer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/geom.h"
#include "gfx/path.h"
#include "gfx/stroke.h"

namespace gfx::scene {

using bitmap::Bitmap;
using raster::LineCap;

// The stroke of a Path command.
struct Stroke {
  std::vector<float> dash;  // dash, gap, dash, ...; empty = solid
  Rgba color;
  float width = 0.0f;       // in cell widths; stroking uses max(width, 0.01) / 2 per side
  float dash_phase = 0.0f;  // distance into the pattern where each polyline starts
  LineCap cap = LineCap::Square;
};

// The thirteen command kinds, in their fixed order (the variant index is the kind): the push
// and pop kinds come after every drawing kind.
enum class CmdKind : std::uint8_t {
  FillRect = 0, Border, Text, Path, Image, Shadow,
  PushClipRect, PushClipPath, PopClip, PushTransform, PopTransform, PushOpacity, PopOpacity,
};

namespace cmd {
struct FillRect { Rect rect; Rgba color; float radius = 0.0f; };
struct Border { Rect rect; Rgba color; float radius = 0.0f; };
struct Text {
  std::string text;   // UTF-8
  Vec2 pos;           // top-left corner of the run
  Rgba color;
  float size = 1.0f;  // in cell rows; the box is max(size, 1) rows tall
  FontId font = 0;
  bool bold = false, italic = false, underline = false;
  bool dim = false;   // alpha becomes alpha * alpha * 0.55 when resolved
};
struct Path {
  path::Path path;
  std::optional<Stroke> stroke;  // absent: not stroked
  std::optional<Rgba> fill;      // absent: not filled
  std::uint8_t fill_rule = 0;    // fill only: 0 NonZero, any other value EvenOdd
};
struct Image { Rect rect; Bitmap bitmap; };  // the bitmap's pixels are shared, not copied
struct Shadow {
  Rect rect;  // the box casting the shadow
  Rgba color;
  float dx = 0.0f, dy = 0.0f;  // offset of the shadow from the box
  float radius = 0.0f;         // corner radius of the box
  float blur = 0.0f;
};
struct PushClipRect { Rect rect; };
struct PushClipPath { path::Path path; };
struct PopClip {};
struct PushTransform { Affine transform; };
struct PopTransform {};
struct PushOpacity { float opacity = 1.0f; };  // unclamped; clamped to 0..1 when resolved
struct PopOpacity {};
}  // namespace cmd

using SceneCmd = std::variant<cmd::FillRect, cmd::Border, cmd::Text, cmd::Path, cmd::Image, cmd::Shadow,
                              cmd::PushClipRect, cmd::PushClipPath, cmd::PopClip, cmd::PushTransform,
                              cmd::PopTransform, cmd::PushOpacity, cmd::PopOpacity>;

inline CmdKind kind_of(const SceneCmd& c) { return static_cast<CmdKind>(c.index()); }

struct Scene {
  std::vector<SceneCmd> commands;
  Rgba background;  // what renderers clear to before drawing
  // Device pixels a cell takes on the grid the scene is drawn for, when the builder knows it:
  // painters snap hairlines to it. Renderers ignore it.
  std::optional<Vec2> cell_pixels{};

  // Drawing. Each appends one command.
  void fill_rect(const Rect& r, const Rgba& color);                        // radius 0
  void fill_rounded_rect(const Rect& r, const Rgba& color, float radius);
  void border(const Rect& r, const Rgba& color);                           // radius 0
  void rounded_border(const Rect& r, const Rgba& color, float radius);
  void text(cmd::Text t);                                                  // as given
  // Solid stroke, Square caps, phase 0; no fill, fill rule 0.
  void stroke_path(path::Path p, float width, const Rgba& color);
  void stroke_path_with(path::Path p, Stroke stroke);                      // no fill, rule 0
  void fill_path(path::Path p, const Rgba& color);                         // rule 1 (EvenOdd)
  void fill_path_ref(path::Path p, const Rgba& color);                     // rule 0 (NonZero)
  void fill_stroke_path(path::Path p, std::optional<Rgba> fill, std::optional<Stroke> stroke,
                        std::uint8_t fill_rule);
  void fill_stroke_path_default(path::Path p, std::optional<Rgba> fill,
                                std::optional<Stroke> stroke);             // rule 0
  void image(const Rect& r, Bitmap bitmap);
  // Note the order: radius and blur before the offset.
  void shadow(const Rect& r, const Rgba& color, float radius, float blur, float dx, float dy);

  // Brackets.
  void push_clip_rect(const Rect& r);
  void push_clip_path(path::Path p);
  void pop_clip();
  void push_transform(const Affine& m);
  void pop_transform();
  void push_opacity(float opacity);  // stored unclamped
  void pop_opacity();

  // Shifts everything recorded so far: wraps the list in PushTransform(1,0,0,1,dx,dy) ...
  // PopTransform. Does nothing on an empty list or when dx == 0 and dy == 0 (a NaN still
  // wraps). Commands appended afterwards are not shifted.
  void translate_all(float dx, float dy);
};

using SharedScene = std::shared_ptr<const Scene>;

}  // namespace gfx::scene

namespace gfx {
using scene::Scene;
using scene::SceneCmd;
using scene::SharedScene;
}  // namespace gfx
