#pragma once
// The math typesetter's font: the built-in DejaVu Math TeX Gyre, loaded once per process.
// Lengths are in em (font units / units per em), outline points y-down (ink above the
// baseline has negative y).
//
//   math_font          the process font, or null when it could not be loaded
//   has_glyph          the space always; otherwise whether the font maps the character
//   char_advance       advance in em (0.6 without a font or glyph); italic uses the math-italic
//                      letters (x -> U+1D465, h -> U+210E, alpha -> U+1D6FC) when mapped
//   char_outline       outline of a character and whether it must be slanted (italic asked,
//                      no math-italic form)
//   size_variant       the first taller form from the MATH table reaching a height
//   glyph_outline      outline of a glyph id through this thread's cache (at most 2,048)
//   build_glyph_outline  the same without the cache
//   OutlineCollector, flatten_quad, flatten_cubic   the outline walk and curve flattening
//
// Everything is safe from any thread; the outline cache is per thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "gfx/geom.h"
#include "gfx/outline_face.h"

namespace ui_components::math {

class MathFont {
 public:
  // None when the bytes do not parse or the face reports 0 units per em. The font reads the
  // bytes in place: they must outlive it (the built-in font's live for the process).
  static std::optional<MathFont> load(std::span<const std::uint8_t> bytes);

  float units_per_em() const;
  std::uint32_t glyph_count() const;
  std::uint32_t glyph_index(char32_t c) const;  // 0 when unmapped
  float glyph_advance(std::uint32_t glyph) const;  // em; 0.6 without metrics for the id
  bool walk_outline(std::uint32_t glyph, gfx::font::OutlineSink& sink) const;
  // The vertical variants of a glyph from the MATH table, smallest first; empty without any.
  std::vector<std::uint16_t> vertical_variants(std::uint32_t glyph) const;
  float italic_correction(std::uint32_t glyph) const;  // em, design value; 0 without one

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

struct GlyphOutline {
  std::vector<std::vector<gfx::Vec2>> contours;  // closed implicitly, at least 3 points each
  gfx::Vec2 min;                                 // (0, 0) without points
  gfx::Vec2 max;
  float advance = 0.0f;
};
using SharedOutline = std::shared_ptr<const GlyphOutline>;

struct SizeVariant {
  float advance = 0.0f;
  float height = 0.0f;  // max.y - min.y of the outline
  float ascent = 0.0f;  // -min.y
  float italic_correction = 0.0f;
  std::uint16_t glyph = 0;
};

// Builds an outline from the font walk (points in font units, y up).
class OutlineCollector final : public gfx::font::OutlineSink {
 public:
  explicit OutlineCollector(float upem) : upem_(upem) {}
  void move_to(gfx::Vec2 p) override;
  void line_to(gfx::Vec2 p) override;
  void quad_to(gfx::Vec2 control, gfx::Vec2 p) override;
  void curve_to(gfx::Vec2 control1, gfx::Vec2 control2, gfx::Vec2 p) override;
  void close() override;
  // Appends (p.x / upem, -p.y / upem) to the contour being built.
  void emit(gfx::Vec2 p);
  gfx::Vec2 last() const { return last_; }
  std::vector<std::vector<gfx::Vec2>> take_contours();

 private:
  void finish();
  std::vector<std::vector<gfx::Vec2>> contours_;
  std::vector<gfx::Vec2> current_;
  gfx::Vec2 last_;
  float upem_;
};

// Recursive halving in font units until flat (quad: midpoint off the chord by more than
// 1.5 units; cubic: control points off by more than 6), at most 10 levels; end points only.
void flatten_quad(OutlineCollector& c, gfx::Vec2 p0, gfx::Vec2 ctrl, gfx::Vec2 p2, int depth);
void flatten_cubic(OutlineCollector& c, gfx::Vec2 p0, gfx::Vec2 c1, gfx::Vec2 c2, gfx::Vec2 p3,
                   int depth);

const MathFont* math_font();
const MathFont* load_math_font();  // the same: loads on the first call of either

bool has_glyph(char32_t c);
float char_advance(char32_t c, bool italic);
std::optional<std::pair<SharedOutline, bool>> char_outline(char32_t c, bool italic);
std::optional<SizeVariant> size_variant(char32_t c, float min_height);
SharedOutline glyph_outline(std::uint32_t glyph);
std::optional<GlyphOutline> build_glyph_outline(std::uint32_t glyph);

// The math-italic form of a character (U+210E for h, U+1D44E.. for a-z, U+1D434.. for A-Z,
// U+1D6FC.. for Greek small letters), or none.
std::optional<char32_t> math_italic(char32_t c);

// The same operations on a given font (null: no font), for tests and tools. Outlines of a
// font other than the process font are built without the cache.
namespace with_font {
bool has_glyph(const MathFont* font, char32_t c);
float char_advance(const MathFont* font, char32_t c, bool italic);
std::optional<std::pair<SharedOutline, bool>> char_outline(const MathFont* font, char32_t c,
                                                           bool italic);
std::optional<SizeVariant> size_variant(const MathFont* font, char32_t c, float min_height);
SharedOutline glyph_outline(const MathFont* font, std::uint32_t glyph);
std::optional<GlyphOutline> build_glyph_outline(const MathFont* font, std::uint32_t glyph);
}  // namespace with_font

// How many outlines this thread's cache holds (for tests of its overflow rule).
std::size_t outline_cache_size();

}  // namespace ui_components::math
