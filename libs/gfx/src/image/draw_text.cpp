// Text runs: the cell font in whole character cells, proportional fonts by their advances at
// quarter-pixel precision. Glyph rasters come from this thread's caches.
#include <algorithm>
#include <cmath>

#include "base/floats.h"
#include "base/utf8.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/glyph.h"

namespace gfx::image {

namespace {

using base::sat_i32;

int32_t ceil_centre(float x) { return sat_i32(std::ceil(x - 0.5f)); }

// Whether column floor(X) of mask row floor(Y) lies inside one of the row's spans.
bool mask_holds_point(const ClipMask& m, float X, float Y) {
  const int64_t k = int64_t{sat_i32(std::floor(Y))} - m.first_row;
  if (k < 0 || k >= static_cast<int64_t>(m.rows.size())) return false;
  const int32_t col = sat_i32(std::floor(X));
  for (const raster::Span& s : m.rows[static_cast<size_t>(k)]) {
    if (ceil_centre(s.x0) <= col && col < ceil_centre(s.x1)) return true;
  }
  return false;
}

bool in_clip_x(const Rect& c, float X) { return c.x <= X && X < c.x + c.w; }
bool in_clip_y(const Rect& c, float Y) { return c.y <= Y && Y < c.y + c.h; }

template <class Fn>
void for_each_char(std::string_view text, Fn&& fn) {
  for (size_t pos = 0; pos < text.size();) {
    const base::Utf8Step st = base::utf8_next(text, pos);
    fn(st.scalar);
    pos += std::max<size_t>(st.length, 1);
  }
}

void underline(const BandTarget& t, float x, float y, float width, float ch, float s, const Rect& clip,
               const Rgba& color, const ClipMask* mask) {
  const Rect bar{x, y + ch - 2.0f * s, width, s};
  fill_rect(t, scene::intersect_clip(clip, bar), color, mask);
}

void draw_cell_text(const BandTarget& t, float x, float y, std::string_view text, const Rect& clip,
                    const Rgba& color, uint32_t z, const TextStyle& st, const ClipMask* mask) {
  const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
  const float y0 = base::round_half_away(y);
  const float size = st.size;
  const float gh_f = base::round_half_away(ch * size);
  const int64_t gh = gh_f > 0.0f ? sat_i32(gh_f) : 0;
  float pen = x;
  float total = 0.0f;
  for_each_char(text, [&](char32_t c) {
    const uint32_t u = font::cell_width(c);
    const float a = static_cast<float>(u) * cw * size;
    if (c > U' ') {
      const font::CellGlyph g = font::mono_glyph_cached(c, z, st.bold, st.italic);
      const std::span<const uint8_t> cov(*g.bytes);
      if (size >= 0.999f) {
        glyph_blit(t, base::round_half_away(pen), y0, cov, g.width, g.height, clip, color, mask);
      } else {
        // A reduced glyph: nearest texels, centred in its natural width, standing on the bottom
        // of the cell row.
        const float nat = static_cast<float>(g.width);
        const float gw_f = base::round_half_away(nat * size);
        const int64_t gw = gw_f > 0.0f ? sat_i32(gw_f) : 0;
        if (gw > 0 && gh > 0 && !cov.empty()) {
          const float left = base::round_half_away(pen) + (nat - static_cast<float>(gw)) * 0.5f;
          const float top = y0 + (static_cast<float>(g.height) - static_cast<float>(gh));
          for (int64_t k = 0; k < gh; ++k) {
            const int64_t ty = static_cast<int64_t>(std::trunc(static_cast<float>(k) / size));
            if (ty < 0 || ty >= g.height) continue;
            const float Y = top + static_cast<float>(k);
            if (!in_clip_y(clip, Y)) continue;
            for (int64_t i = 0; i < gw; ++i) {
              const int64_t tx = static_cast<int64_t>(std::trunc(static_cast<float>(i) / size));
              if (tx < 0 || tx >= g.width) continue;
              const uint8_t b = cov[static_cast<size_t>(ty * g.width + tx)];
              if (b == 0) continue;
              const float X = left + static_cast<float>(i);
              if (!in_clip_x(clip, X)) continue;
              if (mask && !mask_holds_point(*mask, X, Y)) continue;
              blend_span(t, sat_i32(Y), sat_i32(std::trunc(X)), sat_i32(std::trunc(X)) + 1, color,
                         static_cast<float>(b) / 255.0f);
            }
          }
        }
      }
    }
    pen = pen + a;
    total = total + a;
  });
  if (st.underline) underline(t, x, y, total, ch, static_cast<float>(z) * 0.25f, clip, color, mask);
}

void draw_prop_text(const BandTarget& t, float x, float y, std::string_view text, const Rect& clip,
                    const Rgba& color, uint32_t z, const TextStyle& st, const ClipMask* mask) {
  const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
  const float y0 = base::round_half_away(y);
  const uint16_t q = text_size_key(st.size);
  float sigma = 0.0f;
  for_each_char(text, [&](char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const float a = control ? st.size : font::advance_cached(st.font, c) * st.size;
    const float p = sigma * cw + x;
    const font::PropGlyph g =
        font::prop_glyph_cached(c, st.font, z, st.bold, st.italic, subpixel_variant(p), q);
    if (g.width > 0 && g.height > 0) {
      glyph_blit(t, std::floor(p) + static_cast<float>(g.left), y0 + static_cast<float>(g.top), *g.bytes,
                 g.width, g.height, clip, color, mask);
    }
    sigma = sigma + a;
  });
  if (st.underline) {
    const float w = font::text_width(text, st.font) * cw * st.size;
    underline(t, x, y, w, ch, static_cast<float>(z) * 0.25f, clip, color, mask);
  }
}

}  // namespace

uint8_t subpixel_variant(float pen) {
  const float f = (pen - std::trunc(pen)) * 4.0f;
  if (!(f > 0.0f)) return 0;  // negative, zero or NaN
  return static_cast<uint8_t>(static_cast<uint32_t>(std::trunc(f)) % 4);
}

uint16_t text_size_key(float size) {
  const float r = base::round_half_away(size * 8.0f);
  uint32_t q = base::sat_cast<uint16_t>(r);
  if (q == 0) q = 1;
  if (q > 64) q = 64;
  return static_cast<uint16_t>(q);
}

void draw_text(const BandTarget& t, float x, float y, std::string_view text, const Rect& clip,
               const Rgba& color, uint32_t z, const TextStyle& style, const ClipMask* mask) {
  if (style.font == 0) {
    draw_cell_text(t, x, y, text, clip, color, z, style, mask);
  } else {
    draw_prop_text(t, x, y, text, clip, color, z, style, mask);
  }
}

void glyph_blit(const BandTarget& t, float x0, float y0, std::span<const uint8_t> coverage, uint32_t width,
                uint32_t height, const Rect& clip, const Rgba& color, const ClipMask* mask) {
  if (width == 0 || height == 0) return;
  // A bitmap shorter than its stated size draws only the rows it holds.
  const uint64_t rows = std::min<uint64_t>(height, coverage.size() / width);
  if (!(color.a > 0.0f)) return;
  for (uint64_t i = 0; i < rows; ++i) {
    const float Y = y0 + static_cast<float>(i);
    if (!in_clip_y(clip, Y)) continue;
    const int32_t py = sat_i32(std::trunc(Y));
    if (py < t.first_row || py >= t.end_row) continue;
    const uint8_t* row = coverage.data() + i * width;
    for (uint32_t j = 0; j < width; ++j) {
      const uint8_t b = row[j];
      if (b == 0) continue;
      const float X = x0 + static_cast<float>(j);
      if (!in_clip_x(clip, X)) continue;
      if (mask && !mask_holds_point(*mask, X, Y)) continue;
      const int32_t px = sat_i32(std::trunc(X));
      blend_span(t, py, px, px == INT32_MAX ? px : px + 1, color, static_cast<float>(b) / 255.0f);
    }
  }
}

}  // namespace gfx::image
