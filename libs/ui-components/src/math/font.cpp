// The math font: outlines and metrics through the graphics library's font parser, the MATH
// table (size variants, italic corrections) through HarfBuzz's reader of it.
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "ui_components/math_font.h"

namespace ui_components::math {

using gfx::Vec2;

// Owns the HarfBuzz objects, released in reverse order of creation. MathFont holds it through a
// shared pointer.
struct MathFont::Impl {
  gfx::font::OutlineFace face;
  float upem = 0.0f;
  hb_face_t* hb_face = nullptr;
  hb_font_t* hb_font = nullptr;

  ~Impl() {
    if (hb_font) hb_font_destroy(hb_font);
    if (hb_face) hb_face_destroy(hb_face);
  }
};

std::optional<MathFont> MathFont::load(std::span<const std::uint8_t> bytes) {
  auto face = gfx::font::OutlineFace::parse(bytes);
  // Zero units per em is refused because metrics and outlines are divided by it.
  if (!face || face->units_per_em() == 0) return std::nullopt;
  auto impl = std::make_shared<Impl>();
  impl->face = *face;
  impl->upem = static_cast<float>(face->units_per_em());
  // The bytes live as long as the font (built-in data); HarfBuzz reads them in place.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  impl->hb_face = hb_face_create(blob, 0);
  // Drops only this function's reference; the face keeps its own.
  hb_blob_destroy(blob);
  // Font scale = units per em, no ppem: values come back in font units without device tables.
  impl->hb_font = hb_font_create(impl->hb_face);
  // Frozen once set up: the process font is handed to every thread, and HarfBuzz allows concurrent
  // reads of immutable objects.
  hb_font_make_immutable(impl->hb_font);
  MathFont f;
  f.impl_ = std::move(impl);
  return f;
}

float MathFont::units_per_em() const { return impl_->upem; }
std::uint32_t MathFont::glyph_count() const { return impl_->face.glyph_count(); }
std::uint32_t MathFont::glyph_index(char32_t c) const { return impl_->face.glyph_index(c); }

// In ems, with 0.6 when the face reports no advance, the same width char_advance gives a missing
// character.
float MathFont::glyph_advance(std::uint32_t glyph) const {
  const auto units = impl_->face.advance_units(glyph);
  return units ? static_cast<float>(*units) / impl_->upem : 0.6f;
}

bool MathFont::walk_outline(std::uint32_t glyph, gfx::font::OutlineSink& sink) const {
  return impl_->face.outline(glyph, sink);
}

std::vector<std::uint16_t> MathFont::vertical_variants(std::uint32_t glyph) const {
  std::vector<std::uint16_t> out;
  if (!hb_ot_math_has_data(impl_->hb_face)) return out;
  hb_ot_math_glyph_variant_t batch[16];
  for (unsigned start = 0;;) {
    // `count` goes in as the room in the batch and comes back as the number written, while the
    // call returns the full total. With 20 variants the rounds yield 16 and 4; the zero test keeps
    // a short answer from looping forever.
    unsigned count = 16;
    const unsigned total = hb_ot_math_get_glyph_variants(impl_->hb_font, glyph, HB_DIRECTION_TTB,
                                                         start, &count, batch);
    for (unsigned i = 0; i < count; ++i) out.push_back(static_cast<std::uint16_t>(batch[i].glyph));
    start += count;
    if (count == 0 || start >= total) break;
  }
  return out;
}

float MathFont::italic_correction(std::uint32_t glyph) const {
  if (!hb_ot_math_has_data(impl_->hb_face)) return 0.0f;
  return static_cast<float>(hb_ot_math_get_glyph_italics_correction(impl_->hb_font, glyph)) /
         impl_->upem;
}

// ---- outline walk ------------------------------------------------------------------------------

void OutlineCollector::emit(Vec2 p) { current_.push_back(Vec2{p.x / upem_, -p.y / upem_}); }

void OutlineCollector::finish() {
  // Fewer than three points enclose no area, so such a contour is dropped. The clear makes
  // `current_` usable again after the move.
  if (current_.size() >= 3) contours_.push_back(std::move(current_));
  current_.clear();
}

void OutlineCollector::move_to(Vec2 p) {
  // Ends a contour that was left open, so outlines that omit close() still come out separated.
  finish();
  emit(p);
  last_ = p;
}
void OutlineCollector::line_to(Vec2 p) {
  emit(p);
  last_ = p;
}
void OutlineCollector::quad_to(Vec2 control, Vec2 p) {
  // `last_` stays in font units with y up, as the flattening tolerances expect; only emit converts
  // to ems and turns y downward.
  flatten_quad(*this, last_, control, p, 0);
  last_ = p;
}
void OutlineCollector::curve_to(Vec2 control1, Vec2 control2, Vec2 p) {
  flatten_cubic(*this, last_, control1, control2, p, 0);
  last_ = p;
}
void OutlineCollector::close() { finish(); }

std::vector<std::vector<Vec2>> OutlineCollector::take_contours() {
  finish();
  return std::move(contours_);
}

namespace {
Vec2 mid(Vec2 a, Vec2 b) { return Vec2{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
}  // namespace

// Splits at the curve's midpoint until that point is within 1.5 font units of the chord's middle
// (2.25 is the square). Each split quarters the gap: 50 units go to 12.5, 3.1, then 0.8, giving 8
// segments. Only end points are emitted, so the start must already be in the contour. The depth
// limit caps one curve at 1024 segments.
void flatten_quad(OutlineCollector& c, Vec2 p0, Vec2 ctrl, Vec2 p2, int depth) {
  if (depth <= 9) {
    const Vec2 m{(p0.x + 2 * ctrl.x + p2.x) / 4, (p0.y + 2 * ctrl.y + p2.y) / 4};
    const Vec2 chord = mid(p0, p2);
    const float dx = m.x - chord.x, dy = m.y - chord.y;
    if (dx * dx + dy * dy > 2.25f) {
      flatten_quad(c, p0, mid(p0, ctrl), m, depth + 1);
      flatten_quad(c, m, mid(ctrl, p2), p2, depth + 1);
      return;
    }
  }
  c.emit(p2);
}

void flatten_cubic(OutlineCollector& c, Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, int depth) {
  if (depth <= 9) {
    // Three times each control point's offset, per axis, from where it would sit on an evenly
    // spaced straight line, at one and two thirds of the chord. Over 6 thus means more than 2 font
    // units off.
    const float off = std::max({std::fabs(3 * c1.x - 2 * p0.x - p3.x),
                                std::fabs(3 * c1.y - 2 * p0.y - p3.y),
                                std::fabs(3 * c2.x - p0.x - 2 * p3.x),
                                std::fabs(3 * c2.y - p0.y - 2 * p3.y)});
    if (off > 6.0f) {
      // Halves the curve by repeated midpoints; `m` lies on the curve, and both halves meet there.
      const Vec2 l1 = mid(p0, c1), q = mid(c1, c2), r2 = mid(c2, p3);
      const Vec2 l2 = mid(l1, q), r1 = mid(q, r2), m = mid(l2, r1);
      flatten_cubic(c, p0, l1, l2, m, depth + 1);
      flatten_cubic(c, m, r1, r2, p3, depth + 1);
      return;
    }
  }
  c.emit(p3);
}

// ---- the process font and the per-thread cache -------------------------------------------------

const MathFont* load_math_font() {
  // Parsed once, on first use, with initialization that is safe across threads. A failure is kept
  // as well, so later calls return null without parsing again.
  static const std::optional<MathFont> font = MathFont::load(gfx::font::builtin_math_font());
  return font ? &*font : nullptr;
}
const MathFont* math_font() { return load_math_font(); }

namespace {

constexpr std::size_t kMaxCachedOutlines = 2048;

// Outlines of the process font by glyph id, answers of none included; emptied whole when full.
std::unordered_map<std::uint16_t, SharedOutline>& outline_cache() {
  // One cache per thread, so lookups need no lock. Callers receive shared pointers, which stay
  // valid when the cache is emptied.
  thread_local std::unordered_map<std::uint16_t, SharedOutline> cache;
  return cache;
}

}  // namespace

std::size_t outline_cache_size() { return outline_cache().size(); }

std::optional<char32_t> math_italic(char32_t c) {
  // Unicode leaves U+1D455, where the offset below would put italic h, unassigned and uses the
  // Planck constant sign instead. Other letters follow by offset: x is 23 past a, giving U+1D465.
  if (c == 'h') return U'\u210E';
  if (c >= 'a' && c <= 'z') return U'\U0001D44E' + (c - 'a');
  if (c >= 'A' && c <= 'Z') return U'\U0001D434' + (c - 'A');
  if (c >= U'\u03B1' && c <= U'\u03C9') return U'\U0001D6FC' + (c - U'\u03B1');
  return std::nullopt;
}

namespace with_font {
namespace {

// The glyph of the math-italic form when italic is asked and the font maps it; 0 otherwise.
std::uint32_t italic_glyph(const MathFont& font, char32_t c, bool italic) {
  if (!italic) return 0;
  const auto sub = math_italic(c);
  return sub ? font.glyph_index(*sub) : 0;
}

}  // namespace

bool has_glyph(const MathFont* font, char32_t c) {
  // Glyph 0 means the font has no such character. A space always counts as present, since drawing
  // skips it.
  return c == U' ' || (font != nullptr && font->glyph_index(c) != 0);
}

float char_advance(const MathFont* font, char32_t c, bool italic) {
  if (font == nullptr) return 0.6f;
  if (const std::uint32_t g = italic_glyph(*font, c, italic)) return font->glyph_advance(g);
  const std::uint32_t g = font->glyph_index(c);
  return g != 0 ? font->glyph_advance(g) : 0.6f;
}

// The outline, and whether the caller still has to slant it. A true math-italic glyph returns
// false; an upright glyph standing in for one returns true when italic was asked.
std::optional<std::pair<SharedOutline, bool>> char_outline(const MathFont* font, char32_t c,
                                                           bool italic) {
  if (font == nullptr) return std::nullopt;
  if (const std::uint32_t g = italic_glyph(*font, c, italic)) {
    if (auto o = glyph_outline(font, g)) return std::pair{std::move(o), false};
    return std::nullopt;
  }
  const std::uint32_t g = font->glyph_index(c);
  if (g == 0) return std::nullopt;
  if (auto o = glyph_outline(font, g)) return std::pair{std::move(o), italic};
  return std::nullopt;
}

std::optional<GlyphOutline> build_glyph_outline(const MathFont* font, std::uint32_t glyph) {
  if (font == nullptr || glyph >= font->glyph_count()) return std::nullopt;
  OutlineCollector collector(font->units_per_em());
  // A glyph without an outline (the space) is an outline without contours.
  (void)font->walk_outline(glyph, collector);
  GlyphOutline out;
  out.contours = collector.take_contours();
  out.advance = font->glyph_advance(glyph);
  // The first point seeds both corners of the bounding box, so the initial values of min and max
  // never mix with real coordinates.
  bool first = true;
  for (const auto& contour : out.contours) {
    for (const Vec2 p : contour) {
      if (first) {
        out.min = out.max = p;
        first = false;
      }
      out.min = Vec2{std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
      out.max = Vec2{std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
  }
  return out;
}

SharedOutline glyph_outline(const MathFont* font, std::uint32_t glyph) {
  auto build = [&]() -> SharedOutline {
    auto o = build_glyph_outline(font, glyph);
    return o ? std::make_shared<const GlyphOutline>(std::move(*o)) : nullptr;
  };
  // Only the process font is cached, because the key is a glyph id alone and ids of another font
  // would collide. Larger ids would lose their high bits in the 16-bit key.
  if (font == nullptr || font != math_font() || glyph > 0xFFFF) return build();
  auto& cache = outline_cache();
  const auto key = static_cast<std::uint16_t>(glyph);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // A null answer is stored too, so a failing glyph is not rebuilt at each call.
  SharedOutline o = build();
  if (cache.size() >= kMaxCachedOutlines) cache.clear();
  cache.emplace(key, o);
  return o;
}

std::optional<SizeVariant> size_variant(const MathFont* font, char32_t c, float min_height) {
  if (font == nullptr) return std::nullopt;
  const std::uint32_t base = font->glyph_index(c);
  if (base == 0) return std::nullopt;
  // Takes the first variant tall enough, in the font's own order: with heights of 1.0, 1.2 and 1.8
  // em and a minimum of 1.5, the third wins. The 0.001 absorbs rounding. If none reaches the
  // height, the result is empty rather than the tallest.
  for (const std::uint16_t g : font->vertical_variants(base)) {
    const SharedOutline o = glyph_outline(font, g);
    if (!o) return std::nullopt;  // later variants are not tried
    const float height = o->max.y - o->min.y;
    if (height + 0.001f >= min_height) {
      // With y pointing down, -min.y is the extent above the baseline.
      return SizeVariant{o->advance, height, -o->min.y, font->italic_correction(g), g};
    }
  }
  return std::nullopt;
}

}  // namespace with_font

// These overloads bind the process font. If it failed to load, only the space is reported as
// present, advances are 0.6, and outlines and variants come back empty.
bool has_glyph(char32_t c) { return with_font::has_glyph(math_font(), c); }
float char_advance(char32_t c, bool italic) {
  return with_font::char_advance(math_font(), c, italic);
}
std::optional<std::pair<SharedOutline, bool>> char_outline(char32_t c, bool italic) {
  return with_font::char_outline(math_font(), c, italic);
}
std::optional<SizeVariant> size_variant(char32_t c, float min_height) {
  return with_font::size_variant(math_font(), c, min_height);
}
SharedOutline glyph_outline(std::uint32_t glyph) {
  return with_font::glyph_outline(math_font(), glyph);
}
std::optional<GlyphOutline> build_glyph_outline(std::uint32_t glyph) {
  return with_font::build_glyph_outline(math_font(), glyph);
}

}  // namespace ui_components::math
