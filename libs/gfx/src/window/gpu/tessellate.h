#pragma once
// GPU tessellation of a scene into one vertex list, one index list and draw batches, in paint
// order, all in framebuffer pixels (the sink of the GPU resolve walk).
//
//   tessellate(...)        the frame: clears the lists, runs the walk, closes the last batch
//   push_clipped_quad      a quad cut to the top clip rectangle, texture coordinates following
//   fill_rect / hairline_border / fill_rounded_rect / rounded_border / shadow_quad / ring_strip
//
// Rounded shapes carry a 0.8-pixel fringe fading to transparent; shadows are one Shadow-kind quad
// the fragment shader evaluates. Items under the same clip rectangle share one batch (its scissor).
// With GFX_DEBUG_TESS set, one line per frame counts items and vertices per category.
//
// Cell-font text is placed as the CPU renderer places it: glyphs of size 1 or more keep their
// natural cell size at the pen (only the advance grows); smaller ones are reduced, centred in
// their natural width and standing on the cell's bottom, so both renderers agree and every
// glyph stays inside the text's damage box.
//
// Polygons are rasterised on the CPU as the CPU renderer does (four sub-scanlines, exact
// horizontal coverage) into one-pixel-high run quads of equal coverage.
//
// Under a clip path, shapes are filled as polygons through the path's mask (no fringe) and
// textured quads are cut into one-pixel-high pieces per mask span, texture coordinates following.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/geom.h"
#include "gfx/resolve.h"
#include "gfx/scene.h"
#include "raster/clip_cache.h"
#include "raster/edges.h"
#include "window/gpu/images.h"
#include "window/gpu/resources.h"

namespace gfx::window::gpu {

// What the fragment shader (shaders/quad.frag) draws for a vertex. The vertex carries the value
// as the float `kind`, and the shader picks by thresholds halfway between these whole numbers.
enum class VertexKind : uint8_t {
  Coverage = 0,   // glyph coverage from the glyph atlas; solid fills sample its solid cell
  Image = 1,      // a texel of the image atlas
  Shadow = 2,     // a rounded-box shadow evaluated per fragment (uv: radius and blur; extra: box
                  // centre and half size)
  RgbaVideo = 3,  // a texel of the RGBA video texture
  Nv12Video = 4,  // the NV12 video planes, BT.709 limited range
};
constexpr float kind_value(VertexKind k) { return static_cast<float>(k); }

struct Vertex {
  float pos[2];
  float uv[2];
  float color[4];
  float kind;  // kind_value of a VertexKind
  float extra[4];
};
static_assert(sizeof(Vertex) == 52);

struct DrawBatch {
  Rect scissor;  // framebuffer pixels, not rounded
  uint32_t first = 0;
  uint32_t count = 0;
};

struct OpaqueRange {
  uint32_t first = 0;
  uint32_t count = 0;
};

// What the renderer keeps between frames (contents are cleared each frame, capacity stays).
struct TessState {
  std::vector<DrawBatch> batches;
  std::vector<OpaqueRange> opaque_ranges;
  std::vector<Rect> clip_rects;  // its top clips every textured quad
  scene::ResolveStacks stacks;
  raster::EdgeTable edges;          // polygon fill scratch
  std::vector<float> coverage_row;
  std::vector<Polyline> polygon_scratch;  // a polygon item's points in pixels
  raster::ClipMaskCache masks;            // this frame's clip masks
  uint64_t batches_mark = 0, clip_rects_mark = 0, scratch_mark = 0;  // high-water marks
};

// Gives back the capacity of `list` beyond four times `mark` (its high-water mark): down to the
// smallest power of two not below the mark (1 below 2), never below the current length.
template <class T>
void trim_capacity(std::vector<T>& list, uint64_t mark) {
  if (list.capacity() <= 4 * std::max<uint64_t>(mark, 1)) return;
  uint64_t target = 1;
  if (mark >= 2) {
    while (target < mark) target <<= 1;
  }
  if (target >= list.capacity()) return;
  std::vector<T> smaller;
  smaller.reserve(std::max<size_t>(static_cast<size_t>(target), list.size()));
  for (T& v : list) smaller.push_back(std::move(v));
  list.swap(smaller);
}

// After every frame: raises the high-water marks; when `trim_now` (at most every 10 s), gives
// back capacity beyond four times the mark and restarts the marks.
void trim_tess_state(TessState& state, bool trim_now);

// The frame's video as the image quads see it: texture corners, bitmap id, tag.
struct VideoSlot {
  enum class Tag : uint8_t { Rgba = 0, Nv12 = 1, None = 2 };
  Vec2 uv0, uv1;
  uint64_t id = 0;
  Tag tag = Tag::None;
};

// What the textured quads read: the glyph atlas record, the image atlas's rectangles, the video.
struct TessSources {
  const GlyphAtlasRecord* glyphs = nullptr;
  const std::unordered_map<uint64_t, UvRect>* image_uvs = nullptr;
  VideoSlot video;
  bool video_hole = false;  // the video's rectangle is cleared (opaque range) instead of drawn
};

struct TessOutput {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};

void tessellate(std::span<const SceneCmd> commands, float width, float height, uint32_t zoom,
                const TessSources& sources, TessOutput& out, TessState& state);

// Emitters, in pixels, appending to `out`; `clip` is the top of the clip-rect stack.
void push_quad(TessOutput& out, const Rect& r, const Rgba& c);
void push_clipped_quad(TessOutput& out, const Rect& clip, const Rect& r, Vec2 uv0, Vec2 uv1, const Rgba& c,
                       VertexKind kind);
void ring_strip(TessOutput& out, std::span<const Vec2> inner, std::span<const Vec2> outer, float inner_alpha,
                float outer_alpha, const Rgba& c);
void fill_rounded_rect(TessOutput& out, const Rect& r, float radius, const Rgba& c);
void rounded_border(TessOutput& out, const Rect& r, float radius, float width, const Rgba& c);
void shadow_quad(TessOutput& out, const Rect& box, float radius, float blur, const Rect& clip, const Rgba& c);
// Polylines in pixels filled under `rule_byte` (0 NonZero, else EvenOdd) inside `clip`.
// With a mask, runs are limited to the mask's spans of their row.
void fill_polylines(TessOutput& out, TessState& state, std::span<const Polyline> polys, uint8_t rule_byte,
                    const Rect& clip, const Rgba& c, const raster::ClipMask* mask = nullptr);
// The pieces of a textured quad in pixel row `row` inside the mask's spans and [x0, x1), each
// cut to `clip` (the top of the clip-rect stack) with texture coordinates following.
void quads_in_mask_row(TessOutput& out, const Rect& clip, const raster::ClipMask& mask, int32_t row, float x0,
                       float x1, const Rect& r, Vec2 uv0, Vec2 uv1, const Rgba& c, VertexKind kind);

// The GFX_DEBUG_TESS line for the given counts (items, vertices) per category.
struct TessCounts {
  uint64_t items[5] = {0, 0, 0, 0, 0};     // rect, border, text, poly, image
  uint64_t vertices[5] = {0, 0, 0, 0, 0};
};
std::string tess_debug_line(const TessCounts& counts, uint64_t total_vertices);

}  // namespace gfx::window::gpu
