// Text runs: the cell font in whole character cells, proportional fonts by their advances at
// quarter-pixel precision. Glyph rasters come from this thread's caches.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/floats.h"
#include "base/utf8.h"
#include "font/each_char.h"
#include "font/glyph_cache.h"
#include "gfx/font.h"
#include "gfx/glyph.h"
#include "image/blend.h"
#include "image/draw.h"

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

// Paints coverage bytes in one colour as blend_pixel would with alpha * byte / 255: the paint of
// each byte value is made on its first use, and the last pixel blended with each value is
// remembered, since text mostly lies on flat backgrounds. One per thread, kept while runs come
// in the same colour (the remembered pixels are a pure function of colour, byte and pixel).
class CoverageInk {
 public:
  // The thread's ink, set to `color`.
  static CoverageInk& for_color(const Rgba& color) {
    thread_local CoverageInk ink;
    if (!ink.has_color_ || std::memcmp(&ink.color_, &color, sizeof color) != 0) {
      ink.color_ = color;
      ink.blend_ = px::CoverageBlend(color);
      ink.has_color_ = true;
      std::memset(ink.ready_, 0, sizeof ink.ready_);
    }
    return ink;
  }
  const Rgba& color() const { return color_; }
  // Blends of coverage bytes in the colour, four or eight pixels at a time.
  const px::CoverageBlend& blend() const { return blend_; }
  void paint(uint32_t& d, uint8_t b) {
    Entry& e = entries_[b];
    if (!ready_[b]) {
      e.paint = px::Paint(color_, px::kUnit.v[b]);
      e.last_in = d;
      e.last_out = e.paint.apply(d);
      ready_[b] = 1;
    } else if (e.last_in != d) {
      e.last_in = d;
      e.last_out = e.paint.apply(d);
    }
    d = e.last_out;
  }

 private:
  CoverageInk() = default;
  struct Entry {
    px::Paint paint;
    uint32_t last_in, last_out;
  };
  Rgba color_;
  px::CoverageBlend blend_{Rgba{}};
  bool has_color_ = false;
  Entry entries_[256];
  uint8_t ready_[256] = {};
};

// Narrows [lo, hi) to the indices where `in` holds, for a test that holds on one interval.
template <class In>
void trim(int32_t& lo, int32_t& hi, In&& in) {
  while (lo < hi && !in(lo)) ++lo;
  while (hi > lo && !in(hi - 1)) --hi;
}

// Text mostly lies on a flat background (a panel): the glyph is painted once over that
// background pixel in the run's colour and kept with the glyph's cache entry. A row of the
// visible box that lies wholly on the background is copied from it; elsewhere a pixel on the
// background takes the painted texel and any other pixel is painted as usual. The painted copy
// holds exactly what painting the texel gives (zero texels keep the background), so every path
// writes the same bytes. The background is taken at the box's bottom-right corner, the corner a
// neighbour to the left (earlier in the run) is least likely to have painted.
// When that row does not lie on one flat pixel (text over text), a copy already painted in this
// colour serves with its own background (pixels holding it take the copy); without one, false
// (nothing painted): painting a copy for a background that changes from glyph to glyph would
// cost more than it saves. `Wide`: eight pixels at a time (only where the processor has AVX2).
template <bool Wide>
bool blit_tinted(const BandTarget& t, int32_t ix, int32_t iy, const uint8_t* cov, uint32_t width, uint32_t rows,
                 int32_t j0, int32_t j1, int32_t i0, int32_t i1, CoverageInk& ink_paint, font::TintedGlyph& tinted) {
  const uint32_t* last = px::checked_row(t, iy + i1 - 1) + ix;
  uint32_t bg = last[j1 - 1];
  const Rgba& color = ink_paint.color();
  const bool same_color = tinted.valid && std::memcmp(&tinted.color, &color, sizeof color) == 0;
  if (!same_color || tinted.background != bg) {
    for (int32_t j = j0; j < j1; ++j) {
      if (last[j] == bg) continue;
      // Not one flat pixel: a copy painted over another background still serves the pixels
      // that hold that background.
      if (!same_color) return false;
      bg = tinted.background;
      break;
    }
  }
  if (!same_color || tinted.background != bg) {
    tinted.pixels.resize(static_cast<size_t>(width) * rows);
    for (size_t k = 0; k < tinted.pixels.size(); ++k) {
      uint32_t d = bg;
      if (cov[k] != 0) ink_paint.paint(d, cov[k]);
      tinted.pixels[k] = d;
    }
    tinted.color = color;
    tinted.background = bg;
    tinted.valid = true;
  }
  const uint32_t* painted = tinted.pixels.data();
  [[maybe_unused]] const px::CoverageBlend& blend = ink_paint.blend();
#if QUARN_BLEND_AVX2
  if constexpr (Wide) {
    // Rows on the background are copied as in the four-wide loop below (flat text goes fastest
    // that way). From the first inked pixel that is not on it (text over text), the rest of
    // that row and all rows below go eight at a time, each group copied or painted.
    const size_t texels = static_cast<size_t>(width) * rows;
    const __m128i bgv = _mm_set1_epi32(static_cast<int>(bg));
    for (int32_t i = i0; i < i1; ++i) {
      uint32_t* out = px::checked_row(t, iy + i) + ix;
      const size_t base = static_cast<size_t>(i) * width;
      int32_t j = j0;
      bool varied = false;
      for (; j + 4 <= j1; j += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + j));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, bgv)) != 0xFFFF) {
          varied = true;
          break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(painted + base + static_cast<size_t>(j))));
      }
      for (; !varied && j < j1; ++j) {
        const uint8_t b = cov[base + static_cast<size_t>(j)];
        if (b == 0) continue;
        if (out[j] != bg) {
          varied = true;
          break;
        }
        out[j] = painted[base + static_cast<size_t>(j)];
      }
      if (!varied) continue;
      const size_t at = base + static_cast<size_t>(j);
      blend.tinted_rows_avx2(out + j, 0, cov + at, painted + at, width, bg, j1 - j, 1, texels - at,
                             static_cast<size_t>(t.width - ix - j));
      if (i + 1 < i1) {
        const size_t next = base + width + static_cast<size_t>(j0);
        blend.tinted_rows_avx2(px::checked_row(t, iy + i + 1) + ix + j0, static_cast<size_t>(t.width), cov + next,
                               painted + next, width, bg, j1 - j0, i1 - i - 1, texels - next,
                               static_cast<size_t>(t.width - ix - j0));
      }
      break;
    }
    return true;
  }
#endif
  for (int32_t i = i0; i < i1; ++i) {
    uint32_t* out = px::checked_row(t, iy + i) + ix;
    const size_t base = static_cast<size_t>(i) * width;
    int32_t j = j0;
#if defined(__SSE2__)
    // Four pixels at a time: all on the background take the painted texels at once, others are
    // painted four at once (which gives a pixel on the background its painted texel too).
    const __m128i bgv = _mm_set1_epi32(static_cast<int>(bg));
    for (; j + 4 <= j1; j += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + j));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, bgv)) != 0xFFFF) {
        blend.four(out + j, cov + base + static_cast<size_t>(j));
        continue;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(painted + base + static_cast<size_t>(j))));
    }
#endif
    for (; j < j1; ++j) {
      const uint8_t b = cov[base + static_cast<size_t>(j)];
      if (b == 0) continue;
      if (out[j] == bg) {
        out[j] = painted[base + static_cast<size_t>(j)];
      } else {
        ink_paint.paint(out[j], b);
      }
    }
  }
  return true;
}

// glyph_blit for a bitmap whose top-left texel sits on whole pixel coordinates of moderate size,
// so every texel corner x0 + j, y0 + i is an exact integer: the clip and band tests become one
// range of columns and one of rows (outside the inked box every byte is 0 and paints nothing).
// False when the position does not qualify; the caller then takes the general path. `Wide`: as
// for blit_tinted.
template <bool Wide>
bool blit_whole(const BandTarget& t, float x0, float y0, const uint8_t* cov, uint32_t width, uint32_t rows,
                const font::GlyphInk& ink, const Rect& clip, const ClipMask* mask, CoverageInk& ink_paint,
                font::TintedGlyph* tinted) {
  constexpr float kLimit = 4194304.0f;  // 2^22: x0 + j stays exact
  if (!(std::fabs(x0) <= kLimit && std::fabs(y0) <= kLimit) || x0 != std::floor(x0) || y0 != std::floor(y0) ||
      width > (1u << 22) || rows > (1u << 22)) {
    return false;
  }
  const int32_t ix = static_cast<int32_t>(x0), iy = static_cast<int32_t>(y0);
  int32_t j0 = static_cast<int32_t>(std::min(ink.x0, width)), j1 = static_cast<int32_t>(std::min(ink.x1, width));
  int32_t i0 = static_cast<int32_t>(std::min(ink.y0, rows)), i1 = static_cast<int32_t>(std::min(ink.y1, rows));
  trim(j0, j1, [&](int32_t j) {
    const int32_t X = ix + j;
    return X >= 0 && X < t.width && in_clip_x(clip, static_cast<float>(X));
  });
  trim(i0, i1, [&](int32_t i) {
    const int32_t Y = iy + i;
    return Y >= t.first_row && Y < t.end_row && in_clip_y(clip, static_cast<float>(Y));
  });
  if (i0 >= i1 || j0 >= j1) return true;
  if (!mask && tinted && blit_tinted<Wide>(t, ix, iy, cov, width, rows, j0, j1, i0, i1, ink_paint, *tinted)) {
    return true;
  }
  if (!mask) {
    // Over varied pixels (text over text): whole rows at a time.
    const px::CoverageBlend& blend = ink_paint.blend();
#if QUARN_BLEND_AVX2
    if constexpr (Wide) {
      const size_t at = static_cast<size_t>(i0) * width + static_cast<size_t>(j0);
      px::checked_row(t, iy + i1 - 1);  // the frame holds every row of the box
      blend.rows_avx2(px::checked_row(t, iy + i0) + ix + j0, static_cast<size_t>(t.width), cov + at, width, j1 - j0,
                      i1 - i0, static_cast<size_t>(width) * rows - at, static_cast<size_t>(t.width - ix - j0));
      return true;
    }
#endif
    for (int32_t i = i0; i < i1; ++i) {
      blend.row(px::checked_row(t, iy + i) + ix + j0, cov + static_cast<size_t>(i) * width + j0, j1 - j0);
    }
    return true;
  }
  for (int32_t i = i0; i < i1; ++i) {
    const int32_t y = iy + i;
    const std::vector<raster::Span>* spans = nullptr;
    if (mask) {
      const int64_t k = int64_t{y} - mask->first_row;
      if (k < 0 || k >= static_cast<int64_t>(mask->rows.size())) continue;
      spans = &mask->rows[static_cast<size_t>(k)];
    }
    uint32_t* out = px::checked_row(t, y) + ix;
    const uint8_t* src = cov + static_cast<size_t>(i) * width;
    for (int32_t j = j0; j < j1; ++j) {
      const uint8_t b = src[j];
      if (b == 0) continue;
      if (spans) {
        const int32_t col = ix + j;
        bool inside = false;
        for (const raster::Span& s : *spans) inside = inside || (ceil_centre(s.x0) <= col && col < ceil_centre(s.x1));
        if (!inside) continue;
      }
      ink_paint.paint(out[j], b);
    }
  }
  return true;
}

#if QUARN_BLEND_AVX2
// blit_whole eight pixels at a time, everything it calls compiled into it for AVX2 (so a glyph
// costs one call, as blit_whole does). Only where the processor has AVX2.
__attribute__((target("avx2"), flatten)) bool blit_whole_wide(const BandTarget& t, float x0, float y0,
                                                              const uint8_t* cov, uint32_t width, uint32_t rows,
                                                              const font::GlyphInk& ink, const Rect& clip,
                                                              const ClipMask* mask, CoverageInk& ink_paint,
                                                              font::TintedGlyph* tinted) {
  return blit_whole<true>(t, x0, y0, cov, width, rows, ink, clip, mask, ink_paint, tinted);
}
#endif

// Whether rows [top, bottom] (pixel edges, floats) can hold a painted pixel of the target under
// the clip; NaN bounds count as visible.
bool rows_visible(const BandTarget& t, const Rect& clip, float top, float bottom) {
  const float lo = base::max_f(static_cast<float>(t.first_row), std::floor(clip.y));
  const float hi = base::min_f(static_cast<float>(t.end_row), std::ceil(clip.y + clip.h));
  return !(bottom < lo || top > hi);
}

using font::for_each_char;

void underline(const BandTarget& t, float x, float y, float width, float ch, float s, const Rect& clip,
               const Rgba& color, const ClipMask* mask) {
  const Rect bar{x, y + ch - 2.0f * s, width, s};
  fill_rect(t, scene::intersect_clip(clip, bar), color, mask);
}

// Whether columns [left, right] (pixel edges) can hold a painted pixel of the frame under the
// clip; NaN bounds count as visible.
bool cols_visible(const BandTarget& t, const Rect& clip, float left, float right) {
  const float lo = base::max_f(0.0f, std::floor(clip.x));
  const float hi = base::min_f(static_cast<float>(t.width), std::ceil(clip.x + clip.w));
  return !(right < lo - 1.0f || left > hi + 1.0f);
}

// Whether the inked box of a glyph placed at (x0, y0) can paint anything: false when its first
// or last texel row (column) already fails a clip or band test that every other row (column)
// fails too. Texel corners y0 + i grow with i and so do their truncations, so testing the ends
// with the very expressions of glyph_blit decides for the whole box (NaN fails every test).
bool box_may_paint(const BandTarget& t, float x0, float y0, const font::GlyphInk& ink, uint32_t width, uint32_t rows,
                   const Rect& clip) {
  const uint32_t i1 = std::min(ink.y1, rows), j1 = std::min(ink.x1, width);
  if (ink.y0 >= i1 || ink.x0 >= j1) return false;  // blank
  const float top = y0 + static_cast<float>(ink.y0), bottom = y0 + static_cast<float>(i1 - 1);
  const float left = x0 + static_cast<float>(ink.x0), right = x0 + static_cast<float>(j1 - 1);
  if (!in_clip_y(clip, top) && !in_clip_y(clip, bottom) && !(top < clip.y && clip.y + clip.h <= bottom)) {
    return false;
  }
  if (!in_clip_x(clip, left) && !in_clip_x(clip, right) && !(left < clip.x && clip.x + clip.w <= right)) {
    return false;
  }
  return sat_i32(std::trunc(bottom)) >= t.first_row && sat_i32(std::trunc(top)) < t.end_row &&
         sat_i32(std::trunc(right)) >= 0 && sat_i32(std::trunc(left)) < t.width;
}

// One glyph of a run: the whole-pixel path when it applies, else texel by texel.
void blit_glyph(const BandTarget& t, float x0, float y0, const std::vector<uint8_t>& bytes, uint32_t width,
                uint32_t height, const font::GlyphInk& ink, font::TintedGlyph& tinted, const Rect& clip,
                const ClipMask* mask, CoverageInk& paint) {
  if (width == 0 || height == 0) return;
  // A bitmap shorter than its stated size draws only the rows it holds (the division only then).
  const uint64_t stated = uint64_t{height} * width;
  const uint32_t rows = stated <= bytes.size() ? height : static_cast<uint32_t>(bytes.size() / width);
  if (!box_may_paint(t, x0, y0, ink, width, rows, clip)) return;
#if QUARN_BLEND_AVX2
  if (px::wide_glyphs()) {
    if (blit_whole_wide(t, x0, y0, bytes.data(), width, rows, ink, clip, mask, paint, &tinted)) return;
  } else if (blit_whole<false>(t, x0, y0, bytes.data(), width, rows, ink, clip, mask, paint, &tinted)) {
    return;
  }
#else
  if (blit_whole<false>(t, x0, y0, bytes.data(), width, rows, ink, clip, mask, paint, &tinted)) return;
#endif
  glyph_blit(t, x0, y0, bytes, width, height, clip, paint.color(), mask);
}

void draw_cell_text(const BandTarget& t, float x, float y, std::string_view text, const Rect& clip,
                    const Rgba& color, uint32_t z, const TextStyle& st, const ClipMask* mask) {
  const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
  const float y0 = base::round_half_away(y);
  // Glyphs fill rows [y0, y0 + ch) and the underline lies within a pixel of [y, y + ch]: a run
  // wholly above or below the band or the clip is not looked at.
  if (!rows_visible(t, clip, base::min_f(y0, std::floor(y)) - 1.0f, base::max_f(y0 + ch, std::ceil(y + ch)) + 1.0f)) {
    return;
  }
  const float size = st.size;
  const float gh_f = base::round_half_away(ch * size);
  const int64_t gh = gh_f > 0.0f ? sat_i32(gh_f) : 0;
  CoverageInk& paint = CoverageInk::for_color(color);
  float pen = x;
  float total = 0.0f;
  for_each_char(text, [&](char32_t c) {
    const uint32_t u = font::cell_width(c);
    const float a = static_cast<float>(u) * cw * size;
    const float gx = base::round_half_away(pen);
    // The glyph box is columns [gx, gx + u * cw): one outside the frame or the clip is not
    // looked up.
    if (c > U' ' && cols_visible(t, clip, gx, gx + static_cast<float>(u) * cw)) {
      const font::CachedCell& entry = font::mono_glyph_entry(c, z, st.bold, st.italic);
      const font::CellGlyph& g = entry.glyph;
      const std::span<const uint8_t> cov(*g.bytes);
      if (size >= 0.999f) {
        blit_glyph(t, gx, y0, *g.bytes, g.width, g.height, entry.ink, entry.tinted, clip, mask, paint);
      } else {
        // A reduced glyph: nearest texels, centred in its natural width, standing on the bottom
        // of the cell row.
        const float nat = static_cast<float>(g.width);
        const float gw_f = base::round_half_away(nat * size);
        const int64_t gw = gw_f > 0.0f ? sat_i32(gw_f) : 0;
        if (gw > 0 && gh > 0 && !cov.empty()) {
          const float left = gx + (nat - static_cast<float>(gw)) * 0.5f;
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

uint8_t variant_of(float pen) {
  const float f = (pen - std::trunc(pen)) * 4.0f;
  if (!(f > 0.0f)) return 0;  // negative, zero or NaN
  return static_cast<uint8_t>(static_cast<uint32_t>(std::trunc(f)) % 4);
}

// This thread's glyph entries and advances of ASCII characters in one proportional style (font,
// zoom, flags, size key), by character and variant: most glyphs of a run are then found without
// hashing. The entries are forgotten whenever the glyph cache has turned over since they were
// taken (which may have dropped them); advances never change.
class AsciiRun {
 public:
  static AsciiRun& for_style(FontId font, uint32_t z, bool bold, bool italic, uint16_t q) {
    thread_local AsciiRun run;
    if (!run.valid_ || run.font_ != font || run.z_ != z || run.bold_ != bold || run.italic_ != italic || run.q_ != q) {
      if (!run.valid_ || run.font_ != font) std::fill(std::begin(run.advance_), std::end(run.advance_), -1.0f);
      run.font_ = font, run.z_ = z, run.bold_ = bold, run.italic_ = italic, run.q_ = q;
      run.valid_ = true;
      run.forget();
      std::fill(std::begin(run.known_), std::end(run.known_), false);
      run.top_ = INT64_MAX;
      run.bottom_ = INT64_MIN;
    } else if (run.turns_ != font::prop_cache_turns()) {
      run.forget();
    }
    return run;
  }
  // The advance of c in cell widths (c not a control character).
  float advance(char32_t c) {
    if (c >= 128) return font::advance_cached(font_, c);
    float& a = advance_[c];
    if (a < 0.0f) a = font::advance_cached(font_, c);
    return a;
  }
  const font::CachedProp& glyph(char32_t c, uint8_t v) {
    // Entries only go when a lookup turns the cache over: one that did forgets the others.
    auto lookup = [&]() -> const font::CachedProp& {
      const font::CachedProp& found = font::prop_glyph_entry(c, font_, z_, bold_, italic_, v, q_);
      if (turns_ != font::prop_cache_turns()) forget();
      return found;
    };
    if (c >= 128) return lookup();
    const font::CachedProp*& e = glyph_[c][v & 3];
    if (e == nullptr) {
      e = &lookup();
      const font::PropGlyph& g = e->glyph;
      if (g.width > 0 && g.height > 0) {
        top_ = std::min<int64_t>(top_, g.top);
        bottom_ = std::max<int64_t>(bottom_, int64_t{g.top} + g.height);
      }
      known_[c] = true;
    }
    return *e;
  }
  // Rows [top, bottom) below the line's top that hold every glyph of `text`, when every character
  // of it is ASCII and was met before in this style: the union of the rows of all glyphs met, a
  // glyph's rows being the same in every variant. False when some character is new.
  bool rows_of(std::string_view text, int64_t& top, int64_t& bottom) const {
    for (const char ch : text) {
      const auto b = static_cast<unsigned char>(ch);
      if (b >= 128 || !known_[b]) return false;
    }
    top = top_;
    bottom = bottom_;
    return true;
  }

 private:
  void forget() {
    for (auto& row : glyph_) std::fill(std::begin(row), std::end(row), nullptr);
    turns_ = font::prop_cache_turns();
  }
  bool valid_ = false;
  FontId font_ = 0;
  uint32_t z_ = 0;
  bool bold_ = false, italic_ = false;
  uint16_t q_ = 0;
  uint64_t turns_ = 0;
  const font::CachedProp* glyph_[128][4] = {};
  float advance_[128] = {};  // negative: not asked yet
  bool known_[128] = {};     // the glyph's rows were taken into top_ and bottom_
  int64_t top_ = INT64_MAX, bottom_ = INT64_MIN;
};

void draw_prop_text(const BandTarget& t, float x, float y, std::string_view text, const Rect& clip,
                    const Rgba& color, uint32_t z, const TextStyle& st, const ClipMask* mask) {
  const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);
  const float y0 = base::round_half_away(y);
  const uint16_t q = text_size_key(st.size);
  CoverageInk& paint = CoverageInk::for_color(color);
  AsciiRun& run = AsciiRun::for_style(st.font, z, st.bold, st.italic, q);
  int64_t top = 0, bottom = 0;
  // A run whose glyphs all lie above or below the band or the clip is not walked (a pixel of
  // margin on each side; at moderate coordinates, where these sums are exact).
  constexpr int64_t kExact = int64_t{1} << 22;
  const bool glyphs_hidden =
      run.rows_of(text, top, bottom) &&
      (top >= bottom || (std::fabs(y0) <= static_cast<float>(kExact) && top >= -kExact && bottom <= kExact &&
                         !rows_visible(t, clip, y0 + static_cast<float>(top) - 1.0f,
                                       y0 + static_cast<float>(bottom) + 1.0f)));
  float sigma = 0.0f;
  if (!glyphs_hidden) for_each_char(text, [&](char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const float a = control ? st.size : run.advance(c) * st.size;
    const float p = sigma * cw + x;
    const font::CachedProp& entry = run.glyph(c, variant_of(p));
    const font::PropGlyph& g = entry.glyph;
    if (g.width > 0 && g.height > 0) {
      blit_glyph(t, std::floor(p) + static_cast<float>(g.left), y0 + static_cast<float>(g.top), *g.bytes, g.width,
                 g.height, entry.ink, entry.tinted, clip, mask, paint);
    }
    sigma = sigma + a;
  });
  if (st.underline) {
    const float w = font::text_width(text, st.font) * cw * st.size;
    underline(t, x, y, w, ch, static_cast<float>(z) * 0.25f, clip, color, mask);
  }
}

}  // namespace

uint8_t subpixel_variant(float pen) { return variant_of(pen); }

uint16_t text_size_key(float size) {
  const float r = base::round_half_away(size * 8.0f);
  uint32_t q = base::sat_cast<uint16_t>(r);
  if (q == 0) q = 1;
  if (q > 64) q = 64;
  return static_cast<uint16_t>(q);
}

void draw_text(const BandTarget& t, float x, float y, std::string_view text, const Rect& clip,
               const Rgba& color, uint32_t z, const TextStyle& style, const ClipMask* mask) {
  if (!(color.a > 0.0f)) return;  // neither glyphs nor underline would paint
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
