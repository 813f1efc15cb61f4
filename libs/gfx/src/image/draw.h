#pragma once
// CPU drawing of resolved items into a band of 0x00RRGGBB pixels.
//
//   CpuSink                       the CPU backend's ResolveSink: one per band walk
//   draw_item(sink, item, clip)   converts one item from cells to pixels and paints it
//   PixelItem / to_pixels / paint_item   an item in pixels, made once and painted in any band
//   skip_under_next               what of a shadow the opaque fill drawn right after it covers
//   fill_rect / mask_fill_row     axis-aligned rectangles (pixel centres; rows by edges under a mask)
//   fill_rounded_rect / stroke_rounded_rect / draw_shadow   signed-distance rounded boxes
//   border_edges                  a one-pixel outline as four rectangles (corners painted twice)
//   draw_image / blit / sample_blit   bitmaps stretched over a destination
//   fill_polys                    anti-aliased polygons through the coverage rasteriser
//   draw_text / glyph_blit        text runs in the cell font and in proportional fonts
//
// Units: at zoom level z a cell is sx = 2z by sy = 4z pixels and s = z / 4. Corner radii count
// in cell heights, border lines are 1.4 s pixels, shadow blur is blur * 7 * s pixels.
// Every routine paints only rows of its target and columns inside the frame, so bands can be
// painted on several threads at once. Nothing here fails: shapes outside the band, outside the
// clip, of zero or NaN size paint nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/geom.h"
#include "gfx/resolve.h"
#include "image/fill.h"
#include "image/pixel.h"
#include "raster/clip_cache.h"
#include "raster/raster.h"

namespace gfx::image {

using raster::ClipMask;

// Pixels an opaque fill is sure to overwrite, as ranges of pixel centres (both ends included):
// columns [x0, x1] of rows [y0, y1], and columns [x2, x3] of rows [y2, y3]. Empty by default.
struct Occluder {
  float x0 = 1, x1 = 0, y0 = 1, y1 = 0;
  float x2 = 1, x3 = 0, y2 = 1, y3 = 0;
};

struct TextStyle {
  float size = 1.0f;  // in cell rows
  FontId font = 0;    // 0: the cell font; other ids place by advances at quarter pixels
  bool bold = false, italic = false, underline = false;
};

// ---- Items in pixels ---------------------------------------------------------------------
// A resolved item converted from cells to pixels at one zoom level: what the painters below
// take. draw_item converts and paints at once; a frame cut into bands converts each item once
// and paints it in every band it reaches (image/band_plan.h).
namespace op {
struct Fill {  // fill_rounded_rect when rounded, else fill_rect
  Rect rect;
  float radius = 0.0f;
  bool rounded = false;
  Rgba color;
};
struct Outline {  // stroke_rounded_rect when rounded, else border_edges
  Rect rect;
  float radius = 0.0f, line = 0.0f;
  bool rounded = false;
  Rgba color;
};
struct Text {
  float x = 0.0f, y = 0.0f;  // the top-left corner of the run's first cell row
  std::string_view text;     // borrowed from the scene
  Rgba color;
  TextStyle style;
};
struct Polygons {
  std::vector<Polyline> polys;
  uint8_t fill_rule = 0;
  Rgba color;
};
struct Image {
  Rect dest;
  const Bitmap* bitmap = nullptr;  // borrowed; null paints nothing
  float opacity = 1.0f;
};
struct Shadow {
  Rect rect;
  float radius = 0.0f, blur = 0.0f, dx = 0.0f, dy = 0.0f;
  Rgba color;
};
}  // namespace op
using PixelItem = std::variant<op::Fill, op::Outline, op::Text, op::Polygons, op::Image, op::Shadow>;

// The units of zoom level z: a cell is sx = 2z by sy = 4z pixels, s = z / 4.
struct Scale {
  uint32_t z;
  float sx, sy, s;
  explicit Scale(uint32_t zoom);
};

// The item in pixels; a Polygons item gives up its polylines.
PixelItem to_pixels(scene::ResolvedItem& item, const Scale& k);
// Paints the item under the clip rectangle (pixels) and mask; `skip` applies to shadows only.
void paint_item(const PixelItem& item, const BandTarget& t, const Rect& clip, const ClipMask* mask, uint32_t z,
                FillScratch& scratch, const Occluder& skip = {});
// The pixels of a shadow (clipped to `shadow_clip`, in cells, without clip paths) that `next`,
// drawn right after it, overwrites whatever the shadow left there: empty unless `next` is an
// opaque fill under the same clip rectangle and no clip path.
Occluder skip_under_next(const scene::ResolvedItem& next, const scene::ClipEntry& next_clip,
                         const Rect& shadow_clip, const Scale& k);

// The band context of one CPU walk: the target, the zoom, the walk's clip-mask cache and the
// polygon fill's working memory (kept for the walk, so its many small fills allocate once).
// A shadow waits for the next item: when that is an opaque fill under the same clip, the shadow
// leaves out the pixels the fill overwrites anyway. finish() (also run on destruction) paints a
// shadow still waiting; the walk calls it when its items are done.
class CpuSink final : public scene::ResolveSink {
 public:
  CpuSink(const BandTarget& target, uint32_t zoom);
  ~CpuSink() override;
  CpuSink(const CpuSink&) = delete;
  CpuSink& operator=(const CpuSink&) = delete;
  void draw(scene::ResolvedItem& item, const scene::ClipEntry& clip) override;
  void finish();

  BandTarget target;
  uint32_t z;
  float sx, sy, s;
  raster::ClipMaskCache masks;
  FillScratch fill_scratch;

 private:
  struct WaitingShadow {
    scene::item::Shadow shadow;
    Rect clip;  // in cells; the clip entry had no clip path
  };
  void paint_waiting(const Occluder& skip);
  std::optional<WaitingShadow> waiting_;
};

void draw_item(CpuSink& sink, scene::ResolvedItem& item, const scene::ClipEntry& clip);

// ---- Rectangles and rounded boxes (all geometry in pixels) --------------------------------
void fill_rect(const BandTarget& t, const Rect& r, const Rgba& color, const ClipMask* mask);
// Blends `color` over the columns of [left, right) of row y whose centres lie in the mask's spans.
void mask_fill_row(const ClipMask& mask, int32_t y, float left, float right, const BandTarget& t,
                   const Rgba& color);
void fill_rounded_rect(const BandTarget& t, const Rect& r, float radius, const Rect& clip,
                       const Rgba& color, const ClipMask* mask);
void stroke_rounded_rect(const BandTarget& t, const Rect& r, float radius, float line_width,
                         const Rect& clip, const Rgba& color, const ClipMask* mask);
void border_edges(const BandTarget& t, const Rect& r, const Rect& clip, const Rgba& color,
                  const ClipMask* mask);
void draw_shadow(const BandTarget& t, const Rect& r, float radius, float blur, float dx, float dy,
                 const Rect& clip, const Rgba& color, const ClipMask* mask, const Occluder& skip = {});
// The pixels that fill_rounded_rect(r, radius, clip, colour without a mask) writes with the
// packed colour whatever lies under them (a margin inside the coverage-1 area); empty unless
// the colour is opaque.
Occluder opaque_interior(const Rect& r, float radius, const Rect& clip, const Rgba& color);
// Signed distance from pixel centre (px, py) to a box with corner radius r (negative inside).
// NaN when the box has a negative or NaN half size.
float rounded_box_distance(const Rect& box, float radius, float px, float py);

// ---- Images --------------------------------------------------------------------------------
// NV12 bitmaps are converted first (cached per thread). u and v are relative to the whole
// destination, so a clipped image is cut, not squeezed.
void draw_image(const BandTarget& t, const Rect& dest, const Bitmap& bitmap, float opacity,
                const Rect& clip, const ClipMask* mask);
// One row of the scaled RGBA bitmap at full opacity, columns [first, end), 16.16 fixed point.
// An NV12 bitmap stops the program ("blit requires RGBA texels").
void blit(const BandTarget& t, const Rect& dest, const Bitmap& bitmap, int32_t y, int32_t first,
          int32_t end, float v);
struct ImageRow {
  int32_t y = 0;
  Rect dest;
  float opacity = 1.0f;
  const BandTarget* target = nullptr;
  const Bitmap* bitmap = nullptr;
};
// The part of one image row [left, right) that lies inside the mask's spans.
void sample_blit(const ClipMask& mask, int32_t y, float left, float right, const ImageRow& row);

// ---- Polygons ------------------------------------------------------------------------------
void fill_polys(const BandTarget& t, std::span<const Polyline> polys, uint8_t fill_rule,
                const Rect& clip, const Rgba& color, const ClipMask* mask, FillScratch& scratch);

// ---- Text ----------------------------------------------------------------------------------
// One run whose first cell row has its top-left corner at (x, y) pixels.
void draw_text(const BandTarget& t, float x, float y, std::string_view text, const Rect& clip,
               const Rgba& color, uint32_t z, const TextStyle& style, const ClipMask* mask);
// One coverage bitmap at 1:1 with its top-left texel at (x0, y0). Clip and mask are tested
// against each texel's top-left corner.
void glyph_blit(const BandTarget& t, float x0, float y0, std::span<const uint8_t> coverage,
                uint32_t width, uint32_t height, const Rect& clip, const Rgba& color,
                const ClipMask* mask);

// The subpixel variant of a pen position: trunc(fract(p) * 4) mod 4, 0 for negative or NaN.
uint8_t subpixel_variant(float pen);
// The proportional size key: round(size * 8) clamped to 1..64.
uint16_t text_size_key(float size);

}  // namespace gfx::image
