// Which face draws a character, and every width measurement of text.
#include <unicode/uchar.h>

#include <unordered_map>

#include "base/fatal.h"
#include "font/face.h"
#include "font/fallback.h"
#include "font/registry.h"
#include "base/utf8.h"
#include "gfx/font.h"
#include "gfx/font_face.h"
#include "hash_mix.h"

namespace gfx::font {
namespace {

// Advances are measured once at this size; the ratios are size-independent.
constexpr float kReferencePx = 100.0f;
constexpr std::size_t kAdvanceCacheLimit = 16384;

void require_horizontal(const Face& f) {
  if (!f.has_horizontal_metrics()) base::fatal("horizontal font");
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

struct AdvanceKeyHash {
  std::size_t operator()(std::uint64_t k) const noexcept { return static_cast<std::size_t>(mix64(k)); }
};

}  // namespace

FaceRef face_for_char(char32_t c, FontId id) {
  const Face* font = registry().get(id);
  if (font == nullptr) font = &code_font_face();
  if (font->glyph_index(c) != 0) return FaceRef{FaceRef::Kind::Font, font};
  if (const Face* fb = find_system_fallback(c)) return FaceRef{FaceRef::Kind::Fallback, fb};
  return FaceRef{FaceRef::Kind::Font, font};  // draws its missing-glyph symbol
}

bool face_maps(FaceRef f, char32_t c) { return f.face != nullptr && f.face->glyph_index(c) != 0; }

float advance_at(FaceRef f, char32_t c, float px) {
  const Face& face = *f.face;
  const float units = static_cast<float>(face.advance_units(face.glyph_index(c)));
  if (f.kind == FaceRef::Kind::Fallback) return fallback_scale(face, px) * units;
  return units * px / static_cast<float>(face.units_per_em());
}

LineMetrics line_metrics_at(FaceRef f, float px) {
  const Face& face = *f.face;
  if (f.kind == FaceRef::Kind::Fallback) {
    const float s = fallback_scale(face, px);
    return {s * static_cast<float>(face.ascender()), s * static_cast<float>(face.descender())};
  }
  require_horizontal(face);
  const float upem = static_cast<float>(face.units_per_em());
  return {static_cast<float>(face.ascender()) * px / upem,
          static_cast<float>(face.descender()) * px / upem};
}

GlyphRaster rasterize_glyph(FaceRef f, char32_t c, float px) {
  const Face& face = *f.face;
  if (f.kind == FaceRef::Kind::Fallback) return rasterize_fallback_glyph(face, c, px);
  const std::uint32_t g = face.glyph_index(c);
  const double scale = static_cast<double>(px) / face.units_per_em();
  // Baseline at the reference line: ymin is then the offset of the bottom row above it.
  return face.rasterize(g, scale, 0.0, advance_at(f, c, px), max_glyph_side(px));
}

std::uint32_t cell_width(char32_t c) {
  if (c < 0xA0) return 1;
  if (c > 0x10FFFF) return 1;
  const auto w = static_cast<UEastAsianWidth>(
      u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH));
  return (w == U_EA_WIDE || w == U_EA_FULLWIDTH) ? 2 : 1;
}

float glyph_advance(char32_t c, FontId id) {
  const FaceRef f = face_for_char(c, id);
  const float a = advance_at(f, c, kReferencePx);
  const LineMetrics m = line_metrics_at(f, kReferencePx);
  const float h = (m.ascender - m.descender) / kReferencePx;
  // A face without line height (or a broken one) measures like the cell font.
  if (!(h > 0.0f)) return static_cast<float>(cell_width(c));
  return a / kReferencePx / h * 2.0f;
}

float advance_cached(FontId id, char32_t c) {
  thread_local std::unordered_map<std::uint64_t, float, AdvanceKeyHash> cache;
  // Recent answers of the map, direct-mapped: a text run asks for few distinct characters.
  struct Recent {
    std::uint64_t key = ~std::uint64_t{0};
    float advance = 0.0f;
  };
  thread_local Recent recent[256];
  const std::uint64_t key = (static_cast<std::uint64_t>(id) << 32) | static_cast<std::uint32_t>(c);
  Recent& slot = recent[(key ^ (key >> 29)) & 255];
  if (slot.key == key) return slot.advance;
  if (auto it = cache.find(key); it != cache.end()) {
    slot = Recent{key, it->second};
    return it->second;
  }
  const float a = glyph_advance(c, id);
  // Stops growing instead of evicting: a text of endless distinct characters costs a
  // measurement each, never memory.
  if (cache.size() < kAdvanceCacheLimit) {
    cache.emplace(key, a);
    slot = Recent{key, a};
  }
  return a;
}

float char_advance(char32_t c, FontId id) {
  if (id == 0) return static_cast<float>(cell_width(c));
  if (is_control(c)) return 1.0f;
  return advance_cached(id, c);
}

float text_width(std::string_view text, FontId id) {
  float sum = -0.0f;
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step st = base::utf8_next(text, i);
    sum += char_advance(st.scalar, id);
    i += st.length;
  }
  return sum;
}

std::vector<float> advances(std::string_view text, FontId id) {
  std::vector<float> out;
  out.reserve(text.size() + 1);
  out.push_back(0.0f);
  float sum = 0.0f;
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step st = base::utf8_next(text, i);
    sum += char_advance(st.scalar, id);
    i += st.length;
    out.push_back(sum);
  }
  return out;
}

}  // namespace gfx::font
