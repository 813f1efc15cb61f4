// Monospace and proportional glyph rasters, synthetic bold and the per-thread raster caches.
#include "gfx/glyph.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unordered_map>

#include "base/fatal.h"
#include "base/floats.h"
#include "font/fallback.h"
#include "font/glyph_cache.h"
#include "font/registry.h"
#include "gfx/font.h"
#include "gfx/font_face.h"
#include "hash_mix.h"

namespace gfx::font {
namespace {

// Zoom levels run 4..24 in practice; clamping keeps a stray value from sizing huge bitmaps.
std::uint32_t clamp_zoom(std::uint32_t z) { return z < 1 ? 1 : (z > 255 ? 255 : z); }

// Synthetic bold of a proportional glyph never needs more passes than this (size 8 at zoom 24
// takes 48); it bounds the width an absurd size could ask for.
constexpr std::uint32_t kMaxBoldPasses = 64;

// A cache holds at most this many entries: two generations of at most half as many each.
constexpr std::size_t kRasterCacheLimit = 8192;

const Coverage& empty_coverage() {
  static const Coverage empty = std::make_shared<const std::vector<std::uint8_t>>();
  return empty;
}

struct MonoKey {
  char32_t c;
  std::uint32_t z;
  bool bold, italic;
  friend bool operator==(const MonoKey&, const MonoKey&) = default;
};
struct PropKey {
  char32_t c;
  FontId font;
  std::uint32_t z;
  bool bold, italic;
  std::uint8_t variant;
  std::uint16_t q;
  friend bool operator==(const PropKey&, const PropKey&) = default;
};

std::size_t mix(std::uint64_t k) { return static_cast<std::size_t>(mix64(k)); }
struct MonoKeyHash {
  std::size_t operator()(const MonoKey& k) const noexcept {
    return mix((static_cast<std::uint64_t>(k.c) << 32) ^ (std::uint64_t{k.z} << 2) ^
               (std::uint64_t{k.bold} << 1) ^ std::uint64_t{k.italic});
  }
};
struct PropKeyHash {
  std::size_t operator()(const PropKey& k) const noexcept {
    const std::uint64_t a = (static_cast<std::uint64_t>(k.c) << 32) | (std::uint64_t{k.font} << 16) | k.q;
    const std::uint64_t b = (std::uint64_t{k.z} << 8) | (std::uint64_t{k.variant} << 2) |
                            (std::uint64_t{k.bold} << 1) | std::uint64_t{k.italic};
    return mix(a ^ mix(b));
  }
};

// Two generations of entries behind a small direct-mapped table of recent lookups, which
// answers most lookups of a text run without hashing. New entries go into the young map; an
// entry found in the old one moves to the young one (as a node, so its address stays put). When
// the young map is full (half the limit) and an entry is to go in, the old one is dropped and
// the young one becomes old, so neither ever holds more than half the limit: a glyph drawn in
// every frame is never rastered twice, however many other glyphs pass through, and a pass over
// more glyphs than fit drops only those unused since the last turn. Dropping a generation
// empties the recent table too.
template <class Key, class Entry, class Hash>
class RasterCache {
 public:
  // The entry of `key`, made by `make()` on a miss.
  template <class Make>
  const Entry& get(const Key& key, Make&& make) {
    const std::size_t h = Hash{}(key);
    Slot& slot = recent_[h % kRecent];
    if (slot.entry != nullptr && slot.key == key) return *slot.entry;
    auto it = young_.find(key);
    if (it == young_.end()) {
      if (auto old = old_.find(key); old != old_.end()) {
        // Taken out before a turn can drop the old map, so it survives one.
        auto node = old_.extract(old);
        if (young_.size() >= kRasterCacheLimit / 2) turn();
        it = young_.insert(std::move(node)).position;
      } else {
        if (young_.size() >= kRasterCacheLimit / 2) turn();
        it = young_.emplace(key, make()).first;
      }
    }
    slot = Slot{key, &it->second};
    return it->second;
  }
  std::size_t size() const { return young_.size() + old_.size(); }
  // How often the cache has turned over: an entry taken since the count last changed is still
  // alive.
  std::uint64_t turns() const { return turns_; }

 private:
  void turn() {
    ++turns_;
    old_ = std::move(young_);
    young_.clear();
    for (Slot& s : recent_) s.entry = nullptr;
  }

  static constexpr std::size_t kRecent = 512;
  struct Slot {
    Key key{};
    const Entry* entry = nullptr;
  };
  std::unordered_map<Key, Entry, Hash> young_, old_;
  Slot recent_[kRecent];
  std::uint64_t turns_ = 0;
};

RasterCache<MonoKey, CachedCell, MonoKeyHash>& mono_cache() {
  thread_local RasterCache<MonoKey, CachedCell, MonoKeyHash> cache;
  return cache;
}
RasterCache<PropKey, CachedProp, PropKeyHash>& prop_cache() {
  thread_local RasterCache<PropKey, CachedProp, PropKeyHash> cache;
  return cache;
}

GlyphInk ink_of(const std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t height) {
  GlyphInk ink{width, 0, height, 0};
  if (width == 0) return GlyphInk{};
  const std::uint64_t rows = std::min<std::uint64_t>(height, bytes.size() / width);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = bytes.data() + std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      if (row[x] == 0) continue;
      ink.x0 = std::min(ink.x0, x);
      ink.x1 = std::max(ink.x1, x + 1);
      ink.y0 = std::min(ink.y0, y);
      ink.y1 = y + 1;
    }
  }
  return ink.x1 == 0 ? GlyphInk{} : ink;
}

// The face and pixel size a monospace glyph is drawn with.
struct MonoFace {
  FaceRef face;
  float px;
};

float code_font_px(std::uint32_t z) {
  const FaceRef code = code_font();
  const float a = advance_at(code, U'M', 100.0f) / 100.0f;
  const LineMetrics m = line_metrics_at(code, 1.0f);
  const float h = m.ascender - m.descender;
  const float zw = 2.0f * static_cast<float>(z), zh = 4.0f * static_cast<float>(z);
  // The advance fits the cell width or the line height fits the cell height, whichever is
  // tighter, so glyphs never spill into the neighbouring cells.
  float px = base::min_f(zw / a, zh / h);
  if (std::isnan(px)) px = zw / a;
  return px;
}

MonoFace mono_face(char32_t c, std::uint32_t z) {
  const FaceRef code = code_font();
  if (face_maps(code, c)) return {code, code_font_px(z)};
  if (const Face* fb = find_system_fallback(c)) {
    const FaceRef f{FaceRef::Kind::Fallback, fb};
    const LineMetrics m = line_metrics_at(f, 1.0f);
    const float h = m.ascender - m.descender;
    const float zh = 4.0f * static_cast<float>(z);
    float px = h > 0.0f ? zh / h : zh;
    const float a = advance_at(f, c, 1.0f);
    if (a > 0.0f) {
      const float wide = static_cast<float>(cell_width(c) * 2 * z);
      const float fit = base::min_f(px, wide / a);
      if (!std::isnan(fit)) px = fit;
    }
    return {f, px};
  }
  return {code, code_font_px(z)};
}

// Copies raster r into a width x height bitmap with its bottom row at (baseline - ymin) and its
// left column at x0, dropping whatever falls outside.
void blit_raster(const GlyphRaster& r, std::vector<std::uint8_t>& out, std::int64_t width,
                 std::int64_t height, std::int64_t top_row, std::int64_t x0) {
  for (std::int64_t i = 0; i < r.height; ++i) {
    const std::int64_t y = top_row + i;
    if (y < 0 || y >= height) continue;
    for (std::int64_t j = 0; j < r.width; ++j) {
      const std::int64_t x = x0 + j;
      if (x < 0 || x >= width) continue;
      out[static_cast<std::size_t>(y * width + x)] = r.bytes[static_cast<std::size_t>(i * r.width + j)];
    }
  }
}

bool is_blank_prop(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U' '; }

}  // namespace

float mono_pixel_size(char32_t c, std::uint32_t z) { return mono_face(c, clamp_zoom(z)).px; }

std::vector<std::uint8_t> raster_mono_glyph(char32_t c, std::uint32_t z) {
  z = clamp_zoom(z);
  const std::int64_t width = std::int64_t{cell_width(c)} * 2 * z;
  const std::int64_t height = std::int64_t{4} * z;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width * height), 0);
  if (c <= U' ') return out;
  const MonoFace mf = mono_face(c, z);
  const GlyphRaster r = rasterize_glyph(mf.face, c, mf.px);
  const LineMetrics m = line_metrics_at(mf.face, mf.px);
  // The ascender-to-descender box is centred in the cell, the advance in the bitmap's width.
  const std::int64_t b = base::sat_i32(base::round_half_away(
      (static_cast<float>(height) + m.ascender + m.descender) / 2.0f));
  const std::int64_t x0 =
      std::int64_t{base::sat_i32(base::round_half_away((static_cast<float>(width) - r.advance) / 2.0f))} +
      r.xmin;
  blit_raster(r, out, width, height, b - (std::int64_t{r.ymin} + r.height), x0);
  return out;
}

void embolden_rows(std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t passes) {
  if (width == 0) return;
  // Passes past the width change nothing more.
  passes = std::min(passes, width);
  const std::size_t rows = bytes.size() / width;
  for (std::uint32_t p = 0; p < passes; ++p) {
    for (std::size_t r = 0; r < rows; ++r) {
      std::uint8_t* row = bytes.data() + r * width;
      for (std::uint32_t x = width - 1; x >= 1; --x) row[x] = std::max(row[x], row[x - 1]);
    }
  }
}

std::vector<std::uint8_t> embolden_cell_glyph(std::vector<std::uint8_t> bytes, std::uint32_t z,
                                              bool bold) {
  if (!bold || z < 2) return bytes;
  const std::uint32_t height = 4 * z;
  const auto width = static_cast<std::uint32_t>(bytes.size() / height);
  embolden_rows(bytes, width, (z + 2) / 4);
  return bytes;
}

const CachedCell& mono_glyph_entry(char32_t c, std::uint32_t z, bool bold, bool italic) {
  z = clamp_zoom(z);
  return mono_cache().get(MonoKey{c, z, bold, italic}, [&] {
    auto bytes = embolden_cell_glyph(raster_mono_glyph(c, z), z, bold);
    const std::uint32_t width = cell_width(c) * 2 * z, height = 4 * z;
    const GlyphInk ink = ink_of(bytes, width, height);
    return CachedCell{CellGlyph{std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), width, height},
                      ink, {}};
  });
}

CellGlyph mono_glyph_cached(char32_t c, std::uint32_t z, bool bold, bool italic) {
  return mono_glyph_entry(c, z, bold, italic).glyph;
}

CellGlyph mono_glyph(char32_t c, std::uint32_t z) { return mono_glyph_cached(c, z, false, false); }
CellGlyph mono_glyph_styled(char32_t c, std::uint32_t z, bool bold, bool italic) {
  return mono_glyph_cached(c, z, bold, italic);
}

std::uint16_t quantize_size(float s) {
  const float q = base::round_half_away(s * 8.0f);
  if (std::isnan(q) || q < 1.0f) return 1;
  if (q > 64.0f) return 64;
  return static_cast<std::uint16_t>(q);
}

PropGlyph raster_prop_glyph(char32_t c, FontId font, std::uint32_t z, bool bold, bool /*italic*/,
                            std::uint8_t variant, float s) {
  z = clamp_zoom(z);
  variant %= 4;
  PropGlyph out{empty_coverage(), 0, 0, 0, 0};
  if (is_blank_prop(c)) return out;
  const float line = base::max_f(base::round_half_away(4.0f * static_cast<float>(z) * s), 1.0f);
  const FaceRef face = face_for_char(c, font);
  const LineMetrics unit = line_metrics_at(face, 1.0f);
  const float h = unit.ascender - unit.descender;
  const float px = h > 0.0f ? line / h : line;
  const GlyphRaster r = rasterize_glyph(face, c, px);
  const LineMetrics m = line_metrics_at(face, px);
  const std::int64_t b = base::sat_i32(base::round_half_away((m.ascender + line + m.descender) / 2.0f));
  const std::int64_t top = b - r.ymin - std::int64_t{r.height};

  std::uint32_t n = 0;
  if (bold) {
    const float passes = base::round_half_away(s * static_cast<float>((z + 2) / 4));
    n = std::clamp<std::uint32_t>(base::sat_u32(passes), 1, kMaxBoldPasses);
  }
  const std::uint32_t width = r.width + n + 1;
  const std::uint32_t height = r.height;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height, 0);
  // Shift right by variant/4 pixel: each column mixes itself with its left neighbour.
  const float right = static_cast<float>(variant) / 4.0f, keep = 1.0f - right;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = r.bytes.data() + static_cast<std::size_t>(y) * r.width;
    std::uint8_t* dst = bytes.data() + static_cast<std::size_t>(y) * width;
    for (std::uint32_t p = 0; p <= r.width; ++p) {
      const float left = p == 0 ? 0.0f : src[p - 1];
      const float here = p == r.width ? 0.0f : src[p];
      const float v = base::clamp_f(here * keep + left * right, 0.0f, 255.0f);
      dst[p] = static_cast<std::uint8_t>(v);
    }
  }
  if (n > 0) embolden_rows(bytes, width, n);
  out.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  out.width = width;
  out.height = height;
  out.left = r.xmin;
  out.top = base::sat_i32(static_cast<double>(top));
  return out;
}

const CachedProp& prop_glyph_entry(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                                   std::uint8_t variant, std::uint16_t q) {
  z = clamp_zoom(z);
  variant %= 4;
  return prop_cache().get(PropKey{c, font, z, bold, italic, variant, q}, [&] {
    PropGlyph g = raster_prop_glyph(c, font, z, bold, italic, variant, static_cast<float>(q) * 0.125f);
    const GlyphInk ink = ink_of(*g.bytes, g.width, g.height);
    return CachedProp{std::move(g), ink, {}};
  });
}

PropGlyph prop_glyph_cached(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                            std::uint8_t variant, std::uint16_t q) {
  return prop_glyph_entry(c, font, z, bold, italic, variant, q).glyph;
}

PropGlyph prop_glyph(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                     std::uint8_t variant) {
  return prop_glyph_cached(c, font, z, bold, italic, variant % 4, 8);
}
PropGlyph prop_glyph_sized(char32_t c, FontId font, std::uint32_t z, bool bold, bool italic,
                           std::uint8_t variant, float size) {
  return prop_glyph_cached(c, font, z, bold, italic, variant % 4, quantize_size(size));
}

std::vector<char32_t> ascii_charset() {
  std::vector<char32_t> out;
  for (char32_t c = 0x20; c <= 0x7E; ++c) out.push_back(c);
  return out;
}

std::size_t mono_cache_size() { return mono_cache().size(); }
std::size_t prop_cache_size() { return prop_cache().size(); }
std::uint64_t mono_cache_turns() { return mono_cache().turns(); }
std::uint64_t prop_cache_turns() { return prop_cache().turns(); }

void spawn_prewarm() {
  try {
    std::thread([] {
      const auto start = std::chrono::steady_clock::now();
      (void)code_font();
      if (std::getenv("GFX_DEBUG_STARTUP") != nullptr) {
        const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "gfx-startup: font prewarm done at +%.1fms\n", ms.count());
      }
    }).detach();
  } catch (const std::system_error&) {
    base::fatal("font prewarm thread could not start");
  }
}

}  // namespace gfx::font
